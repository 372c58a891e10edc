#include "graphics/FontList.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include <memory>

namespace varnel {

namespace {

// fontconfig keeps process-wide state that only FcFini frees, which a module must not call
// (its host may use fontconfig too). Keeping the library loaded once the module unloads keeps
// that state where the library can still reach it.
void PinFontconfig() {
    static void* const pinned =
        dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    (void)pinned;
}

} // namespace

std::vector<InstalledFont> ListInstalledFonts() {
    PinFontconfig();
    std::vector<InstalledFont> fonts;
    // A configuration of our own, destroyed once the list is read (also when an allocation
    // of ours fails half-way), leaves fontconfig's process-wide one alone for whoever else
    // uses it.
    const std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config(FcInitLoadConfigAndFonts(),
                                                                       &FcConfigDestroy);
    if (!config)
        return fonts;
    const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(),
                                                                          &FcPatternDestroy);
    const std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
        FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, nullptr), &FcObjectSetDestroy);
    const std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> set(
        FcFontList(config.get(), pattern.get(), objects.get()), &FcFontSetDestroy);
    for (int i = 0; set != nullptr && i < set->nfont; ++i) {
        FcChar8* file = nullptr;
        FcChar8* style = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
            continue;
        InstalledFont font;
        font.path = reinterpret_cast<const char*>(file);
        font.style = FcPatternGetString(set->fonts[i], FC_STYLE, 0, &style) == FcResultMatch
                         ? reinterpret_cast<const char*>(style)
                         : "regular";
        FcChar8* family = nullptr;
        for (int f = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, f, &family) == FcResultMatch;
             ++f)
            font.families.emplace_back(reinterpret_cast<const char*>(family));
        fonts.push_back(std::move(font));
    }
    return fonts;
}

} // namespace varnel
