/*
 * Works out every font, size and colour of a popup menu from a scale and two base colours.
 * SetScale recomputes fonts and metrics, while SetColors and SetTint replace background and text
 * and have DeriveColors rebuild the rest. The two halves are independent, so either can change
 * alone.
 */
#include "editor/QuickMenuProp.h"

#include "framework/ColorMath.h"

#include "support/DisplayMetrics.h"
#include "support/SharedSettings.h"

#include <algorithm>
#include <cmath>

namespace varnel {

namespace {

// At this floor the item font's height of 11 * scale is still about 9.
constexpr double kMinimumScale = 0.8181818;

int Rnd(double x) {
    return static_cast<int>(std::nearbyint(x));
}

// a's lightness with the tint's hue and (at most 0.3 of) its saturation.
TColor Mix(TColor a, TColor tint) {
    const THsl base = ToHsl(a);
    const THsl hue = ToHsl(tint);
    return FromHsl({hue.h, std::min(hue.s, 0.3), base.l},
                   static_cast<std::uint8_t>(static_cast<std::uint32_t>(a) >> 24));
}

TQuickFont FontFrom(const char* style) {
    TQuickFont font;
    font.SetName(style);
    return font;
}

} // namespace

TQuickMenuProp::TQuickMenuProp() : TQuickMenuProp(support::MainDisplayMetrics().scale) {}

TQuickMenuProp::TQuickMenuProp(double scale) {
    DeriveColors();
    if (support::TheSharedSettings().menuTransparency != 0)
        opacity = 251;
    SetScale(scale);
}

TQuickMenuProp& TQuickMenuProp::Shared() {
    static TQuickMenuProp prop;
    return prop;
}

void TQuickMenuProp::SetScale(double scale) {
    // Text sizes follow x, which may fall below 1; glyphs, gutters and gaps follow X, which never
    // does.
    const double x = std::max(scale, kMinimumScale);
    const double X = std::max(x, 1.0);
    scale_ = x;

    itemFont = FontFrom(x >= 2 ? "P_NormalLight" : "P_Normal");
    itemFont.SetHeight(static_cast<float>(11 * x));
    defaultFont = itemFont;
    defaultFont.SetWeight(0.5f);
    headerFont = itemFont;
    headerFont.SetHeight(static_cast<float>(9 * x));
    headerFont.SetWeight(0.2f);
    headerFont.SetXSpacing(0.5);
    shortcutFont = itemFont;
    // Grows as 11 * x up to 14, rests there, then follows 8.8 * x: 11 at scale 1, 14 at 1.5 and
    // 17.6 at 2.
    shortcutFont.SetHeight(static_cast<float>(std::max(std::min(11 * x, 14.0), 8.8 * x)));
    shortcutFont.SetItalic(0.75f);
    shortcutFont.SetAspect(0.97f);
    shortcutFont.SetWeight(0.25f);
    checkFont = FontFrom("P_Glyphs");
    checkFont.SetHeight(static_cast<float>(16 * X));
    arrowFont = FontFrom("P_Glyphs");
    arrowFont.SetHeight(static_cast<float>(9 * X));

    // LineHeight(0.5) is 1.25 line heights, with an odd padding so that the text centres on
    // a whole pixel.
    itemHeight = itemFont.LineHeight(0.5);
    headerHeight = headerFont.LineHeight(0.5);
    margin = Rnd(2 * x);
    borderWidth = std::max(2, Rnd(1.4 * X));
    emptyGutter = Rnd(3 * X);
    emptyArrowColumn = Rnd(8 * X);
    glyphGutter = Rnd(checkFont.Height());
    glyphArrowColumn = Rnd(checkFont.Height());
    separatorThickness = std::max(1, Rnd(0.45 * X));
    separatorSpacing = Rnd(3 * X);
    shortcutGap = Rnd(22 * X);
    // Setting the lowest bit makes the size odd: 17 at scale 1, and 34 becomes 35 at scale 2.
    scrollBarHeight = Rnd(17 * x) | 1;
    scrollArrowWidth = Rnd(23 * x) | 1;
}

void TQuickMenuProp::SetTint(TColor tint) {
    // Mixes from the present colours, not the defaults, so a second tint starts from the result of
    // the first.
    SetColors(Mix(background, tint), Mix(text, tint));
}

void TQuickMenuProp::SetColors(TColor newBackground, TColor newText) {
    background = newBackground;
    text = newText;
    DeriveColors();
}

// The order matters: the header's background copies the separator, and its text is shifted from
// that background.
void TQuickMenuProp::DeriveColors() {
    border = Shift(background, -168);
    hotBackground = text;
    hotText = Shift(text, 136);
    disabledText = Blend(text, background, 110);
    separator = Blend(text, background, 110);
    headerBackground = separator;
    headerText = Shift(headerBackground, 68);
}

} // namespace varnel
