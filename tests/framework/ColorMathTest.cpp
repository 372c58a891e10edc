/*
 * Pins down colour arithmetic on packed values with red in the lowest byte: per-channel shifting
 * and blending, a weighted brightness, the darkening derived from it, and the way to HSL and back.
 */
#include "framework/ColorMath.h"

#include <gtest/gtest.h>

namespace varnel {
namespace {

// Rgb(10, 250, 128) gives 0x0080FA0A. Channels must lie in 0..255, since nothing masks them and a
// larger one would spill into its neighbour.
constexpr TColor Rgb(int r, int g, int b, std::uint32_t top = 0) {
    return static_cast<TColor>(static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 |
                               static_cast<std::uint32_t>(b) << 16 | top << 24);
}

TEST(ColorMath, ShiftAndBlendClampPerChannelAndKeepTheTopByte) {
    struct Case {
        TColor got;
        TColor expected;
    };
    // Blend's weight counts the first colour in 256ths, and the top byte comes from the second: 9
    // and 7 give 7 even at full weight. At 352, red is 100 + 100 * 352 / 256 = 237.
    const Case cases[] = {
        {Shift(Rgb(10, 250, 128, 255), 20), Rgb(30, 255, 148, 255)},
        {Shift(Rgb(10, 250, 128), -20), Rgb(0, 230, 108)},
        {Blend(Rgb(200, 0, 50), Rgb(100, 100, 100, 7), 0), Rgb(100, 100, 100, 7)},
        {Blend(Rgb(200, 0, 50, 9), Rgb(100, 100, 100, 7), 256), Rgb(200, 0, 50, 7)},
        // Half-way; a negative difference floors (100 - 50 / 2 = 75, 100 - 100 / 2 = 50).
        {Blend(Rgb(200, 0, 50), Rgb(100, 100, 100), 128), Rgb(150, 50, 75)},
        {Blend(Rgb(0, 0, 0), Rgb(10, 10, 10), 1), Rgb(9, 9, 9)},
        // Above 256 it goes past the first colour, clamped.
        {Blend(Rgb(200, 0, 50), Rgb(100, 100, 100), 352), Rgb(237, 0, 31)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<std::uint32_t>(c.got), static_cast<std::uint32_t>(c.expected));
}

TEST(ColorMath, LumaAndDarken80) {
    EXPECT_EQ(Luma(Rgb(255, 255, 255)), 255 * 65536);
    EXPECT_EQ(Luma(Rgb(63, 72, 77)), 4579592);
    // -80 × Y / 2^24 truncated: -79 for white, -21 for the knobs' rail colour.
    EXPECT_EQ(Darken80(Rgb(255, 255, 255)), Rgb(176, 176, 176));
    // The brightness 4579592 gives -21.8, cut to -21 on each channel: 63, 72, 77 become 42, 51,
    // 56. Rounding down would give 41, 50, 55.
    EXPECT_EQ(Darken80(Rgb(63, 72, 77)), Rgb(42, 51, 56));
    EXPECT_EQ(Darken80(Rgb(0, 0, 0)), Rgb(0, 0, 0));
}

TEST(ColorMath, HslRoundTripsAndSeparatesLightnessFromHue) {
    for (const TColor c : {Rgb(185, 194, 199), Rgb(94, 108, 117), Rgb(255, 168, 48),
                           Rgb(63, 72, 77), Rgb(0, 0, 0), Rgb(255, 255, 255), Rgb(10, 200, 90)})
        EXPECT_EQ(FromHsl(ToHsl(c)), c) << std::hex << c;
    const THsl orange = ToHsl(Rgb(255, 128, 0));
    EXPECT_NEAR(orange.h, 30.0 / 360, 1e-3);
    EXPECT_NEAR(orange.s, 1.0, 1e-9);
    EXPECT_NEAR(orange.l, 0.5, 1e-3);
    EXPECT_EQ(ToHsl(Rgb(118, 118, 118)).s, 0.0);
    // Without saturation the hue has no effect; 0.5 * 255 = 127.5 rounds up to 128.
    EXPECT_EQ(FromHsl({0.5, 0, 0.5}, 255), Rgb(128, 128, 128, 255));
}

} // namespace
} // namespace varnel
