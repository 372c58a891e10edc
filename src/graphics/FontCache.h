#pragma once

#include "graphics/FontSettings.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace varnel {

// One rasterised glyph: an 8-bit coverage image placed relative to the pen on the baseline.
struct TGlyph {
    int left = 0; // from the pen to the image's left column
    int top = 0;  // from the baseline up to the image's top row
    int width = 0;
    int height = 0;
    float advance = 0;             // pen movement in pixels
    std::vector<uint8_t> coverage; // width * height, rows top-down
    // The glow filters' halo: a widened, softened copy, placed like the glyph.
    int haloLeft = 0;
    int haloTop = 0;
    int haloWidth = 0;
    int haloHeight = 0;
    std::vector<uint8_t> halo;
};

// A font file at one set of rendering settings, with its glyphs cached as they are asked for.
class TCachedFont {
public:
    struct Impl;
    explicit TCachedFont(std::unique_ptr<Impl> impl);
    ~TCachedFont();
    TCachedFont(const TCachedFont&) = delete;
    TCachedFont& operator=(const TCachedFont&) = delete;

    float Ascent() const;    // above the baseline, pixels
    float Descent() const;   // below the baseline, pixels, positive
    float CapHeight() const; // height of the capitals above the baseline
    TQuickFontFilter Filter() const;
    bool HasGlyph(char32_t c) const;
    const TGlyph& Glyph(char32_t c);
    float Kerning(char32_t left, char32_t right) const;
    size_t CachedGlyphs() const;

private:
    std::unique_ptr<Impl> impl_;
};

// The process-wide font cache (the window thread's). AcquireFont gives the shared font for a
// file and settings; when the file cannot be loaded it falls back to an installed sans-serif
// font, and when no font can be loaded at all it says so once on standard error and gives
// null, so that no text is drawn.
namespace fontcache {

std::shared_ptr<TCachedFont> AcquireFont(const std::string& path, const TFontSettings& settings);
// Drops the fonts that nobody holds any more.
void CleanUp();
struct Stats {
    size_t fonts = 0;
    size_t glyphs = 0;
};
Stats GetStats();

} // namespace fontcache

} // namespace varnel
