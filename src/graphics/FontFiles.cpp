#include "graphics/FontFiles.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

namespace varnel {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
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

// fontconfig keeps process-wide state that only FcFini frees, which a module must not call
// (its host may use fontconfig too). Keeping the library loaded once the module unloads keeps
// that state where the library can still reach it.
void PinFontconfig() {
    static void* const pinned =
        dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    (void)pinned;
}

FontTable LoadTable() {
    PinFontconfig();
    FontTable table;
    std::set<std::string> folders;
    // A configuration of our own, destroyed once the table is read (also when an allocation
    // of ours fails half-way), leaves fontconfig's process-wide one alone for whoever else
    // uses it.
    const std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config(FcInitLoadConfigAndFonts(),
                                                                       &FcConfigDestroy);
    if (config) {
        const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(),
                                                                              &FcPatternDestroy);
        const std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
            FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, nullptr), &FcObjectSetDestroy);
        const std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> set(
            FcFontList(config.get(), pattern.get(), objects.get()), &FcFontSetDestroy);
        for (int i = 0; set != nullptr && i < set->nfont; ++i) {
            FcChar8* file = nullptr;
            FcChar8* style = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) {
                continue;
            }
            const std::string path = reinterpret_cast<const char*>(file);
            const std::filesystem::path p(path);
            folders.insert(p.parent_path().string() + "/");
            table.files.emplace(Lower(p.stem().string()), path);
            const std::string styleName =
                FcPatternGetString(set->fonts[i], FC_STYLE, 0, &style) == FcResultMatch
                    ? Lower(reinterpret_cast<const char*>(style))
                    : std::string("regular");
            FcChar8* family = nullptr;
            for (int f = 0;
                 FcPatternGetString(set->fonts[i], FC_FAMILY, f, &family) == FcResultMatch; ++f) {
                const std::string name = Lower(reinterpret_cast<const char*>(family));
                table.files.emplace(name + " " + styleName, path);
                if (IsRegularStyle(styleName)) {
                    table.files.insert_or_assign(name, path);
                }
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
            table.files.emplace(alias.name, regular->second);
            for (const char* style : kStyles) {
                const auto styled = table.files.find(Lower(family) + " " + style);
                if (styled != table.files.end()) {
                    table.files.emplace(std::string(alias.name) + " " + style, styled->second);
                }
            }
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
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

const std::vector<std::string>& FontFolders() {
    return Table().folders;
}

void AddFontFolder(std::string folder) {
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
