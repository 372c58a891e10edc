#pragma once

#include <cstdint>

namespace varnel {

// A stored colour: red in the low byte, then green, then blue. Bitmaps take pixel values
// instead (blue low, alpha high); convert with ColorToPixel.
using TColor = std::int32_t;

constexpr TColor clNone = 536870911;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBtnFace = 0xF0F0F0;

// Red and blue swapped, alpha 255.
constexpr std::uint32_t ColorToPixel(TColor color) {
    const auto c = static_cast<std::uint32_t>(color);
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

constexpr TColor RGBColor(int r, int g, int b) {
    return static_cast<TColor>(static_cast<std::uint32_t>(r) |
                               (static_cast<std::uint32_t>(g) << 8) |
                               (static_cast<std::uint32_t>(b) << 16));
}

} // namespace varnel
