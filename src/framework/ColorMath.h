#pragma once

#include "framework/Color.h"

#include <cstdint>

namespace varnel {

// Arithmetic on stored colours (red in the low byte, then green, blue and a top byte that the
// helpers keep). The controls derive their pressed, shaded and disabled colours from these.

// Adds k to red, green and blue, each clamped to 0..255. (Also known as Brighten.)
TColor Shift(TColor c, int k);
// b + floor((a - b) × t / 256) per channel, clamped; t 0..352, so above 256 it goes past a.
// Keeps b's top byte.
TColor Blend(TColor a, TColor b, int t);
// Luma × 65536: 19595 R + 38470 G + 7471 B.
std::int32_t Luma(TColor c);
// Darker by up to 80 steps, the more the lighter the colour is.
TColor Darken80(TColor c);

// Hue 0..1 (wrapping), saturation and lightness 0..1.
struct THsl {
    double h = 0;
    double s = 0;
    double l = 0;
};
THsl ToHsl(TColor c);
// Keeps the top byte given.
TColor FromHsl(const THsl& hsl, std::uint8_t top = 0);

} // namespace varnel
