#pragma once

#include "graphics/Rect.h"

#include <cstdint>
#include <string_view>

namespace varnel {

class TCachedFont;

// One request to lay out a text and, when pixels are given, draw it. Coordinates are relative
// to the top-left pixel of the drawable area (the bitmap's clip).
struct TTextJob {
    uint8_t* pixels = nullptr; // top-left pixel of the area; null only measures
    int width = 0;
    int height = 0;
    int stride = 0;
    TRectD rect;
    std::u16string_view text;
    uint32_t flags = 0;
    uint32_t colour = 0; // ARGB pixel value, straight
    int alpha = 256;     // 256 or more is fully opaque
    double xSpacing = 0;
    double ySpacing = 1;
    double maxXSpacing = 8;
};

// Lays the text out after the flags (alignment, vertical centring, ellipses, wrapping,
// spreading, keeping inside) and returns its box, in the same coordinates as the rectangle.
TRectD RenderText(TCachedFont& font, const TTextJob& job);

} // namespace varnel
