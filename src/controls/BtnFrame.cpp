/*
 * Draws a button's frame in one of several styles and returns the rectangle left inside it for the
 * content. The outline is built corner by corner: CornerRadii sizes a corner, CornerPoints turns
 * it into points, and AddFramePath joins the four into one closed polygon. FillPath and StrokePath
 * each start a new path on the target's shared vector context, so they set their own fill and line
 * state every time. The plain style bypasses paths and uses the bitmap's own fill and bevel.
 */
#include "controls/BtnFrame.h"

#include "controls/VectorTarget.h"
#include "framework/ColorMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace varnel {

namespace {

struct TPointD {
    double x = 0;
    double y = 0;
};

// Segments of a quarter ellipse: smooth at the sizes buttons have.
constexpr int kArcSteps = 12;

// The corner's points from the end on the left or right side to the end on the top or bottom.
// (sx, sy) point from the corner into the frame.
std::vector<TPointD> CornerPoints(TPointD p, double sx, double sy, TBtnCornerStyle style,
                                  const TCornerRadii& radii) {
    // A negative rx marks a concave corner; its size is the absolute value.
    const double rx = std::fabs(radii.rx);
    const double ry = radii.ry;
    // A corner without extent is just the corner point, which also covers frames too small for a
    // radius.
    if (style == TBtnCornerStyle::BC_Square || rx <= 0 || ry <= 0)
        return {p};
    if (style == TBtnCornerStyle::BC_SharpSkew_V)
        return {{p.x, p.y + sy * ry}, {p.x + sx * rx, p.y}};
    std::vector<TPointD> points;
    for (int i = 0; i <= kArcSteps; ++i) {
        // Runs from 0 to a quarter turn inclusive, so an arc has kArcSteps + 1 points and both of
        // its ends are exact.
        const double t = std::numbers::pi / 2 * i / kArcSteps;
        // At t = 0 the point lies rx inside the frame at height ry, and at the quarter turn it is
        // the corner itself.
        if (radii.rx < 0) // concave: the bite's ellipse is centred on the side
            points.push_back({p.x + sx * rx * std::cos(t), p.y + sy * ry - sy * ry * std::sin(t)});
        else
            points.push_back(
                {p.x + sx * rx - sx * rx * std::cos(t), p.y + sy * ry - sy * ry * std::sin(t)});
    }
    return points;
}

void FillPath(TDIB& target, const TRectD& r, const std::array<TBtnCornerStyle, 4>& corners,
              double scale, TColor fill) {
    TVectorContext& vc = SyncedVectorContext(target);
    vc.NoLine();
    vc.FillColor(ColorToPixel(fill));
    vc.ResetPath();
    AddFramePath(vc, r, corners, scale);
    vc.DrawPath(TVectorContext::DrawPathMode::FillOnly);
}

void StrokePath(TDIB& target, const TRectD& r, const std::array<TBtnCornerStyle, 4>& corners,
                double scale, TColor line, double width) {
    TVectorContext& vc = SyncedVectorContext(target);
    vc.NoFill();
    const std::uint32_t pixel = ColorToPixel(line);
    vc.LineColor(static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                 static_cast<std::uint8_t>(pixel));
    vc.LineWidth(width);
    vc.ResetPath();
    // A stroke lies half on each side of its path. Moving the path in by half the width keeps it
    // all inside r: a 2-pixel line runs along 1 and covers 0 to 2.
    const double h = width / 2;
    AddFramePath(vc, {r.left + h, r.top + h, r.right - h, r.bottom - h}, corners, scale);
    vc.DrawPath(TVectorContext::DrawPathMode::StrokeOnly);
}

TRectD ToRectD(const Rect& r) {
    return {double(r.left), double(r.top), double(r.right), double(r.bottom)};
}

Rect Inset(const Rect& r, int d) {
    return {r.left + d, r.top + d, r.right - d, r.bottom - d};
}

} // namespace

// Returns radii that fit the frame. The concave style reports a negative rx, and its ry of h / 2
// makes the upper and lower bites meet at mid-height: a 60 x 24 frame gives rx = -8 and ry = 12.
TCornerRadii CornerRadii(TBtnCornerStyle style, double w, double h, double scale) {
    const double medium = 3.5 * scale;
    TCornerRadii radii;
    switch (style) {
    case TBtnCornerStyle::BC_Square:
        return radii;
    case TBtnCornerStyle::BC_Rounded_Medium:
        radii = {medium, medium};
        break;
    case TBtnCornerStyle::BC_Drop_In_H:
        return {-std::min(w / 2, 2.0 / 3.0 * (h / 2)), h / 2};
    case TBtnCornerStyle::BC_SharpSkew_V:
        radii = {medium, 2 * medium};
        break;
    }
    // Half the side is the limit, so two corners on one side cannot overlap: at scale 1 a skewed
    // corner asks for ry = 7, but a frame 10 high gives it 5.
    return {std::min(radii.rx, w / 2), std::min(radii.ry, h / 2)};
}

