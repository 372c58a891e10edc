#pragma once

#include "controls/ControlTypes.h"
#include "framework/Color.h"
#include "graphics/Rect.h"
#include "support/DisplayMetrics.h"

#include <array>

namespace varnel {

class TDIB;
class TVectorContext;

// The frame library: the frames of the buttons and of the digit wheel's box.

// What a frame is drawn from.
struct TBtnFrameLook {
    TBtnFrameStyle style = TBtnFrameStyle::FS_SoberPlain;
    // Top-left, top-right, bottom-right, bottom-left.
    std::array<TBtnCornerStyle, 4> corners{};
    TQuickBorderStyleEx border;
    TColor color = clBtnFace;
    // 0 up .. 1 fully down (or lit).
    double level = 0;
};

// The radii of a corner of a w x h frame. A negative horizontal radius makes the corner concave:
// an elliptic bite whose deepest point lies |rx| in from the side, half-way down a frame whose
// vertical radius is half its height.
struct TCornerRadii {
    double rx = 0;
    double ry = 0;
};
TCornerRadii CornerRadii(TBtnCornerStyle style, double w, double h, double scale);

// The fill of FS_SoberPlain: Color darkened by the level, the more the lighter Color is.
TColor SoberFillColor(TColor color, double level);

// Adds the outline of a frame in r with the given corners to the context's path.
void AddFramePath(TVectorContext& vc, const TRectD& r,
                  const std::array<TBtnCornerStyle, 4>& corners, double scale);

// Draws the frame in r on target and returns its inner rectangle, where the content goes.
// FS_Bitmap and FS_VectorTransparent draw nothing and give r.
Rect PaintBtnFrame(TDIB& target, const Rect& r, const TBtnFrameLook& look,
                   const support::TDispMetrics& metrics);

} // namespace varnel
