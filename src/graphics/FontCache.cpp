/*
 * Turns font files into glyph coverage images through FreeType and keeps both the opened fonts and
 * their glyphs for reuse. AcquireFont looks a path and its settings up in a process-wide map and,
 * on a miss, lets Open size, slant and measure a face. Glyph then renders a character at its first
 * request and returns the stored result afterwards. The maps and the face's glyph slot are changed
 * without locks, so calls must stay on one thread.
 */
#include "graphics/FontCache.h"

#include "graphics/FontFiles.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <unordered_map>

namespace varnel {

namespace {

// The FreeType library lives as long as the last face made with it.
struct Library {
    FT_Library handle = nullptr;
    Library() {
        if (FT_Init_FreeType(&handle) != 0) {
            handle = nullptr;
        }
    }
    ~Library() {
        if (handle != nullptr) {
            FT_Done_FreeType(handle);
        }
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
};

// Each opened font holds a copy of this pointer, so fonts that outlive the static at process exit
// still have a library to release their face with.
std::shared_ptr<Library> SharedLibrary() {
    static const auto library = std::make_shared<Library>();
    return library;
}

void ReportNoFontsOnce() {
    static bool reported = false;
    if (!reported) {
        reported = true;
        std::fputs("Failed to load Lumivane: Lumivane DLL not found!\n", stderr);
    }
}

// Emboldening in pixels per unit of weight and pixel of height.
constexpr float kWeightScale = 1.0f / 6.0f;

FT_Int32 LoadFlags(const TFontSettings& s) {
    FT_Int32 flags = FT_LOAD_NO_BITMAP;
    // Aliased glyphs take the mono target whatever the hinting setting says.
    if (s.filter == TQuickFontFilter::None) {
        return flags | FT_LOAD_TARGET_MONO;
    }
    switch (s.hinting) {
    case TQuickFontHinting::None:
        return flags | FT_LOAD_NO_HINTING;
    case TQuickFontHinting::Default:
        // Smoother keeps the outlines' own widths, fitting them to the pixel rows only.
        return flags | (s.filter == TQuickFontFilter::Smoother ? FT_LOAD_TARGET_LIGHT
                                                               : FT_LOAD_TARGET_NORMAL);
    case TQuickFontHinting::Light:
    // Render makes only mono or grey bitmaps, so LCD hinting is treated as Light.
    case TQuickFontHinting::LCD:
        return flags | FT_LOAD_TARGET_LIGHT;
    case TQuickFontHinting::Internal:
        return flags | FT_LOAD_FORCE_AUTOHINT;
    }
    return flags;
}

// A [1 2 1] blur in both directions; the image grows by one pixel on every side.
void Soften(TGlyph& g) {
    const int w = g.width + 2;
    const int h = g.height + 2;
    // The horizontal pass keeps undivided sums, at most 4 * 255 = 1020, so rounding happens once,
    // after the vertical pass.
    std::vector<int> wide(static_cast<size_t>(w) * g.height, 0);
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int k = -1; k <= 1; ++k) {
                // Output column x lies over source column x - 1; neighbours outside the image
                // count as zero.
                const int sx = x - 1 + k;
                if (sx >= 0 && sx < g.width) {
                    sum += g.coverage[y * g.width + sx] * (k == 0 ? 2 : 1);
                }
            }
            wide[y * w + x] = sum;
        }
    }
    std::vector<uint8_t> out(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int k = -1; k <= 1; ++k) {
                const int sy = y - 1 + k;
                if (sy >= 0 && sy < g.height) {
                    sum += wide[sy * w + x] * (k == 0 ? 2 : 1);
                }
            }
            // The weights add up to 16 and the 8 rounds to nearest. A lone pixel of 255 becomes 64
            // in the centre, 32 beside it and 16 at the corners.
            out[y * w + x] = static_cast<uint8_t>((sum + 8) / 16);
        }
    }
    g.coverage = std::move(out);
    g.width = w;
    g.height = h;
    // Moves the origin out by the added border so the glyph stays in place; top counts upwards,
    // hence the plus.
    g.left -= 1;
    g.top += 1;
}

// Contrast of the edges about half coverage; 1 leaves the coverage as rasterised.
void Sharpen(TGlyph& g, float sharpness) {
    std::array<uint8_t, 256> curve;
    for (int i = 0; i < 256; ++i) {
        // With sharpness 1.6, coverage 64 drops to 26 and 191 rises to 229.
        const float v = 0.5f + (i / 255.0f - 0.5f) * sharpness;
        curve[i] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    }
    // A sharpness below 1 lifts the low end (0.5 would turn 0 into 64), which would tint the empty
    // part of the glyph's box.
    curve[0] = 0;
    for (uint8_t& c : g.coverage) {
        c = curve[c];
    }
}

} // namespace

