/*
 * Checks how a display's PPI becomes the scale, line widths and coordinates used for drawing.
 * FromPpi first picks the PPI, from the display or from "Main PPI", then derives a scale in coarse
 * steps and the widths that follow from it, and Scaled and Unscaled convert with the result. The
 * settings are built in memory, so no settings file takes part.
 */
#include "support/DisplayMetrics.h"

#include <gtest/gtest.h>

namespace varnel::support {
namespace {

TEST(DisplayMetrics, QuantisedScaleAndLineWidths) {
    struct Case {
        int displayPpi, mainPpi, ppiFlags;
        int ppi;
        double scale, inputScale;
        int lw, tw;
    };
    // The scale snaps to quarters below 2 and to halves above, and ppi is that scale x 96: 300 /
    // 96 = 3.125 becomes 3.0 and 288. inputScale keeps the exact ratio even where ppi is clamped,
    // so 60 gives 0.625 beside a ppi of 96.
    const Case cases[] = {
        {96, 0, 1, 96, 1.0, 1.0, 1, 1},
        {120, 0, 1, 120, 1.25, 1.25, 1, 1},
        {144, 0, 1, 144, 1.5, 1.5, 1, 1},
        {110, 0, 1, 120, 1.25, 110 / 96.0, 1, 1}, // 1.146 to the nearest quarter
        {192, 0, 1, 192, 2.0, 2.0, 2, 1},         // 1.5 + a little rounds up
        {216, 0, 1, 192, 2.0, 2.25, 2, 1},        // halves from 2 on: 2.25 ties to 2
        {300, 0, 1, 288, 3.0, 300 / 96.0, 3, 1},  // 0.55 x 3 - 0.5 = 1.15
        {500, 0, 1, 384, 4.0, 500 / 96.0, 4, 2},  // clamped to 384
        {60, 0, 1, 96, 1.0, 60 / 96.0, 1, 1},     // clamped to 96
        {384, 0, 0, 384, 4.0, 4.0, 2, 1},         // flag clear: e = scale / 2
        {144, 0, 0, 144, 1.5, 1.5, 1, 1},         // flag clear: e = max(0.75, 1)
        {96, 144, 1, 144, 1.5, 1.5, 1, 1},        // "Main PPI" replaces the display's
        {144, 95, 1, 144, 1.5, 1.5, 1, 1},        // below 96 it is ignored
        {96, 300, 1, 192, 2.0, 202 / 96.0, 2, 1}, // limited to 1080 x 96 / 512 = 202
    };
    for (const Case& c : cases) {
        SharedSettings settings;
        settings.mainPpi = c.mainPpi;
        settings.ppiFlags = c.ppiFlags;
        const TDispMetrics m = TDispMetrics::FromPpi(c.displayPpi, settings, 1080);
        const std::string what = "display " + std::to_string(c.displayPpi) + ", Main PPI " +
                                 std::to_string(c.mainPpi) + ", flags " +
                                 std::to_string(c.ppiFlags);
        EXPECT_EQ(m.ppi, c.ppi) << what;
        // Quarters and halves are exact in binary, so the scale is compared exactly; inputScale is
        // a quotient and gets the usual tolerance.
        EXPECT_EQ(m.scale, c.scale) << what;
        EXPECT_DOUBLE_EQ(m.inputScale, c.inputScale) << what;
        EXPECT_EQ(m.lw, c.lw) << what;
        EXPECT_EQ(m.tw, c.tw) << what;
    }
}

TEST(DisplayMetrics, ScaledRoundsHalvesDown) {
    struct Case {
        int ppi, x, scaled;
    };
    // In these cases a fraction goes downwards, also below zero: 279 x 1.25 = 348.75 gives 348, 3
    // x 1.5 = 4.5 gives 4 and -3 x 1.5 = -4.5 gives -5.
    const Case cases[] = {
        {96, 279, 279}, {120, 279, 348}, {120, 220, 275}, {144, 1, 1},  {144, 3, 4},
        {144, 5, 7},    {120, 2, 2},     {120, 6, 7},     {192, 7, 14}, {144, -3, -5},
    };
    for (const Case& c : cases) {
        const TDispMetrics m = TDispMetrics::FromPpi(c.ppi, SharedSettings{}, 1080);
        EXPECT_EQ(m.Scaled(c.x), c.scaled) << c.x << " at " << c.ppi;
    }
    const TDispMetrics m = TDispMetrics::FromPpi(144, SharedSettings{}, 1080);
    // The way back keeps fractions, as a double: 15 / 1.5 = 10.
    EXPECT_DOUBLE_EQ(m.Unscaled(15), 10.0);
}

} // namespace
} // namespace varnel::support
