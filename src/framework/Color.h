#pragma once

#include <algorithm>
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

// Mixes two stored colours channel by channel: t = 0 gives c2, 256 gives c1, and up to 352 goes
// beyond c1. The top byte stays c2's.
constexpr TColor ColorBlend(TColor c1, TColor c2, int t) {
    std::uint32_t result = static_cast<std::uint32_t>(c2) & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = (c1 >> shift) & 0xFF;
        const int b = (c2 >> shift) & 0xFF;
        const int v = std::clamp(b + (((16 * (a - b)) * (16 * t)) >> 16), 0, 255);
        result |= static_cast<std::uint32_t>(v) << shift;
    }
    return static_cast<TColor>(result);
}

// Adds `amount` to red, green and blue, each kept within 0..255; the top byte stays.
constexpr TColor ColorBrighten(TColor c, int amount) {
    std::uint32_t result = static_cast<std::uint32_t>(c) & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int v = std::clamp(((c >> shift) & 0xFF) + amount, 0, 255);
        result |= static_cast<std::uint32_t>(v) << shift;
    }
    return static_cast<TColor>(result);
}

constexpr TColor RGBColor(int r, int g, int b) {
    return static_cast<TColor>(static_cast<std::uint32_t>(r) |
                               (static_cast<std::uint32_t>(g) << 8) |
                               (static_cast<std::uint32_t>(b) << 16));
}

} // namespace varnel
