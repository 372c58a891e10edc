// The menus' colour scheme and metrics.
#include "editor/QuickMenuProp.h"
#include "framework/ColorMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace varnel {
namespace {

// TColor keeps red in the low byte and blue in the third, the reverse of the pixels in a 32-bit
// DIB.
int Red(TColor c) {
    return c & 0xFF;
}
int Green(TColor c) {
    return (c >> 8) & 0xFF;
}
int Blue(TColor c) {
    return (c >> 16) & 0xFF;
}
// Lightness as in HSL, the mean of the largest and smallest channel, here on a scale of 0 to 255.
// The default background gives (199 + 185) / 2 = 192.
double Lightness(TColor c) {
    return (std::max({Red(c), Green(c), Blue(c)}) + std::min({Red(c), Green(c), Blue(c)})) / 2.0;
}

TEST(QuickMenuProp, TheDefaultSchemeAndItsDerivedColours) {
    const TQuickMenuProp p(1.0);
    EXPECT_EQ(p.background, RGBColor(185, 194, 199));
    EXPECT_EQ(p.text, RGBColor(94, 108, 117));
    EXPECT_EQ(p.border, RGBColor(17, 26, 31));
    EXPECT_EQ(p.hotBackground, p.text);
    EXPECT_EQ(p.hotText, RGBColor(230, 244, 253));
    EXPECT_EQ(p.disabledText, Blend(p.text, p.background, 110));
    EXPECT_EQ(p.headerText, Shift(p.headerBackground, 68));
    EXPECT_EQ(p.plainText, clBlack);
}

TEST(QuickMenuProp, ANearlyGreyTintGivesNeutralGreysOfTheSameLightness) {
    TQuickMenuProp p(1.0);
    // Copied first, because SetTint overwrites the scheme in place.
    const TColor background = p.background;
    const TColor text = p.text;
    // The channels differ by 2 at most, which is a saturation below one percent, so hardly any
    // colour may come through.
    p.SetTint(RGBColor(118, 119, 120));
    for (const auto& [before, after] : {std::pair{background, p.background}, {text, p.text}}) {
        // A tolerance of one level leaves room for rounding the channels to whole numbers.
        EXPECT_NEAR(Lightness(after), Lightness(before), 1.0);
        EXPECT_LE(std::max({Red(after), Green(after), Blue(after)}) -
                      std::min({Red(after), Green(after), Blue(after)}),
                  2)
            << "neutral";
        EXPECT_LE(Red(after), Blue(after)) << "the tint's faint blue hue";
    }
    EXPECT_GT(Red(p.background), 185) << "a light grey";
    EXPECT_LT(Red(p.text), 110) << "a dark grey";
    // The same offsets as in the default scheme, where 185 - 168 = 17 is the border's red and 94 +
    // 136 = 230 the hot text's. They must now start from the tinted colours.
    EXPECT_EQ(p.border, Shift(p.background, -168)) << "derived again";
    EXPECT_EQ(p.hotText, Shift(p.text, 136));

    // A saturated tint gives its hue, at no more than 0.3 saturation.
    TQuickMenuProp red(1.0);
    red.SetTint(RGBColor(255, 0, 0));
    EXPECT_GT(Red(red.background), Green(red.background));
    EXPECT_EQ(Green(red.background), Blue(red.background));
    const double l = Lightness(red.background) / 255;
    // HSL saturation: the spread of the channels divided by the widest spread this lightness
    // allows. At lightness 192 that is about 126 levels, so 0.3 means a spread of about 38.
    const double s =
        (Red(red.background) - Blue(red.background)) / 255.0 / (1 - std::abs(2 * l - 1));
    EXPECT_NEAR(s, 0.3, 0.02);
}

TEST(QuickMenuProp, MetricsFollowTheScale) {
    struct Case {
        double scale;
        int border, margin, separator, spacing, gap;
        float itemFont;
    };
    // The first row shows two separate lower limits: the metrics stay as at scale 1, while the
    // font stops at 9 rather than at 11 * 0.5 = 5.5.
    const Case cases[] = {
        {0.5, 2, 2, 1, 3, 22, 9.0f}, // below the smallest scale
        {1.0, 2, 2, 1, 3, 22, 11.0f},
        {1.5, 2, 3, 1, 4, 33, 16.5f},
        {2.0, 3, 4, 1, 6, 44, 22.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        const TQuickMenuProp p(c.scale);
        EXPECT_EQ(p.borderWidth, c.border);
        EXPECT_EQ(p.margin, c.margin);
        EXPECT_EQ(p.separatorThickness, c.separator);
        EXPECT_EQ(p.separatorSpacing, c.spacing);
        EXPECT_EQ(p.shortcutGap, c.gap);
        EXPECT_NEAR(p.itemFont.Height(), c.itemFont, 1e-3);
        EXPECT_EQ(p.itemFont.Weight(), c.scale >= 2 ? -0.12f : 0.0f) << "P_NormalLight from 2 on";
        EXPECT_FLOAT_EQ(p.defaultFont.Weight(), 0.5f);
        // An item is 1.25 line heights tall, padded by an odd number of pixels.
        const TQuickFont& font = p.itemFont;
        // The scheme is const, so the height is measured on a copy of its font.
        TQuickFont copy = font;
        const int lineHeight = static_cast<int>(std::nearbyint(copy.HeightMetric()));
        EXPECT_NEAR(p.itemHeight, 1.25 * copy.HeightMetric(), 1.5);
        // The padding is odd by rule, so the item height may be off 1.25 line heights by more than
        // plain rounding; hence the tolerance of 1.5 above.
        EXPECT_EQ((p.itemHeight - lineHeight) % 2, 1);
        EXPECT_EQ(p.scrollBarHeight % 2, 1);
    }
}

} // namespace
} // namespace varnel
