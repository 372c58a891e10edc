/*
 * Lists what a shared object exports and which libraries it needs by parsing its bytes, without
 * loading it. ReadDynamicSurface takes the whole file into memory, checks the header, collects the
 * section headers and then walks the dynamic symbol and dynamic sections. Both kinds of section
 * hold only offsets of names; the names lie in the string table that sh_link selects.
 */
#include "ElfSymbols.h"

#include "ModuleLoader.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace varnel::host {

namespace {

template <typename T>
T ReadAt(const std::vector<char>& bytes, std::size_t offset, const std::string& path) {
    // Subtracting instead of adding keeps a huge offset from wrapping. With 100 bytes and offset
    // 90, 10 remain, so a 64-byte header is refused.
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T))
        throw HostError(path + ": truncated ELF file");
    T value;
    // Copied, not cast, because the offset may not be aligned for T.
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

std::string StringAt(const std::vector<char>& bytes, std::size_t tableOffset, std::size_t tableSize,
                     std::size_t index, const std::string& path) {
    if (index >= tableSize || tableOffset + tableSize > bytes.size())
        throw HostError(path + ": bad string table");
    const char* start = bytes.data() + tableOffset + index;
    // The length stops at the table's end even without a terminator: index 7 of a 10-byte table
    // gives at most 3 characters.
    return std::string(start, strnlen(start, tableSize - index));
}

} // namespace

DynamicSurface ReadDynamicSurface(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw HostError("cannot open " + path);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
    const auto header = ReadAt<Elf64_Ehdr>(bytes, 0, path);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB)
        throw HostError(path + " is not a 64-bit little-endian ELF file");

    // All headers are gathered first, since sh_link may name a section that comes later in the
    // table.
    std::vector<Elf64_Shdr> sections;
    for (unsigned i = 0; i < header.e_shnum; ++i)
        sections.push_back(
            ReadAt<Elf64_Shdr>(bytes, header.e_shoff + std::size_t(i) * header.e_shentsize, path));

    DynamicSurface surface;
    for (const Elf64_Shdr& section : sections) {
        if (section.sh_type != SHT_DYNSYM && section.sh_type != SHT_DYNAMIC)
            continue;
        if (section.sh_link >= sections.size())
            throw HostError(path + ": bad section link");
        const Elf64_Shdr& strings = sections[section.sh_link];
        if (section.sh_type == SHT_DYNSYM) {
            // Entry 0 of an ELF symbol table is reserved, so the walk starts at the second. At 24
            // bytes each, a 72-byte section yields the symbols at 24 and 48.
            for (std::size_t at = section.sh_offset + sizeof(Elf64_Sym);
                 at + sizeof(Elf64_Sym) <= section.sh_offset + section.sh_size;
                 at += sizeof(Elf64_Sym)) {
                const auto symbol = ReadAt<Elf64_Sym>(bytes, at, path);
                const unsigned binding = ELF64_ST_BIND(symbol.st_info);
                // An undefined symbol is one the object imports, not one it offers.
                if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK))
                    continue;
                surface.exports.push_back(
                    StringAt(bytes, strings.sh_offset, strings.sh_size, symbol.st_name, path));
            }
        } else {
            for (std::size_t at = section.sh_offset;
                 at + sizeof(Elf64_Dyn) <= section.sh_offset + section.sh_size;
                 at += sizeof(Elf64_Dyn)) {
                const auto entry = ReadAt<Elf64_Dyn>(bytes, at, path);
                // DT_NULL ends the list, though the section may have spare entries after it.
                if (entry.d_tag == DT_NULL)
                    break;
                if (entry.d_tag == DT_NEEDED)
                    surface.needed.push_back(StringAt(bytes, strings.sh_offset, strings.sh_size,
                                                      entry.d_un.d_val, path));
            }
        }
    }
    return surface;
}

} // namespace varnel::host