// The shift grows with both the highlight level and the colour's brightness, so dark colours move
// less. Mid grey (128) at level 1 has f = 1.925 and shifts by -10; at level 0 the colour is
// unchanged.
TColor SoberFillColor(TColor color, double level) {
    const double luma =
        0.299 * (color & 0xFF) + 0.587 * ((color >> 8) & 0xFF) + 0.114 * ((color >> 16) & 0xFF);
    const double f = 3.85 * luma / 256;
    return Shift(color, -static_cast<int>(std::nearbyint(5 * level * f)));
}

// Only adds to the path: the caller resets it before and draws it after.
void AddFramePath(TVectorContext& vc, const TRectD& r,
                  const std::array<TBtnCornerStyle, 4>& corners, double scale) {
    const double w = r.Width();
    const double h = r.Height();
    const TPointD at[4] = {
        {r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    // Signs that point from each corner into the frame, in the same clockwise order from the top
    // left as the corner points and styles.
    const double sx[4] = {1, -1, -1, 1};
    const double sy[4] = {1, 1, -1, -1};
    bool first = true;
    for (int i = 0; i < 4; ++i) {
        std::vector<TPointD> points =
            CornerPoints(at[i], sx[i], sy[i], corners[i], CornerRadii(corners[i], w, h, scale));
        // Clockwise on screen: the top-right and bottom-left corners are met from their top or
        // bottom end.
        if (i == 1 || i == 3)
            std::reverse(points.begin(), points.end());
        for (const TPointD& p : points) {
            // Only the very first point starts the figure. The line from one corner's last point
            // to the next corner's first is the straight side between them.
            if (first)
                vc.MoveTo(p.x, p.y);
            else
                vc.LineTo(p.x, p.y);
            first = false;
        }
    }
    vc.ClosePolygon();
}

Rect PaintBtnFrame(TDIB& target, const Rect& r, const TBtnFrameLook& look,
                   const support::TDispMetrics& metrics) {
    if (r.Empty())
        return r;
    const int lw = metrics.lw;
    const bool bordered = look.border.Bits() != 0;
    using S = TBtnFrameStyle;
    switch (look.style) {
    // These styles draw nothing here, so the content gets the whole rectangle.
    case S::FS_Bitmap:
    case S::FS_VectorTransparent:
        return r;
    // The fill follows the level gradually, but the bevel turns over at once at 0.5.
    case S::FS_Plain: {
        // The bitmap-era look: a face with a one-pixel bevel that turns over when down.
        const bool down = look.level >= 0.5;
        target.FillRect(r, ColorToPixel(SoberFillColor(look.color, look.level)));
        const std::uint32_t light = ColorToPixel(Shift(look.color, 48));
        const std::uint32_t dark = ColorToPixel(Shift(look.color, -64));
        target.Bevel(r, down ? dark : light, down ? light : dark, 256);
        return Inset(r, 1);
    }
    case S::FS_SoberPlain:
    case S::FS_Pad2Color: {
        const TColor fill = SoberFillColor(look.color, look.level);
        FillPath(target, ToRectD(r), look.corners, metrics.scale, fill);
        if (look.style == S::FS_Pad2Color) {
            // A second, darker pad over the lower half.
            const Rect lower{r.left, r.top + r.Height() / 2, r.right, r.bottom};
            // The lower pad is the full outline drawn through a clip, so its bottom corners match
            // the first fill. The saved clip is put back even when the intersection is empty.
            const Rect saved = target.GetClipRect();
            if (target.IntersectClip(lower))
                FillPath(target, ToRectD(r), look.corners, metrics.scale, Shift(fill, -12));
            target.SetClipRect(saved);
        }
        if (!bordered)
            return r;
        // The line takes lw pixels inside r, the same amount the returned rectangle gives up.
        StrokePath(target, ToRectD(r), look.corners, metrics.scale, Shift(fill, -48), lw);
        return Inset(r, lw);
    }
    case S::FS_DigiWheel: {
        // A box whose edge brightens with the highlight.
        const TColor edge = Blend(Shift(look.color, 40), Shift(look.color, -40),
                                  static_cast<int>(std::nearbyint(look.level * 256)));
        // The edge is what remains visible of a full fill after the inner fill covers all but a
        // rim lw wide.
        FillPath(target, ToRectD(r), look.corners, metrics.scale, edge);
        const Rect inner = Inset(r, lw);
        FillPath(target, ToRectD(inner), look.corners, metrics.scale, look.color);
        return inner;
    }
    }
    return r;
}

} // namespace varnel
