#pragma once

#include "framework/Color.h"
#include "graphics/QuickFont.h"

namespace varnel {

// The fonts, metrics and colour scheme of every popup menu of the process. Each menu window
// takes a copy when it opens, so a change reaches the next menu that opens.
class TQuickMenuProp {
public:
    static constexpr TColor kDefaultBackground = 13091513; // RGB 185, 194, 199
    static constexpr TColor kDefaultText = 7695454;        // RGB 94, 108, 117

    // Set up for the main display's scale.
    TQuickMenuProp();
    // Set up for a given display scale (pixels per inch / 96).
    explicit TQuickMenuProp(double scale);

    // The process's properties.
    static TQuickMenuProp& Shared();

    // Recomputes fonts and metrics for a display scale; the colours stay.
    void SetScale(double scale);
    double Scale() const { return scale_; }

    // Gives background and text the hue of `tint` (its saturation capped at 0.3) while each
    // keeps its lightness, then derives the other colours again.
    void SetTint(TColor tint);
    void SetColors(TColor background, TColor text);

    // Fonts.
    TQuickFont itemFont;
    TQuickFont defaultFont; // the default item, bold
    TQuickFont headerFont;
    TQuickFont shortcutFont;
    TQuickFont checkFont; // glyphs of the gutter
    TQuickFont arrowFont; // submenu arrows

    // Metrics in pixels.
    int itemHeight = 0;
    int headerHeight = 0;
    int margin = 0;
    int borderWidth = 0;
    int emptyGutter = 0; // without any glyph to show
    int emptyArrowColumn = 0;
    int glyphGutter = 0; // with check marks (or arrows) to show
    int glyphArrowColumn = 0;
    int separatorThickness = 0;
    int separatorSpacing = 0; // above and below the bar
    int shortcutGap = 0;
    int scrollBarHeight = 0;
    int scrollArrowWidth = 0;

    // Colour scheme, stored colours.
    TColor background = kDefaultBackground;
    TColor text = kDefaultText;
    TColor border = 0;
    TColor hotBackground = 0;
    TColor hotText = 0;
    TColor disabledText = 0;
    TColor separator = 0;
    TColor headerBackground = 0;
    TColor headerText = 0;
    TColor plainText = clBlack;
    int opacity = 255;

private:
    void DeriveColors();

    double scale_ = 1.0;
};

} // namespace varnel