// The destructor body runs before the members are destroyed, so the face is released while the
// library is still held.
struct TCachedFont::Impl {
    std::shared_ptr<Library> library;
    FT_Face face = nullptr;
    TFontSettings settings;
    FT_Int32 loadFlags = 0;
    FT_Pos emboldenX = 0; // 26.6
    FT_Pos emboldenY = 0;
    float ascent = 0;
    float descent = 0;
    float capHeight = 0;
    std::unordered_map<char32_t, TGlyph> glyphs;

    ~Impl() {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
    }

    // A failed load gives an empty glyph with no advance, a failed rasterisation one that keeps
    // its advance. A character the font lacks has index 0 and draws the font's missing-glyph
    // shape.
    TGlyph Render(char32_t c) const {
        TGlyph glyph;
        const FT_UInt index = FT_Get_Char_Index(face, c);
        if (FT_Load_Glyph(face, index, loadFlags) != 0) {
            return glyph;
        }
        FT_GlyphSlot slot = face->glyph;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE && (emboldenX != 0 || emboldenY != 0)) {
            FT_Outline_EmboldenXY(&slot->outline, emboldenX, emboldenY);
        }
        // The pen moves further by the emboldening, so thickened letters don't close up. Both
        // values are 26.6: 640 + 32 gives 10.5 pixels.
        glyph.advance = static_cast<float>(slot->advance.x + emboldenX) / 64.0f;
        const bool mono = settings.filter == TQuickFontFilter::None;
        if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) {
            return glyph;
        }
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.width = static_cast<int>(bitmap.width);
        glyph.height = static_cast<int>(bitmap.rows);
        glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.height);
        for (int y = 0; y < glyph.height; ++y) {
            // Rows are pitch bytes apart, which need not equal the width.
            const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
            for (int x = 0; x < glyph.width; ++x) {
                // Mono rows pack eight pixels to a byte, leftmost in the high bit: x = 10 reads
                // bit 5 of byte 1.
                glyph.coverage[y * glyph.width + x] =
                    bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                        ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0)
                        : row[x];
            }
        }
        // Aliased coverage must stay 0 or 255, and a blank glyph such as a space has nothing to
        // filter.
        if (mono || glyph.coverage.empty()) {
            return glyph;
        }
        float sharpness = settings.sharpness;
        if (settings.filter == TQuickFontFilter::Sharper) {
            sharpness *= 1.6f;
        }
        // Sharpening comes before the blur and the halo, so both are made from the sharpened
        // image.
        if (sharpness != 1.0f) {
            Sharpen(glyph, sharpness);
        }
        if (settings.filter == TQuickFontFilter::Blur) {
            Soften(glyph);
            Soften(glyph);
        } else if (settings.filter == TQuickFontFilter::Glow ||
                   settings.filter == TQuickFontFilter::OutGlow) {
            // The halo is blurred on a copy, leaving the glyph itself crisp; two passes make it
            // reach two pixels further on every side.
            TGlyph halo = glyph;
            Soften(halo);
            Soften(halo);
            for (uint8_t& c : halo.coverage) {
                // Doubling makes up for the blur's thinning; values from 128 up end at 255.
                c = static_cast<uint8_t>(std::min(255, c * 2));
            }
            glyph.haloLeft = halo.left;
            glyph.haloTop = halo.top;
            glyph.haloWidth = halo.width;
            glyph.haloHeight = halo.height;
            glyph.halo = std::move(halo.coverage);
        }
        return glyph;
    }
};

