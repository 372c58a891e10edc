/*
 * Paints a plate, an outline or a shaded split line in Color, with corner radii, frame widths and
 * shadow depth scaled by the display's line width. The style picks one branch of Paint and also
 * decides the transparent flag, which has to agree with how much of the rectangle that branch
 * fills.
 */
#include "controls/VectorBevel.h"

#include "controls/VectorTarget.h"
#include "framework/ColorMath.h"

namespace varnel {

namespace {

// The shadow beside a split line: as deep as a few line widths, fading away from the line.
void ShadowSplit(TDIB& target, const Rect& r, TColor c, int lw, bool lineAtBottom) {
    const std::uint32_t line = ColorToPixel(Shift(c, -48));
    const int depth = 4 * lw;
    const int lineY = lineAtBottom ? r.bottom - 1 : r.top;
    target.FillRect({r.left, lineY, r.right, lineY + 1}, line);
    // The strength falls evenly with the distance from the line; dividing by depth + 1 keeps the
    // last row visible. At lw = 1 the four rows get 76, 57, 38 and 19.
    for (int i = 1; i <= depth; ++i) {
        const int y = lineAtBottom ? lineY - i : lineY + i;
        target.FillRect({r.left, y, r.right, y + 1}, line, 96 * (depth + 1 - i) / (depth + 1));
    }
}

} // namespace

TVectorBevel::TVectorBevel(TComponent* owner) : TQuickGraphicControl(owner) {
    // These flags must suit the initial VB_OpaqueSingle, because SetStyle returns early for the
    // style already set and would not correct them.
    SetQuickFlags((QuickFlags() | qf::NoFlicker | qf::Transparent) & ~qf::Solid);
}

void TVectorBevel::SetStyle(TVectorBevelStyle v) {
    if (v == style_)
        return;
    style_ = v;
    // Every style but VB_Plain leaves some pixels of the rectangle to what lies behind, if only at
    // the corners, so a new style that fills it completely has to be added to this test.
    SetTransparent(style_ != TVectorBevelStyle::VB_Plain);
    Invalidate();
}

void TVectorBevel::Paint() {
    TDIB& target = *Canvas().Target();
    const Rect r = ClientRect();
    const TColor c = Color();
    const std::uint32_t pixel = ColorToPixel(c);
    const int lw = DispMetrics().lw;
    using S = TVectorBevelStyle;
    switch (style_) {
    case S::VB_Single:
        break;
    case S::VB_OpaqueSingle:
        target.RectOutline(r, pixel, 256, lw);
        break;
    case S::VB_Plain:
        target.FillRect(r, pixel);
        break;
    case S::VB_ShadowSplit_Up:
        ShadowSplit(target, r, c, lw, true);
        break;
    case S::VB_ShadowSplit_Down:
        ShadowSplit(target, r, c, lw, false);
        break;
    case S::VB_PlainRounded:
        target.FillRoundedRect(r, 4 * lw, pixel, 256);
        break;
    case S::VB_OpaqueDouble:
        target.RectOutline(r, pixel, 256, 2 * lw);
        break;
    case S::VB_OpaqueDoubleRounded:
        target.RoundedFrame(r, 5 * lw, 3 * lw, pixel, 256);
        break;
    case S::VB_OpaqueSingleRounded:
        target.RoundedFrame(r, 3 * lw, lw, pixel, 256);
        break;
    case S::VB_PlainRoundedTop:
        target.FillRoundedRect(r, 4 * lw, pixel, 256, {true, true, false, false});
        break;
    case S::VB_PlainRoundedBottom:
        target.FillRoundedRect(r, 4 * lw, pixel, 256, {false, false, true, true});
        break;
    case S::VB_PlainRoundedGradient: {
        TVectorContext& vc = SyncedVectorContext(target);
        target.GradientColours(static_cast<std::uint32_t>(c) | 0xFF000000u,
                               static_cast<std::uint32_t>(Shift(c, -16)) | 0xFF000000u);
        vc.NoLine();
        vc.SetGradientTarget(TVectorContext::GradientTarget::Fill);
        // The gradient spans exactly the plate's height, so the full change from Color to its
        // darker shade shows whatever the size.
        vc.LinearGradient(0, r.top, 0, r.bottom);
        vc.RoundedRect(r.left, r.top, r.right, r.bottom, 4.0 * lw);
        break;
    }
    }
}

} // namespace varnel
