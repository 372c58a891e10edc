#include "editor/QuickMenuProp.h"

#include "support/DisplayMetrics.h"
#include "support/SharedSettings.h"

#include <algorithm>
#include <cmath>

namespace varnel {

namespace {

constexpr double kMinimumScale = 0.8181818;

int Rnd(double x) {
    return static_cast<int>(std::nearbyint(x));
}

struct Hsl {
    double h = 0; // 0..1
    double s = 0;
    double l = 0;
};

Hsl ToHsl(TColor c) {
    const double r = (c & 0xFF) / 255.0;
    const double g = ((c >> 8) & 0xFF) / 255.0;
    const double b = ((c >> 16) & 0xFF) / 255.0;
    const double hi = std::max({r, g, b});
    const double lo = std::min({r, g, b});
    Hsl out;
    out.l = (hi + lo) / 2;
    const double d = hi - lo;
    if (d <= 0)
        return out;
    out.s = out.l > 0.5 ? d / (2 - hi - lo) : d / (hi + lo);
    double h = 0;
    if (hi == r)
        h = (g - b) / d + (g < b ? 6 : 0);
    else if (hi == g)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    out.h = h / 6;
    return out;
}

double HueChannel(double p, double q, double t) {
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

TColor FromHsl(const Hsl& c, TColor topByteFrom) {
    double r = c.l;
    double g = c.l;
    double b = c.l;
    if (c.s > 0) {
        const double q = c.l < 0.5 ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s;
        const double p = 2 * c.l - q;
        r = HueChannel(p, q, c.h + 1.0 / 3);
        g = HueChannel(p, q, c.h);
        b = HueChannel(p, q, c.h - 1.0 / 3);
    }
    const auto byte = [](double v) { return std::clamp(Rnd(v * 255), 0, 255); };
    return static_cast<TColor>((static_cast<std::uint32_t>(topByteFrom) & 0xFF000000u) |
                               static_cast<std::uint32_t>(RGBColor(byte(r), byte(g), byte(b))));
}

// a's lightness with the tint's hue and (at most 0.3 of) its saturation.
TColor Mix(TColor a, TColor tint) {
    const Hsl base = ToHsl(a);
    const Hsl hue = ToHsl(tint);
    return FromHsl({hue.h, std::min(hue.s, 0.3), base.l}, a);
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
    scrollBarHeight = Rnd(17 * x) | 1;
    scrollArrowWidth = Rnd(23 * x) | 1;
}

void TQuickMenuProp::SetTint(TColor tint) {
    SetColors(Mix(background, tint), Mix(text, tint));
}

void TQuickMenuProp::SetColors(TColor newBackground, TColor newText) {
    background = newBackground;
    text = newText;
    DeriveColors();
}

void TQuickMenuProp::DeriveColors() {
    border = ColorBrighten(background, -168);
    hotBackground = text;
    hotText = ColorBrighten(text, 136);
    disabledText = ColorBlend(text, background, 110);
    separator = ColorBlend(text, background, 110);
    headerBackground = separator;
    headerText = ColorBrighten(headerBackground, 68);
}

} // namespace varnel