TCachedFont::TCachedFont(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TCachedFont::~TCachedFont() = default;

float TCachedFont::Ascent() const {
    return impl_->ascent;
}
float TCachedFont::Descent() const {
    return impl_->descent;
}
float TCachedFont::CapHeight() const {
    return impl_->capHeight;
}
TQuickFontFilter TCachedFont::Filter() const {
    return impl_->settings.filter;
}
size_t TCachedFont::CachedGlyphs() const {
    return impl_->glyphs.size();
}

bool TCachedFont::HasGlyph(char32_t c) const {
    return FT_Get_Char_Index(impl_->face, c) != 0;
}

// The reference stays valid while the font lives: adding to an unordered_map doesn't move its
// elements, and no glyph is erased singly. Failed renders are stored too and not tried again.
const TGlyph& TCachedFont::Glyph(char32_t c) {
    auto found = impl_->glyphs.find(c);
    if (found == impl_->glyphs.end()) {
        found = impl_->glyphs.emplace(c, impl_->Render(c)).first;
    }
    return found->second;
}

float TCachedFont::Kerning(char32_t left, char32_t right) const {
    if (!FT_HAS_KERNING(impl_->face)) {
        return 0;
    }
    FT_Vector delta{0, 0};
    // Unfitted kerning is scaled but not rounded to whole pixels, so fractions survive the
    // division.
    FT_Get_Kerning(impl_->face, FT_Get_Char_Index(impl_->face, left),
                   FT_Get_Char_Index(impl_->face, right), FT_KERNING_UNFITTED, &delta);
    return static_cast<float>(delta.x) / 64.0f;
}

namespace fontcache {

namespace {

std::map<std::string, std::shared_ptr<TCachedFont>>& Fonts() {
    static std::map<std::string, std::shared_ptr<TCachedFont>> fonts;
    return fonts;
}

// Exact bit patterns, so that fonts differing in the last bit of a setting stay apart.
std::string Key(const std::string& path, const TFontSettings& s) {
    std::string key = path;
    for (const float v : {s.height, s.aspect, s.weight, s.weightAspect, s.italic, s.sharpness}) {
        key += ' ' + std::to_string(std::bit_cast<uint32_t>(v));
    }
    key += ' ' + std::to_string(int(s.filter)) + ' ' + std::to_string(int(s.hinting));
    return key;
}

std::unique_ptr<TCachedFont::Impl> Open(const std::string& path, const TFontSettings& s) {
    auto library = SharedLibrary();
    if (library->handle == nullptr || path.empty()) {
        return nullptr;
    }
    auto impl = std::make_unique<TCachedFont::Impl>();
    impl->library = library;
    if (FT_New_Face(library->handle, path.c_str(), 0, &impl->face) != 0) {
        // Leaves no face for the destructor to release.
        impl->face = nullptr;
        return nullptr;
    }
    FT_Face face = impl->face;
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    const float height = std::clamp(s.height, 1.0f, 1000.0f);
    const float width = std::clamp(height * s.aspect, 1.0f, 4000.0f);
    // At 72 dpi a point is a pixel, so sizes are pixels times 64: height 16 passes 1024.
    if (FT_Set_Char_Size(face, std::lround(width * 64), std::lround(height * 64), 72, 72) != 0) {
        return nullptr;
    }
    if (s.italic != 0) {
        // An italic of 1 shifts the outline right by about 0.248 pixels per pixel of height. The
        // matrix is 16.16 fixed point, and FreeType applies it whenever a glyph is loaded.
        const double shear = std::tan(double(s.italic)) / (2 * std::numbers::pi);
        FT_Matrix matrix{0x10000, static_cast<FT_Fixed>(std::lround(shear * 0x10000)), 0, 0x10000};
        FT_Set_Transform(face, &matrix, nullptr);
    }
    impl->settings = s;
    impl->loadFlags = LoadFlags(s);
    // Uses the clamped height. Weight 0.5 at height 12 gives 64, one pixel; a weightAspect of 1
    // doubles that horizontally.
    const float strength = s.weight * height * kWeightScale * 64.0f;
    impl->emboldenX = std::lround(strength * (1.0f + std::max(s.weightAspect, 0.0f)));
    impl->emboldenY = std::lround(strength);
    // Guards the divisions below against a face that gives no em size.
    const float units = face->units_per_EM > 0 ? float(face->units_per_EM) : 1000.0f;
    impl->ascent = float(face->ascender) * height / units;
    // FreeType counts the descender as negative below the baseline: -434 of 2048 units at height
    // 16 becomes 3.39.
    impl->descent = -float(face->descender) * height / units;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // The OS/2 table has a capital height only from version 2 on; otherwise 0.7 of the height
    // stands in, 11.2 at height 16.
    impl->capHeight = os2 != nullptr && os2->version >= 2 && os2->sCapHeight > 0
                          ? float(os2->sCapHeight) * height / units
                          : 0.7f * height;
    return impl;
}

} // namespace

std::shared_ptr<TCachedFont> AcquireFont(const std::string& path, const TFontSettings& settings) {
    auto& fonts = Fonts();
    const std::string key = Key(path, settings);
    if (const auto found = fonts.find(key); found != fonts.end()) {
        return found->second;
    }
    auto impl = Open(path, settings);
    if (!impl) {
        impl = Open(FallbackFontFile(), settings);
    }
    if (!impl) {
        ReportNoFontsOnce();
        return nullptr;
    }
    auto font = std::make_shared<TCachedFont>(std::move(impl));
    // A fallback font is stored under the requested path, so later requests find it without trying
    // the bad file again. A complete failure stores nothing and is retried at the next call.
    fonts.emplace(key, font);
    return font;
}

void CleanUp() {
    // A count of 1 means the map holds the last reference; dropping it frees the face and all its
    // glyphs.
    std::erase_if(Fonts(), [](const auto& entry) { return entry.second.use_count() == 1; });
}

Stats GetStats() {
    Stats stats;
    for (const auto& [key, font] : Fonts()) {
        ++stats.fonts;
        stats.glyphs += font->CachedGlyphs();
    }
    return stats;
}

} // namespace fontcache

} // namespace varnel
