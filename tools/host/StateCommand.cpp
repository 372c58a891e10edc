#include "StateCommand.h"

#include "AtomicFile.h"
#include "HostStream.h"
#include "ModuleLoader.h"
#include "ParameterNames.h"
#include "PluginInstance.h"
#include "TestHost.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>

namespace varnel::host {

namespace {

// The size of a state file, checked before the module sees it.
std::uintmax_t StateFileSize(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        throw HostError("cannot read state " + path + ": it is a folder");
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        throw HostError("cannot read state " + path + ": " + error.message());
    return size;
}

void ReportOddSize(const std::string& path, std::uintmax_t size, std::ostream& messages) {
    if (size == kStateSize)
        return;
    messages << "quillon: warning: " << path << " is " << size << " bytes, not a " << kStateSize
             << "-byte state; "
             << (size < kStateSize ? "the values it does not hold keep their defaults"
                                   : "only the first 52 bytes are read")
             << '\n';
}

} // namespace

void RestoreStateFile(const PluginInstance& plug, const std::string& path, std::ostream& messages) {
    ReportOddSize(path, StateFileSize(path), messages);
    FileStream stream(path, FileStream::Mode::Read);
    plug.Restore(stream);
}

void SaveStateFile(const std::string& modulePath, const std::string& path,
                   const std::vector<std::string>& settings, ValueScale scale,
                   std::ostream& messages) {
    ModuleLoader module(modulePath);
    TestHost host;
    PluginInstance plug(module.Entry(), host, 1);
    ApplySettings(plug, settings, scale, messages);

    AtomicFile file(path);
    {
        FileStream stream(file.TempPath(), FileStream::Mode::Write);
        plug.Save(stream);
        if (!stream.Close())
            throw HostError("cannot write " + path + ": the file could not be completed");
    }
    file.Commit();
}

void ShowStateFile(const std::string& modulePath, const std::string& path, std::ostream& out,
                   std::ostream& messages) {
    ModuleLoader module(modulePath);
    TestHost host;
    PluginInstance plug(module.Entry(), host, 1);
    RestoreStateFile(plug, path, messages);

    const std::uintmax_t size = StateFileSize(path);
    std::int32_t formatWord = 0;
    std::uintmax_t wordBytes = 0;
    {
        std::ifstream file(path, std::ios::binary);
        if (!file)
            throw HostError("cannot read state " + path + ": " + std::strerror(errno));
        unsigned char bytes[4] = {};
        file.read(reinterpret_cast<char*>(bytes), sizeof bytes);
        wordBytes = static_cast<std::uintmax_t>(file.gcount());
        formatWord = static_cast<std::int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                               static_cast<std::uint32_t>(bytes[3]) << 24);
    }

    out << "state  " << path << " (" << size << " bytes";
    if (wordBytes == 4)
        out << ", format word " << formatWord << (formatWord == 0 ? "" : ", ignored");
    out << ")\n\n";
    out << std::left << std::setw(6) << "index" << std::setw(20) << "name" << std::setw(10)
        << "value"
        << "text\n";
    for (int i = 0; i < plug.Info().NumParams; ++i) {
        host.ClearRecords();
        const std::int32_t value = plug.Parameter(i, 0, VARNEL_PF_READ | VARNEL_PF_SHOW_TEXT);
        const auto hints = host.Hints();
        out << std::setw(6) << i << std::setw(20) << PlainName(plug.Name(i)) << std::setw(10)
            << value << (hints.empty() ? "-" : hints.back().text) << '\n';
    }
}

} // namespace varnel::host
