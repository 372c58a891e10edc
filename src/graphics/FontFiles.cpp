#include "graphics/FontFiles.h"

#include "graphics/FontList.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>

namespace varnel {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // The character goes through unsigned char because std::tolower is undefined for negative
    // values other than EOF.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

struct FontTable {
    std::vector<std::string> folders;
    std::map<std::string, std::string> files; // lower-case name to path
    std::string fallback;
};

// Windows font names the toolkit's resources use, with the installed families that stand in
// for them, best first.
struct Alias {
    // Must be lower case, since it becomes a table key without passing through Lower.
    const char* name;
    const char* families[2];
};
constexpr Alias kAliases[] = {
    {"arial", {"Liberation Sans", "DejaVu Sans"}},
    {"times new roman", {"Liberation Serif", "DejaVu Serif"}},
    {"courier new", {"Liberation Mono", "DejaVu Sans Mono"}},
    {"segoe ui", {"DejaVu Sans", "Liberation Sans"}},
    {"segoeui", {"DejaVu Sans", "Liberation Sans"}},
    {"tahoma", {"DejaVu Sans", "Liberation Sans"}},
    {"verdana", {"DejaVu Sans", "Liberation Sans"}},
    {"ms sans serif", {"DejaVu Sans", "Liberation Sans"}},
};
constexpr const char* kStyles[] = {"bold", "italic", "bold italic"};

bool IsRegularStyle(std::string_view style) {
    return style == "regular" || style == "book" || style == "roman" || style == "normal";
}

FontTable LoadTable() {
    FontTable table;
    std::set<std::string> folders;
    for (const InstalledFont& font : ListInstalledFonts()) {
        const std::filesystem::path p(font.path);
        // The set drops duplicates and sorts the folders; the trailing slash matches the form
        // AddFontFolder compares against.
        folders.insert(p.parent_path().generic_string() + "/");
        table.files.emplace(Lower(p.stem().string()), font.path);
        const std::string styleName = Lower(font.style);
        for (const std::string& familyName : font.families) {
            const std::string name = Lower(familyName);
            table.files.emplace(name + " " + styleName, font.path);
            if (IsRegularStyle(styleName)) {
                // Unlike emplace, this replaces an entry that a file stem has already made under
                // the same name, so the bare family name leads to a regular face.
                table.files.insert_or_assign(name, font.path);
            }
        }
    }
    table.folders.assign(folders.begin(), folders.end());

    for (const Alias& alias : kAliases) {
        for (const char* family : alias.families) {
            const auto regular = table.files.find(Lower(family));
            if (regular == table.files.end()) {
                continue;
            }
            // emplace leaves a font that is really installed under the alias name in place. With
            // no Arial but Liberation Sans present, "arial" and "arial bold" lead to the
            // Liberation files.
            table.files.emplace(alias.name, regular->second);
            for (const char* style : kStyles) {
                const auto styled = table.files.find(Lower(family) + " " + style);
                if (styled != table.files.end()) {
                    table.files.emplace(std::string(alias.name) + " " + style, styled->second);
                }
            }
            // The first installed family supplies all the styles, so one alias never mixes two
            // families.
            break;
        }
    }
    for (const char* family : {"dejavu sans", "liberation sans"}) {
        const auto found = table.files.find(family);
        if (found != table.files.end()) {
            table.fallback = found->second;
            break;
        }
    }
    if (table.fallback.empty() && !table.files.empty()) {
        // Takes the first name in sorted order, so the fallback is empty only when the table is.
        table.fallback = table.files.begin()->second;
    }
    return table;
}

// Built on first use and kept: the installed fonts do not change while the module runs.
FontTable& Table() {
    static FontTable table = LoadTable();
    return table;
}

} // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // The sizes must be compared first, because std::equal reads as many characters from b as a
    // has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

const std::vector<std::string>& FontFolders() {
    return Table().folders;
}

void AddFontFolder(std::string folder) {
    // "/a" becomes "/a/" before the duplicate check, so both spellings count as one folder. An
    // empty string stays empty instead of becoming the root.
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    auto& folders = Table().folders;
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
        folders.push_back(std::move(folder));
    }
}

std::string InstalledFontFile(std::string_view name) {
    const auto& files = Table().files;
    const auto found = files.find(Lower(name));
    return found == files.end() ? std::string() : found->second;
}

std::string FallbackFontFile() {
    return Table().fallback;
}

} // namespace varnel
