/*
 * Moves plug-in state between files and live instances. Saving builds an instance, applies the
 * settings and serialises it to memory before the output file is opened; loading checks the file's
 * size, reads at most one state and hands the bytes to the module. Odd sizes, format words and
 * values only cause warnings, whereas a file that cannot be read throws HostError. The range test
 * reads the live instance, so it has to follow the restore.
 */
#include "StateCommand.h"

#include "HostStream.h"
#include "HostSystem.h"
#include "Messages.h"
#include "ModuleLoader.h"
#include "ParameterCatalog.h"
#include "PluginInstance.h"
#include "TestHost.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace varnel::host {

namespace {

constexpr std::size_t kWordSize = 4;

// The size of a state file, checked before the module sees it.
std::uintmax_t StateFileSize(const std::string& path) {
    std::error_code error;
    // A missing path is not a folder, so it passes here and file_size below reports the system's
    // reason. Folders get their own message because file_size on one is implementation-defined.
    if (std::filesystem::is_directory(FilePath(path), error))
        throw HostError("cannot read state " + path + ": is a folder");
    const std::uintmax_t size = std::filesystem::file_size(FilePath(path), error);
    if (error)
        throw HostError("cannot read state " + path + ": " + error.message());
    return size;
}

// At most one state's worth of bytes: the module reads no more.
std::vector<std::uint8_t> ReadStateBytes(const std::string& path) {
    std::ifstream file(FilePath(path), std::ios::binary);
    if (!file)
        throw HostError("cannot read state " + path + ": " + std::strerror(errno));
    std::vector<std::uint8_t> bytes(kStateSize);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Cut to what was read, so the module meets the end of a short file instead of zeros that look
    // like values: a 20-byte file gives the format word and four values.
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes;
}

// The caller makes sure that four bytes exist from at on. The top byte is shifted as unsigned so
// that its high bit becomes the sign: FE FF FF FF reads as -2.
std::int32_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                     static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

void SetWordAt(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t value) {
    for (std::size_t i = 0; i < kWordSize; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
}

void Restore(const PluginInstance& plug, const std::vector<std::uint8_t>& bytes) {
    MemoryStream stream(bytes);
    plug.Restore(stream);
}

// Values the instance holds outside their ranges, as "Name=value (min..max)". A value the
// module derives from the others (Impact while Relation sets it) may lie outside its range by
// design: restoring the file with that value changed gives it back unchanged, so it is left
// out. Leaves the instance restored from the bytes.
std::string ValuesOutsideRanges(const PluginInstance& plug, const ParameterCatalog& catalog,
                                const std::vector<std::uint8_t>& bytes) {
    std::string list;
    for (const ParameterInfo& p : catalog.All()) {
        const std::int32_t value = plug.ReadParameter(p.index);
        if (p.InRange(value))
            continue;
        // Word 0 is the format word, so parameter 2 sits at 4 * (1 + 2) = 12. A value the bytes do
        // not hold whole cannot have come from the file, so it is left out like a derived one.
        const std::size_t at = kWordSize * static_cast<std::size_t>(1 + p.index);
        bool derived = at + kWordSize > bytes.size();
        if (!derived) {
            std::vector<std::uint8_t> changed = bytes;
            // The minimum tells the two cases apart: a stored value now reads as p.min, a derived
            // one still reads as before.
            SetWordAt(changed, at, p.min);
            Restore(plug, changed);
            derived = plug.ReadParameter(p.index) == value;
            // Undoes the probe before the next parameter is read, whose value would otherwise come
            // from the changed bytes.
            Restore(plug, bytes);
        }
        if (!derived)
            list += (list.empty() ? "" : ", ") + p.name + "=" + std::to_string(value) + " (" +
                    p.Range() + ")";
    }
    return list;
}

} // namespace

void RestoreStateFile(const PluginInstance& plug, const ParameterCatalog& catalog,
                      const std::string& path, Messages& messages) {
    const std::uintmax_t size = StateFileSize(path);
    if (size != kStateSize)
        messages.Warn(path + " is " + std::to_string(size) + " bytes, not a " +
                      std::to_string(kStateSize) + "-byte state; " +
                      (size < kStateSize ? "the values it does not hold whole keep their defaults"
                                         : "only the first 52 bytes are read"));
    const std::vector<std::uint8_t> bytes = ReadStateBytes(path);
    if (bytes.size() >= kWordSize && WordAt(bytes, 0) != 0)
        messages.Warn(path + " has the format word " + std::to_string(WordAt(bytes, 0)) +
                      " where a state has 0: it may not be a state file");
    Restore(plug, bytes);
    const std::string outside = ValuesOutsideRanges(plug, catalog, bytes);
    if (!outside.empty())
        messages.Warn(path + " holds values outside their ranges, used as given: " + outside);
}

void SaveStateFile(const SaveStateOptions& options, Messages& messages) {
    // Locals are destroyed in reverse order, so the instance goes before the host and the module
    // it was made from.
    ModuleLoader module(options.modulePath);
    TestHost host;
    PluginInstance plug(module.Entry(), host, 1);
    const ParameterCatalog catalog(plug, host);
    ApplySettings(plug, catalog, options.settings, options.scale, options.range, messages);
    SaveStateOf(plug, options.path, options.clobber);
}

void SaveStateOf(const PluginInstance& plug, const std::string& path, Clobber clobber) {
    MemoryStream stream;
    plug.Save(stream);
    OutputTarget target(path, clobber);
    target.WriteAll(stream.Bytes().data(), stream.Bytes().size());
    target.Commit();
}

void ShowStateFile(const std::string& modulePath, const std::string& path, std::ostream& out,
                   Messages& messages) {
    ModuleLoader module(modulePath);
    TestHost host;
    PluginInstance plug(module.Entry(), host, 1);
    const ParameterCatalog catalog(plug, host);
    RestoreStateFile(plug, catalog, path, messages);

    // Read again for the header line: size is that of the whole file, while bytes stops at 52.
    const std::uintmax_t size = StateFileSize(path);
    const std::vector<std::uint8_t> bytes = ReadStateBytes(path);
    out << "state  " << path << " (" << size << " bytes";
    if (bytes.size() >= kWordSize)
        out << ", format word " << WordAt(bytes, 0) << (WordAt(bytes, 0) == 0 ? "" : ", ignored");
    out << ")\n\n";
    PrintParameters(catalog, plug, host, out);
}

} // namespace varnel::host
