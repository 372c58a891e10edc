#include "framework/ColorMath.h"

#include <algorithm>
#include <cmath>

namespace varnel {

namespace {

int Channel(TColor c, int shift) {
    return static_cast<int>((static_cast<std::uint32_t>(c) >> shift) & 0xFFu);
}

TColor Pack(int r, int g, int b, std::uint32_t top) {
    const auto byte = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
    return static_cast<TColor>(byte(r) | byte(g) << 8 | byte(b) << 16 | top << 24);
}

std::uint32_t Top(TColor c) {
    return static_cast<std::uint32_t>(c) >> 24;
}

double HueToChannel(double p, double q, double t) {
    t -= std::floor(t);
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

} // namespace

TColor Shift(TColor c, int k) {
    return Pack(Channel(c, 0) + k, Channel(c, 8) + k, Channel(c, 16) + k, Top(c));
}

// With x 0, y 255 and t 1 the product is -255, which shifts to -1 and gives 254; a truncating
// division would give 255.
TColor Blend(TColor a, TColor b, int t) {
    // An arithmetic shift floors a negative difference, as the colour tables expect.
    const auto mix = [t](int x, int y) { return y + (((x - y) * t) >> 8); };
    return Pack(mix(Channel(a, 0), Channel(b, 0)), mix(Channel(a, 8), Channel(b, 8)),
                mix(Channel(a, 16), Channel(b, 16)), Top(b));
}

std::int32_t Luma(TColor c) {
    return 19595 * Channel(c, 0) + 38470 * Channel(c, 8) + 7471 * Channel(c, 16);
}

// White has luma 16711680, and -80 times that over 16777216 is -79.69, so white drops by 79. The
// product still fits in 32 bits.
TColor Darken80(TColor c) {
    // Division truncates towards zero, so only whole steps of darkening count: white darkens by
    // 79, not 80.
    return Shift(c, -80 * Luma(c) / 16777216);
}

THsl ToHsl(TColor c) {
    const double r = Channel(c, 0) / 255.0;
    const double g = Channel(c, 8) / 255.0;
    const double b = Channel(c, 16) / 255.0;
    const double high = std::max({r, g, b});
    const double low = std::min({r, g, b});
    THsl hsl;
    hsl.l = (high + low) / 2;
    const double d = high - low;
    // Grey has no hue, and returning here with h and s at 0 also avoids dividing by zero.
    if (d <= 0)
        return hsl;
    hsl.s = hsl.l > 0.5 ? d / (2 - high - low) : d / (high + low);
    if (high == r)
        hsl.h = (g - b) / d + (g < b ? 6 : 0);
    else if (high == g)
        hsl.h = (b - r) / d + 2;
    else
        hsl.h = (r - g) / d + 4;
    // Sixths of the circle become a fraction: pure blue has 4 and ends as 0.667.
    hsl.h /= 6;
    return hsl;
}

TColor FromHsl(const THsl& hsl, std::uint8_t top) {
    const double l = std::clamp(hsl.l, 0.0, 1.0);
    const double s = std::clamp(hsl.s, 0.0, 1.0);
    const auto toByte = [](double v) { return static_cast<int>(std::nearbyint(v * 255)); };
    if (s <= 0)
        return Pack(toByte(l), toByte(l), toByte(l), top);
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    return Pack(toByte(HueToChannel(p, q, hsl.h + 1.0 / 3)), toByte(HueToChannel(p, q, hsl.h)),
                toByte(HueToChannel(p, q, hsl.h - 1.0 / 3)), top);
}

} // namespace varnel
