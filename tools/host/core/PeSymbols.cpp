// The PE counterpart of ElfSymbols.cpp: the same surface, read from a Windows DLL's export and
// import tables.
#include "ElfSymbols.h"

#include "ModuleLoader.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace varnel::host {

namespace {

// Holds the whole DLL as it lies on disk. Its tables refer to each other by RVA, an address
// relative to the loaded image, so At and StringAt translate through the sections first, while
// Read takes a plain file offset.
class PeFile {
public:
    PeFile(std::vector<char> bytes, const std::string& path)
        : bytes_(std::move(bytes)), path_(path) {
        if (Read<std::uint16_t>(0) != 0x5A4D) // "MZ"
            throw HostError(path_ + ": not a PE file");
        // The word at 0x3C locates the signature. The file header starts 4 bytes after it and the
        // optional header 24 bytes after it.
        const std::uint32_t pe = Read<std::uint32_t>(0x3C);
        if (Read<std::uint32_t>(pe) != 0x00004550) // "PE\0\0"
            throw HostError(path_ + ": not a PE file");
        if (Read<std::uint16_t>(pe + 4) != 0x8664)
            throw HostError(path_ + ": not an x86-64 PE file");
        const std::uint16_t sections = Read<std::uint16_t>(pe + 6);
        const std::uint16_t optionalSize = Read<std::uint16_t>(pe + 20);
        optional_ = pe + 24;
        // Directory relies on this check: its offsets 108 and 112 hold for PE32+ only, as the
        // 32-bit layout places the directories elsewhere.
        if (Read<std::uint16_t>(optional_) != 0x020B)
            throw HostError(path_ + ": not a PE32+ file");
        // With pe at 0x80 and an optional header of 0xF0 bytes, optional_ is 0x98 and the section
        // table starts at 0x188.
        const std::size_t table = optional_ + optionalSize;
        for (std::uint16_t i = 0; i < sections; ++i) {
            const std::size_t s = table + i * 40u;
            // The offsets are out of ascending order because they follow the members of Section:
            // address, virtual size, file offset, file size.
            sections_.push_back({Read<std::uint32_t>(s + 12), Read<std::uint32_t>(s + 8),
                                 Read<std::uint32_t>(s + 20), Read<std::uint32_t>(s + 16)});
        }
    }

    // The directory's address and size (0: export table, 1: import table).
    std::uint32_t Directory(int index, std::uint32_t& size) const {
        // A file may declare fewer directories than the index asks for; that reads as an absent
        // table, with address and size 0.
        if (Read<std::uint32_t>(optional_ + 108) <= static_cast<std::uint32_t>(index)) {
            size = 0;
            return 0;
        }
        size = Read<std::uint32_t>(optional_ + 112 + index * 8 + 4);
        return Read<std::uint32_t>(optional_ + 112 + index * 8);
    }

    template <typename T> T At(std::uint32_t rva) const { return Read<T>(Offset(rva)); }

    std::string StringAt(std::uint32_t rva) const {
        const std::size_t offset = Offset(rva);
        const char* start = bytes_.data() + offset;
        // strnlen stops at the end of the file's bytes when no terminator comes before it. Offset
        // has already ensured that the start lies inside them.
        return std::string(start, strnlen(start, bytes_.size() - offset));
    }

private:
    struct Section {
        std::uint32_t address;
        std::uint32_t virtualSize;
        std::uint32_t fileOffset;
        std::uint32_t fileSize;
    };

    template <typename T> T Read(std::size_t offset) const {
        // Testing the offset first keeps the unsigned subtraction from wrapping round.
        if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T))
            throw HostError(path_ + ": truncated PE file");
        T value;
        // Copied rather than cast, since a field's offset need not be aligned for T.
        std::memcpy(&value, bytes_.data() + offset, sizeof(T));
        return value;
    }

    // For a section at address 0x1000 with file offset 0x400, the RVA 0x1234 becomes 0x400 + 0x234
    // = 0x634.
    std::size_t Offset(std::uint32_t rva) const {
        for (const Section& s : sections_) {
            if (rva >= s.address && rva - s.address < std::max(s.virtualSize, s.fileSize)) {
                const std::size_t offset = s.fileOffset + (rva - s.address);
                if (offset < bytes_.size())
                    return offset;
            }
        }
        throw HostError(path_ + ": an address outside the file's sections");
    }

    std::vector<char> bytes_;
    std::string path_;
    std::size_t optional_ = 0;
    std::vector<Section> sections_;
};

} // namespace

DynamicSurface ReadDynamicSurface(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw HostError("cannot open " + path);
    const PeFile pe(
        std::vector<char>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()),
        path);
    DynamicSurface surface;
    std::uint32_t size = 0;
    // Offset 24 of the export directory counts the names and offset 32 locates an array of 4-byte
    // RVAs, one for each name. Functions exported by ordinal alone do not appear.
    if (const std::uint32_t exports = pe.Directory(0, size); exports != 0 && size != 0) {
        const auto names = pe.At<std::uint32_t>(exports + 24);
        const auto table = pe.At<std::uint32_t>(exports + 32);
        for (std::uint32_t i = 0; i < names; ++i)
            surface.exports.push_back(pe.StringAt(pe.At<std::uint32_t>(table + i * 4)));
    }
    if (const std::uint32_t imports = pe.Directory(1, size); imports != 0 && size != 0) {
        // Descriptors of 20 bytes, ended by one of zeros.
        for (std::uint32_t d = imports;; d += 20) {
            // The RVA of the imported DLL's name, which is zero in the closing descriptor. If that
            // descriptor is absent, reading past the sections ends in a HostError.
            const auto name = pe.At<std::uint32_t>(d + 12);
            if (name == 0)
                break;
            surface.needed.push_back(pe.StringAt(name));
        }
    }
    return surface;
}

} // namespace varnel::host
