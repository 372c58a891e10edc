#pragma once

namespace varnel {

// Post-processing of the glyph coverage. Greyscale is what Default gives here (glyphs are
// never sub-pixel rendered). The shadows are a black copy one pixel down and right; Glow puts
// a soft halo of the text's own colour behind it, OutGlow a black one.
enum class TQuickFontFilter : int {
    None = 0, // aliased: every glyph pixel fully on or off
    Default = 1,
    Sharper = 2,
    Smoother = 3,
    Greyscale = 4,
    Blur = 5,
    LightShadow = 6,
    StrongShadow = 7,
    Glow = 8,
    OutGlow = 9,
};

enum class TQuickFontHinting : int { None = 0, Default = 1, Light = 2, Internal = 3, LCD = 4 };

// The settings that decide how glyphs look; fonts with equal settings share their glyphs.
struct TFontSettings {
    float height = 16;      // em size in pixels
    float aspect = 1;       // horizontal stretch
    float weight = 0;       // emboldening; about a sixth of the height per unit
    float weightAspect = 0; // extra horizontal share of the emboldening
    float italic = 0;       // slant: the shear is tan(italic) / 2 pi
    float sharpness = 1;    // contrast of the edge coverage
    TQuickFontFilter filter = TQuickFontFilter::Default;
    TQuickFontHinting hinting = TQuickFontHinting::Default;

    friend bool operator==(const TFontSettings&, const TFontSettings&) = default;
};

} // namespace varnel
