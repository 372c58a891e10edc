/*
 * Lists installed fonts by opening the font files of two folders with FreeType and reading the
 * names stored in them. The system folder is scanned first, and a font from the module's own
 * folder is added only if the system scan did not find its family. The FreeType library object is
 * created once per listing and outlives every face opened through it.
 */
#include "graphics/FontList.h"

#include "platform/ModuleFolder.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>

namespace varnel {

namespace {

struct LibraryDone {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDone {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};

bool IsFontFile(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The extension was lowered above, so "ARIAL.TTF" passes too.
    return extension == ".ttf" || extension == ".otf" || extension == ".ttc";
}

// Every face of every font file directly in the folder, in the order of the file names.
std::vector<InstalledFont> FontsIn(FT_Library library, const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // With the error code, a folder that cannot be opened yields no entries instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error) && IsFontFile(entry.path()))
            files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting keeps the resulting preference the same from run to
    // run.
    std::sort(files.begin(), files.end());
    std::vector<InstalledFont> fonts;
    for (const auto& file : files) {
        const std::string path = file.generic_string();
        // The face count is known only once a face is open, so it starts at 1 and is corrected
        // inside the loop. A collection of three faces gives three entries with the same path; a
        // file that fails to open ends its loop at once.
        for (FT_Long index = 0, count = 1; index < count; ++index) {
            FT_Face raw = nullptr;
            if (FT_New_Face(library, path.c_str(), index, &raw) != 0)
                break;
            const std::unique_ptr<FT_FaceRec_, FaceDone> face(raw);
            count = face->num_faces;
            // Skipping nameless faces guarantees one family per entry, which the front() call in
            // ListInstalledFonts relies on.
            if (face->family_name == nullptr)
                continue;
            fonts.push_back({path,
                             {face->family_name},
                             face->style_name != nullptr ? face->style_name : "Regular"});
        }
    }
    return fonts;
}

} // namespace

// The system's fonts folder first; the Liberation and DejaVu files shipped in a "fonts" folder
// beside the module stand in for the families the system lacks (wine has few fonts).
std::vector<InstalledFont> ListInstalledFonts() {
    FT_Library raw = nullptr;
    if (FT_Init_FreeType(&raw) != 0)
        return {};
    const std::unique_ptr<FT_LibraryRec_, LibraryDone> library(raw);
    const char* windows = std::getenv("WINDIR");
    const std::filesystem::path system =
        std::filesystem::path(windows != nullptr && *windows != '\0' ? windows : "C:/Windows") /
        "Fonts";
    std::vector<InstalledFont> fonts = FontsIn(library.get(), system);
    std::set<std::string> families;
    for (const InstalledFont& font : fonts)
        families.insert(font.families.begin(), font.families.end());
    for (InstalledFont& font :
         FontsIn(library.get(), std::filesystem::path(platform::ThisModuleFolder()) / "fonts")) {
        // The set holds system families only and is not extended here, so every style of a missing
        // family gets in, not just its first file.
        if (!families.contains(font.families.front()))
            fonts.push_back(std::move(font));
    }
    return fonts;
}

} // namespace varnel
