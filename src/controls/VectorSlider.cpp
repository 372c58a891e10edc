/*
 * Draws and operates a slider whose geometry UpdateLayout works out once into layout_, from which
 * painting, hit testing and invalidation read it. The layout is in a vertical slider's terms: x
 * runs across, y runs along, and the minimum lies at the larger y. A horizontal slider is the same
 * picture turned, so Paint rotates the vector context, while FillAxisRect and HandleClientRect
 * convert their rectangles themselves. A setter that affects the geometry must go through Changed;
 * a mere repaint does for the others. Each gradient fill follows one sequence: colours set on the
 * target, path built, then filled.
 */
#include "controls/VectorSlider.h"

#include "controls/MouseRelocation.h"
#include "framework/ColorMath.h"
#include "framework/WinControl.h"
#include "graphics/DIB.h"
#include "graphics/VectorContext.h"
#include "platform/Paint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace varnel {

namespace {

using WO = TWheelOption;
using VO = TVectorWheelOption;
using Path = TVectorContext;

// Returns an int, so dividing the result by 2, as PaintHandle does for the pointer, drops the
// remainder.
int Rnd(double x) {
    return static_cast<int>(std::nearbyint(x));
}

// Sets full alpha and leaves the three colour bytes in the order they have in TColor.
std::uint32_t OpaqueStored(TColor c) {
    return (static_cast<std::uint32_t>(c) & 0xFFFFFFu) | 0xFF000000u;
}

// The handle styles shaped like a knob: as wide as they are long.
bool KnobLikeHandle(TVectorSliderHandleStyle s) {
    using H = TVectorSliderHandleStyle;
    // These styles take their width from the handle size alone; the aspect has no effect on them.
    return s == H::VSH_None || s == H::VSH_SoftBumpKnob || s == H::VSH_ChromeKnob ||
           s == H::VSH_ChromeKnob2 || s == H::VSH_SimpleEqKnob || s == H::VSH_PointUp;
}

// Keeps the even part of v and takes the lowest bit from `bit`.
int WithLowBit(int v, int bit) {
    // WithLowBit(14, 1) is 15 and WithLowBit(15, 0) is 14: the value changes by at most one and
    // takes the parity of `bit`.
    return (v & ~1) | (bit & 1);
}

// A rounded rectangle whose corners are quadratic curves with the rectangle's corner as
// control point, running a along the vertical sides and b along the horizontal ones.
void RoundedPath(TVectorContext& vc, double x1, double y1, double x2, double y2, double a,
                 double b) {
    // A radius is cut to half the side, so opposite corners meet but do not cross, and a negative
    // one becomes a square corner. The rectangle must not be inverted, since std::clamp needs its
    // lower limit no greater than its upper one.
    a = std::clamp(a, 0.0, (y2 - y1) / 2);
    b = std::clamp(b, 0.0, (x2 - x1) / 2);
    vc.ResetPath();
    vc.MoveTo(x1, y1 + a);
    vc.QuadricCurveTo(x1, y1, x1 + b, y1);
    vc.LineTo(x2 - b, y1);
    vc.QuadricCurveTo(x2, y1, x2, y1 + a);
    vc.LineTo(x2, y2 - a);
    vc.QuadricCurveTo(x2, y2, x2 - b, y2);
    vc.LineTo(x1 + b, y2);
    vc.QuadricCurveTo(x1, y2, x1, y2 - a);
    vc.ClosePolygon();
}

// A bar across x1..x2 from y1 to y2 whose ends bulge by `bulge` (quadratic curves through a
// control point on the centre line twice as far out).
void BarPath(TVectorContext& vc, double x1, double y1, double x2, double y2, double bulge) {
    // The bulges lie outside y1..y2: a bar from 10 to 50 with a bulge of 1 reaches from 9 to 51 at
    // its middle.
    const double mid = (x1 + x2) / 2;
    vc.ResetPath();
    vc.MoveTo(x1, y1);
    vc.QuadricCurveTo(mid, y1 - 2 * bulge, x2, y1);
    vc.LineTo(x2, y2);
    vc.QuadricCurveTo(mid, y2 + 2 * bulge, x1, y2);
    vc.ClosePolygon();
}

// Fills the current path with the gradient colours last set on the target, so both must be ready
// before the call. The colours run from y1 to y2, and y1 may be the larger one: the bottom caps
// use that to start their gradient at the lower end.
void FillVertical(TDIB& target, double y1, double y2) {
    TVectorContext& vc = target.VectorContext();
    vc.SetGradientTarget(TVectorContext::GradientTarget::Fill);
    vc.LinearGradient(0, y1, 0, y2);
    vc.NoLine();
    vc.DrawPath(Path::DrawPathMode::FillOnly);
}

// An end cap of the classic handles: the rounded end of E down (or up) to the band edge t.
struct CapShape {
    double x1, y1, x2, y2; // E
    double t;              // the band edge it runs to
    // ca and cb are the corner's reach along the side and along the end; pinch draws in both ends
    // of the edge at t, and o moves the control points of the flanks inwards.
    double ca, cb, pinch, o;
};

// Starts on the left side below the corner, goes round the end and comes down both flanks to the
// pinched edge at t. The caller sets the colours and draws the path.
void TopCapPath(TVectorContext& vc, const CapShape& c) {
    vc.ResetPath();
    vc.MoveTo(c.x1, c.y1 + c.ca);
    vc.QuadricCurveTo(c.x1, c.y1, c.x1 + c.cb, c.y1);
    vc.LineTo(c.x2 - c.cb, c.y1);
    vc.QuadricCurveTo(c.x2, c.y1, c.x2, c.y1 + c.ca);
    vc.QuadricCurveTo(c.x2 - c.o, c.t, c.x2 - c.pinch, c.t);
    vc.LineTo(c.x1 + c.pinch, c.t);
    vc.QuadricCurveTo(c.x1 + c.o, c.t, c.x1, c.y1 + c.ca);
    vc.ClosePolygon();
}

// The mirror image of TopCapPath, built from y2 upwards; y1 of the shape is not read.
void BottomCapPath(TVectorContext& vc, const CapShape& c) {
    vc.ResetPath();
    vc.MoveTo(c.x1, c.y2 - c.ca);
    vc.QuadricCurveTo(c.x1, c.y2, c.x1 + c.cb, c.y2);
    vc.LineTo(c.x2 - c.cb, c.y2);
    vc.QuadricCurveTo(c.x2, c.y2, c.x2, c.y2 - c.ca);
    vc.QuadricCurveTo(c.x2 - c.o, c.t, c.x2 - c.pinch, c.t);
    vc.LineTo(c.x1 + c.pinch, c.t);
    vc.QuadricCurveTo(c.x1 + c.o, c.t, c.x1, c.y2 - c.ca);
    vc.ClosePolygon();
}

} // namespace

TVectorSlider::TVectorSlider(TComponent* owner) : TBaseVectorWheel(owner) {
    SetQuickFlags(QuickFlags() | qf::NoFlicker | qf::BitmapOnly | qf::Transparent);
    SetVectorOptions({VO::vwSnapRuler, VO::vwSnapHandle, VO::vwFillRail});
    SetFXWhen(TFXWhen::FX_OnDemand);
    // Gives layout_ its first contents, so that the geometry can be queried before a property has
    // been set.
    UpdateLayout();
}

void TVectorSlider::Changed() {
    UpdateLayout();
    Invalidate();
}

void TVectorSlider::SetFillColor(TColor v) {
    fillColor_ = v;
    Invalidate();
}
void TVectorSlider::SetFillPressedColor(TColor v) {
    fillPressedColor_ = v;
    Invalidate();
}
void TVectorSlider::SetHandleColor(TColor v) {
    handleColor_ = v;
    Invalidate();
}
void TVectorSlider::SetHandlePressedColor(TColor v) {
    handlePressedColor_ = v;
    Invalidate();
}
void TVectorSlider::SetRailSize(std::int32_t v) {
    railSize_ = v;
    Changed();
}
void TVectorSlider::SetRailPressedSize(std::int32_t v) {
    // Nothing in layout_ depends on the pressed size, so a repaint is enough.
    railPressedSize_ = v;
    Invalidate();
}
void TVectorSlider::SetHandleSize(std::int32_t v) {
    // The handle's length takes the parity of tw so that it can sit evenly around a mark of that
    // thickness: 24 becomes 25 when tw is 1 and stays 24 when tw is 2.
    handleSize_ = WithLowBit(v, DispMetrics().tw);
    Changed();
}
void TVectorSlider::SetRailOutline(float v) {
    railOutline_ = v;
    Invalidate();
}
void TVectorSlider::SetHandleSizeAspect(float v) {
    handleSizeAspect_ = v;
    Changed();
}
void TVectorSlider::SetHandlePinch(float v) {
    handlePinch_ = v;
    Invalidate();
}
void TVectorSlider::SetHandleBorder(float v) {
    handleBorder_ = v;
    Invalidate();
}
void TVectorSlider::SetHandleCornerSize(float v) {
    handleCornerSize_ = v;
    Invalidate();
}
void TVectorSlider::SetHandleMiddle(float v) {
    handleMiddle_ = v;
    Invalidate();
}
void TVectorSlider::SetHandleCornerAspect(float v) {
    handleCornerAspect_ = v;
    Invalidate();
}
void TVectorSlider::SetRulerPan(float v) {
    // UpdateLayout treats a magnitude of 1 as a full pan, in which one side of the ruler gives up
    // half the width.
    rulerPan_ = std::clamp(v, -1.0f, 1.0f);
    Changed();
}
void TVectorSlider::SetShadowSize(float v) {
    shadowSize_ = v;
    Changed();
}
void TVectorSlider::SetPauseStepStyle(TVectorSliderPauseStyle v) {
    pauseStepStyle_ = v;
    Changed();
}
void TVectorSlider::SetRulerStyle(TVectorSliderRulerStyle v) {
    rulerStyle_ = v;
    Invalidate();
}
void TVectorSlider::SetRailStyle(TVectorSliderRailStyle v) {
    railStyle_ = v;
    Changed();
}
void TVectorSlider::SetHandleStyle(TVectorSliderHandleStyle v) {
    handleStyle_ = v;
    Changed();
}
void TVectorSlider::SetPointerStyle(TVectorSliderPointerStyle v) {
    pointerStyle_ = v;
    Invalidate();
}

void TVectorSlider::SetOrientation(TTrackBarOrientation v) {
    // The base has to take the new orientation first, because UpdateLayout reads Vertical() and
    // the sizes that follow from it.
    TBaseVectorWheel::SetOrientation(v);
    UpdateLayout();
}

void TVectorSlider::UpdateLayout() {
    const support::TDispMetrics& dm = DispMetrics();
    const int across = Across();
    const int along = Along();
    Layout l;
    // The width takes the parity of the control's width, so that the handle can be centred on
    // whole pixels.
    const int handleAcross = KnobLikeHandle(handleStyle_)
                                 ? handleSize_
                                 : WithLowBit(Rnd(handleSize_ * handleSizeAspect_), across);
    l.handleWidth = handleAcross;
    // The handle's reach on both sides of its position. A size of 25 with tw 1 gives -12 and 13, a
    // size of 24 with tw 2 gives -12 and 12.
    l.handleBefore = -((handleSize_ - (dm.tw % 2)) / 2);
    l.handleAfter = l.handleBefore + handleSize_;
    l.handleHalfWidth = handleAcross * 0.5;
    // The shadow grows with the longer side of the handle.
    l.shadow = Rnd(std::max(handleSize_, handleAcross) * shadowSize_);
    l.railLeft = (across - railSize_) * 0.5;
    l.railRight = l.railLeft + railSize_;
    if (railStyle_ == TVectorSliderRailStyle::VSR_Carved) {
        l.carve = Rnd(0.15 * across);
        if (l.carve < 1)
            l.carve = 0;
    }
    // The travel is the range in which the handle stays inside the control. With 100 pixels along,
    // a handle of 25 and no carving it starts at 12 and ends at 88, the end being exclusive.
    l.travelStart = -l.handleBefore + l.carve;
    l.travelEnd = along - l.handleAfter - l.carve + 1;
    l.rulerLeft = 0;
    l.rulerRight = across;
    if (rulerPan_ != 0) {
        // The rail moves sideways and takes that much of the ruler on its side.
        const double t = railStyle_ == TVectorSliderRailStyle::VSR_Carved ? dm.Scaled(3) : 0;
        // The free space beside the rail, halved. With 40 across, a rail of 6, lw 1 and no outline
        // or carving it is 14, so a pan of 0.5 shifts the rail by 7.
        const double room = (across - railSize_ - 2 * railOutline_ - 6 * dm.lw - 2 * t) / 2;
        double shift =
            (rulerPan_ > 0 ? 1 : -1) * std::min(std::abs(rulerPan_), 1.0f) * std::max(room, 0.0);
        // Keeps the handle, which follows the rail, inside the control's width.
        const double limit = std::max(across / 2.0 - l.handleHalfWidth, 0.0);
        shift = std::clamp(shift, -limit, limit);
        // With vwAltRulerPan the rail stays in the middle and just the ruler's share changes.
        if (!HasVectorOption(VO::vwAltRulerPan)) {
            l.railLeft += shift;
            l.railRight += shift;
        }
        // A shift to the right takes room from the right part of the ruler. In the example above
        // the ruler ends at 33 instead of 40, and at a full pan it would end at 20.
        if (shift > 0)
            l.rulerRight -= std::abs(rulerPan_) >= 1 ? across / 2.0 : shift;
        else
            l.rulerLeft += std::abs(rulerPan_) >= 1 ? across / 2.0 : -shift;
    }
    // Position 0 is the last row of the travel and the length is negative, so that a rising value
    // moves up. In the example the origin is 87 and the length -75, which takes position 1 to row
    // 12.
    l.travelOrigin = l.travelEnd - 1;
    l.travelLength = -(l.travelEnd - 1 - l.travelStart);
    // The outside: the handle's shadow below, the pause marks beside.
    Rect outside = ClientRect();
    if (Vertical())
        outside.bottom += l.shadow;
    else
        outside.left -= l.shadow; // along the mirrored axis
    if (!Pauses().empty() && pauseStepStyle_ != TVectorSliderPauseStyle::VSPS_None &&
        pauseStepStyle_ != TVectorSliderPauseStyle::VSPS_InRuler) {
        // Unscaled pixels, indexed by the numeric value of the pause style; a style added to the
        // enum needs its entry here.
        static constexpr int kGrow[] = {0, 0, 3, 1, 2, 3};
        const int grow = dm.Scaled(kGrow[static_cast<int>(pauseStepStyle_)]);
        if (Vertical()) {
            outside.left -= grow;
            outside.right += grow;
        } else {
            outside.top -= grow;
            outside.bottom += grow;
        }
    }
    l.outside = outside;
    // The repaint is requested on both sides of the assignment: first for the area of the old
    // outside rectangle, then for the new one. Without the first call, a shrinking shadow or pause
    // margin would leave its old pixels behind. A change that keeps the outside rectangle is not
    // repainted here; Changed does that.
    const bool moved = outside != layout_.outside;
    if (moved)
        Invalidate();
    layout_ = l;
    if (moved)
        Invalidate();
}

Rect TVectorSlider::GetRect_Outside() const {
    // Until a layout with a non-empty outside exists, the client rectangle stands in.
    return layout_.outside.Empty() ? ClientRect() : layout_.outside;
}

TRectD TVectorSlider::HandleRectAt(double position) const {
    const Layout& l = layout_;
    // In layout terms, with 0 as the minimum and 1 as the maximum. Rounding y puts the handle's
    // ends on whole pixels, because handleBefore and handleAfter are whole numbers.
    double y = l.travelOrigin + position * l.travelLength;
    if (HasVectorOption(VO::vwSnapHandle))
        y = std::nearbyint(y);
    // Taken from the rail and not from the control's middle, so that the handle follows the ruler
    // pan.
    const double x = (l.railLeft + l.railRight) * 0.5;
    return {x - l.handleHalfWidth, y + l.handleBefore, x + l.handleHalfWidth, y + l.handleAfter};
}

Rect TVectorSlider::HandleClientRect(double position) const {
    const TRectD h = HandleRectAt(position);
    // Rounded outwards so that partly covered pixels are included, with the shadow added at the
    // far end of the travel.
    const Rect along{static_cast<int>(std::floor(h.left)), static_cast<int>(std::floor(h.top)),
                     static_cast<int>(std::ceil(h.right)),
                     static_cast<int>(std::ceil(h.bottom)) + layout_.shadow};
    if (Vertical())
        return along;
    // y becomes Width() - y. In a control 100 wide a handle at 75..100 along, the minimum, lands
    // at x 0..25, and its shadow extends to the left.
    return {Width() - along.bottom, along.left, Width() - along.top, along.right};
}

int TVectorSlider::ValueAtPoint(int x, int y, std::int32_t& v) {
    const Layout& l = layout_;
    // The inverse of HandleRectAt. With origin 87 and length -75, a point at 57 along gives 0.4,
    // which is 4 in a range of 0 to 10. Points beyond the travel are held at its ends, and a
    // travel of length 0 yields the minimum.
    const double p = l.travelLength != 0
                         ? std::clamp((AlongOf(x, y) - l.travelOrigin) / l.travelLength, 0.0, 1.0)
                         : 0.0;
    // Max() is widened before the subtraction, so the difference cannot overflow 32 bits.
    v = static_cast<std::int32_t>(Min() + Rnd(p * (static_cast<double>(Max()) - Min())));
    return vap::Found | vap::KeepDrag;
}

std::int32_t TVectorSlider::IncZoneAt(int coord) {
    const std::int32_t wheel = TBaseVectorWheel::IncZoneAt(coord);
    if (!HasOption(WO::wwSliderIncMode))
        return wheel;
    // The coordinate arrives along x for a horizontal slider: mirror it.
    const int at = Vertical() ? coord : Width() - coord - 1;
    const TRectD h = HandleRectAt(TargetPosition());
    // The handle and a fifth of its length on each side do not step; there the base's answer
    // holds.
    double from = h.top - 0.2 * (h.bottom - h.top);
    double to = h.bottom + 0.2 * (h.bottom - h.top);
    if (DragState() != 0) {
        // A held button steps towards the mouse and stops there.
        std::int32_t under = 0;
        // ValueAtPoint takes client coordinates, hence coord and not the mirrored `at`.
        ValueAtPoint(Vertical() ? 0 : coord, Vertical() ? coord : 0, under);
        SetDragStartValue(under);
        const double y =
            std::nearbyint(layout_.travelOrigin + TargetPosition() * layout_.travelLength);
        // While held, the dead zone shrinks to the single row of the target position, so stepping
        // goes on until the handle is right under the mouse.
        from = y;
        to = y + 1;
    }
    // Above the handle the result is positive. It is 1 within the travel and grows beyond it: 10
    // pixels past travelStart gives 11.
    if (at < from)
        return std::max(static_cast<std::int32_t>(layout_.travelStart - at) + 1, 1);
    // The mirror case below the handle, with negative results from -1 downwards.
    if (at >= to)
        return -static_cast<std::int32_t>(std::max(at - layout_.travelEnd, 0.0)) - 1;
    return wheel;
}

// 0 draws no marks, 1 draws faint ones because the pauses are being ignored, 2 draws them in full.
int TVectorSlider::PauseMarkMode() const {
    if (Pauses().empty() || pauseStepStyle_ == TVectorSliderPauseStyle::VSPS_None ||
        pauseStepStyle_ == TVectorSliderPauseStyle::VSPS_InRuler)
        return 0;
    return IgnorePauses() ? 1 : 2;
}

void TVectorSlider::SetVisualPosition(double p) {
    if (!HasOption(WO::wwInvalidateHandle)) {
        TBaseVectorWheel::SetVisualPosition(p);
        return;
    }
    // Only the handle's old and new places along the whole width.
    const Rect before = HandleClientRect(VisualPosition());
    const Rect after = HandleClientRect(p);
    // The union also covers the stretch between the two places, where the filled part of the rail
    // and ruler changes.
    Rect both = Union(before, after);
    // Across the travel the strip is widened to the outside rectangle, which takes in the ruler
    // and the pause marks beside the handle.
    if (Vertical()) {
        both.left = GetRect_Outside().left;
        both.right = GetRect_Outside().right;
    } else {
        both.top = GetRect_Outside().top;
        both.bottom = GetRect_Outside().bottom;
    }
    StoreVisualPosition(p);
    InvalidateRect(both);
}

void TVectorSlider::RepeatStep(int& interval) {
    TBaseVectorWheel::RepeatStep(interval);
    // Has the parent's pending paint done at once, so that a step made while the button is held
    // becomes visible before the next one.
    if (TWinControl* parent = Parent(); parent && parent->HandleAllocated())
        platform::UpdateWindow(parent->Handle());
}

void TVectorSlider::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // The end point is set before the base handles the release. It applies just when this slider
    // owns the relocation and a drag is under way.
    if (DragState() > 0 && MouseRelocationOwner() == this && !HasOption(WO::wwNoMouseRelocation)) {
        // The cursor comes back on the handle, where the value now is.
        const Rect h = HandleClientRect(VisualPosition());
        const Point start = MouseRelocationStartPoint();
        // The handle's client rectangle includes the shadow, which is taken off again for the
        // vertical centre.
        const Point centre =
            ClientToScreen({(h.left + h.right) / 2, (h.top + h.bottom - layout_.shadow) / 2});
        // The cursor moves along the travel alone; its other coordinate stays where the drag
        // began.
        SetMouseRelocationEndPoint(Vertical() ? Point{start.x, centre.y}
                                              : Point{centre.x, start.y});
    }
    TBaseVectorWheel::MouseUp(button, shift, x, y);
}

void TVectorSlider::ChangeScale(int m, int d) {
    if (m != d && d != 0) {
        // Sizes scale their even parts and keep their lowest bits, so that they stay centred.
        const auto scaleKeepingBit = [&](int v) { return WithLowBit(v * m / d, v); };
        railSize_ = scaleKeepingBit(railSize_);
        railPressedSize_ = scaleKeepingBit(railPressedSize_);
        // Read before the base call, which changes the size; its parity is needed further down.
        const int across = Across();
        TBaseVectorWheel::ChangeScale(m, d);
        // Done after the base call, with the parity of tw as it then is: a handle of 25 at 3 / 2
        // becomes 36, or 37 if tw is odd.
        handleSize_ = WithLowBit((handleSize_ & ~1) * m / d, DispMetrics().tw);
        // The size across as the framework rounded it, with the parity it had.
        const int scaledAcross = WithLowBit(Across(), across);
        if (Vertical())
            SetBounds(Left(), Top(), scaledAcross, Height());
        else
            SetBounds(Left(), Top(), Width(), scaledAcross);
        // The rail and handle sizes have changed even if the bounds came out the same, so the
        // layout is rebuilt explicitly.
        UpdateLayout();
        return;
    }
    TBaseVectorWheel::ChangeScale(m, d);
}

void TVectorSlider::FillAxisRect(TDIB& target, double across1, double along1, double across2,
                                 double along2, std::uint32_t pixel) const {
    // FillRectF does not go through the vector context's rotation, so a horizontal slider's
    // rectangle is mirrored here. Along and across swap, and the along limits trade places to keep
    // left below right.
    if (Vertical()) {
        target.FillRectF(static_cast<float>(across1), static_cast<float>(along1),
                         static_cast<float>(across2), static_cast<float>(along2), pixel);
    } else {
        const double w = Width();
        target.FillRectF(static_cast<float>(w - along2), static_cast<float>(across1),
                         static_cast<float>(w - along1), static_cast<float>(across2), pixel);
    }
}

void TVectorSlider::Paint() {
    TDIB* target = Canvas().Target();
    if (target == nullptr || Width() <= 0 || Height() <= 0)
        return;
    PrepareVectorContext(*target, PixelModel::Areas);
    if (!Vertical()) {
        // Draw in the vertical layout's terms: along becomes a mirrored x.
        TVectorContext& vc = target->VectorContext();
        vc.ResetTransformations();
        // The rotation takes (x, y) to (-y, x) and the translation adds the width: in a control
        // 100 wide, 5 across and 20 along lands at (80, 5), in agreement with FillAxisRect.
        vc.Rotate(std::numbers::pi / 2);
        vc.Translate(Width() + target->OriginX(), target->OriginY());
    }
    const Layout& l = layout_;
    const double f = FXLevel();
    TColor fill = HasOption(WO::wwShowDisabled) ? Shift(fillColor_, -96) : fillColor_;
    // At level 1 the pressed colour replaces the fill completely; clNone leaves the fill as it is.
    if (f > 0 && fillPressedColor_ != clNone)
        fill = Blend(fillPressedColor_, fill, Rnd(f * 256));
    // Half of the size difference goes to each side of the rail. It is negative when the pressed
    // rail is thinner.
    const double widen = f * (railPressedSize_ - railSize_) / 2.0;
    const double handleCentre = l.travelOrigin + VisualPosition() * l.travelLength;
    // The fill starts at the minimum by default, in the middle of the travel with wwCentered, and
    // at the maximum with wwRight.
    double fillFrom = l.travelOrigin;
    double fillTo = HasVectorOption(VO::vwSnapHandle) ? std::nearbyint(handleCentre) : handleCentre;
    if (HasOption(WO::wwCentered))
        fillFrom = l.travelOrigin + 0.5 * l.travelLength;
    else if (HasOption(WO::wwRight))
        fillFrom = l.travelStart;
    if (OnAdjustParams) {
        TParams_VectorSlider params{fill, fillFrom, fillTo, l.shadow};
        OnAdjustParams(*this, params);
        // The colour and the two ends are read back from the handler's parameters.
        fill = params.fillColor;
        fillFrom = params.fillStart;
        fillTo = params.fillEnd;
    }
    if (OnAdjustFilling) {
        TColor pressed = fillPressedColor_;
        // The rectangle is in layout terms for both orientations and in whole pixels, so a handler
        // also makes the fill's ends whole. Its top and bottom are read back together with the
        // colour.
        Rect r{static_cast<int>(l.railLeft), static_cast<int>(std::min(fillFrom, fillTo)),
               static_cast<int>(l.railRight), static_cast<int>(std::max(fillFrom, fillTo))};
        OnAdjustFilling(*this, fill, pressed, r);
        fillFrom = r.bottom;
        fillTo = r.top;
    }
    // PaintRail skips a fill whose end is not beyond its start, and PaintRuler tests for a range,
    // so the two must be in order.
    if (fillFrom > fillTo)
        std::swap(fillFrom, fillTo);
    // Painted back to front, so that the handle covers the rail, ticks and marks beneath it.
    PaintRail(*target, fill, fillFrom, fillTo, widen);
    PaintRuler(*target, fill, fillFrom, fillTo);
    if (PauseMarkMode() > 0)
        PaintPauseMarks(*target, fill);
    // An empty range has no place to point to, so the handle is left out.
    if (Max() > Min())
        PaintHandle(*target);
}

void TVectorSlider::PaintRail(TDIB& target, TColor fill, double fillFrom, double fillTo,
                              double widen) {
    using R = TVectorSliderRailStyle;
    // This leaves out the filled stretch as well as the rail.
    if (railStyle_ == R::VSR_None)
        return;
    const Layout& l = layout_;
    const support::TDispMetrics& dm = DispMetrics();
    const double lw = dm.lw;
    // PaintRuler uses the same half-pixel correction, which keeps the ends of the bar in line with
    // the ticks.
    const double d = Rnd(dm.tw) % 2 == 0 ? 0.5 : 0.0;
    const TColor dark = Darken80(RailColor());
    // The lightening follows the colour's own luma: a luma of 8388608 gives a shift of 60, and
    // black stays black.
    const TColor railTone = Shift(dark, static_cast<int>(120.0 * Luma(dark) / 16777216.0));
    TVectorContext& vc = target.VectorContext();
    vc.NoLine();
    if (railStyle_ == R::VSR_Carved) {
        const double q = l.carve;
        vc.FillColor(ColorToPixel(dark));
        // The handle's reach and the carving cancel out against travelStart and travelEnd, so the
        // hollow covers the control from 0 to its full length along.
        RoundedPath(vc, 0, l.travelStart + l.handleBefore - q, Across(),
                    l.travelEnd + l.handleAfter + q - 1, q, q);
        vc.DrawPath(Path::DrawPathMode::FillOnly);
    }
    const double left = l.railLeft - widen;
    const double right = l.railRight + widen;
    vc.FillColor(ColorToPixel(railTone));
    BarPath(vc, left, l.travelStart - d, right, l.travelEnd - d, lw);
    vc.DrawPath(Path::DrawPathMode::FillOnly);
    // Drawn over the complete rail with the same width and bulge, so that the filled stretch hides
    // the tone below it.
    if (HasVectorOption(VO::vwFillRail) && fillTo > fillFrom) {
        vc.FillColor(ColorToPixel(fill));
        BarPath(vc, left, fillFrom - d, right, fillTo - d, lw);
        vc.DrawPath(Path::DrawPathMode::FillOnly);
    }
}

void TVectorSlider::PaintRuler(TDIB& target, TColor fill, double fillFrom, double fillTo) {
    using RU = TVectorSliderRulerStyle;
    if (rulerStyle_ == RU::VSRU_None || rulerStyle_ == RU::VSRU_Transparent)
        return;
    const Layout& l = layout_;
    const support::TDispMetrics& dm = DispMetrics();
    const double lw = dm.lw;
    const double tw = dm.tw;
    const double d = Rnd(tw) % 2 == 0 ? 0.5 : 0.0;
    const TColor dark = Darken80(RailColor());
    const TColor tone = Shift(dark, static_cast<int>(120.0 * Luma(dark) / 16777216.0));
    // Keeps the ticks off the rounded rim of the carved hollow.
    const double clear = railStyle_ == TVectorSliderRailStyle::VSR_Carved ? 3 * lw : 0;
    const double outerLeft = l.rulerLeft + clear;
    const double outerRight = l.rulerRight - clear;
    // Every ruler style draws its ticks beside the rail, towards it.
    const double innerLeft = l.railLeft - rulerGap_ * lw;
    const double innerRight = l.railRight + rulerGap_ * lw;
    for (const TRulerTick& tick : RulerTicks()) {
        double y = l.travelOrigin + tick.position * l.travelLength;
        if (HasVectorOption(VO::vwSnapRuler))
            y = std::nearbyint(y);
        // Gives the tick whole pixel rows. With y 20 it covers 20..21 for tw 1, and 19..21 for tw
        // 2, where d adds the missing half.
        const double y1 = y - (tw - 1) / 2 - d;
        const double y2 = y1 + tw;
        // A negative size marks a main tick.
        const bool big = tick.size < 0;
        const bool filled =
            HasVectorOption(VO::vwFillRuler) && y >= fillFrom - 0.5 && y <= fillTo + 0.5;
        const std::uint32_t pixel = ColorToPixel(filled ? fill : tone);
        // A side that the pan has left without room gets no ticks. With 12 pixels of room a main
        // tick is 12 long and another 6, both starting at the outer edge.
        if (innerLeft > outerLeft) {
            const double length = (innerLeft - outerLeft) * (big ? 1.0 : 0.5);
            FillAxisRect(target, outerLeft, y1, outerLeft + length, y2, pixel);
        }
        if (outerRight > innerRight) {
            const double length = (outerRight - innerRight) * (big ? 1.0 : 0.5);
            FillAxisRect(target, outerRight - length, y1, outerRight, y2, pixel);
        }
    }
}

void TVectorSlider::PaintPauseMarks(TDIB& target, TColor fill) {
    // A dot beside the rail at each pause, on both sides.
    const Layout& l = layout_;
    const double lw = DispMetrics().lw;
    const float opacity = PauseMarkMode() == 2 ? 1.0f : 0.4f;
    for (const std::int32_t p : Pauses()) {
        const double y = l.travelOrigin + (p - Min()) * InvVisualRange() * l.travelLength;
        // The marks are centred at the ruler's edges and reach beyond them, which is why
        // UpdateLayout enlarges the outside rectangle.
        for (const double x : {l.rulerLeft - 1.0, l.rulerRight})
            FillAxisRect(target, x - lw, y - lw, x + lw, y + lw,
                         (ColorToPixel(fill) & 0xFFFFFFu) |
                             (static_cast<std::uint32_t>(opacity * 255) << 24));
    }
}

void TVectorSlider::PaintHandle(TDIB& target) {
    using H = TVectorSliderHandleStyle;
    if (handleStyle_ == H::VSH_None)
        return;
    const support::TDispMetrics& dm = DispMetrics();
    const double s = dm.scale;
    const double lw = dm.lw;
    const double tw = dm.tw;
    const double f = FXLevel();
    const TColor c = handlePressedColor_ == clNone
                         ? handleColor_
                         : Blend(handlePressedColor_, handleColor_, Rnd(f * 256));
    // The shading strength follows the brightness of the handle's colour. White gives about 1.79
    // and mid grey 0.9, so ks(48) is 86 or 43; on a black handle the shades vanish.
    const double k =
        1.8 * (0.299 * (c & 0xFF) + 0.587 * ((c >> 8) & 0xFF) + 0.114 * ((c >> 16) & 0xFF)) / 256.0;
    const auto ks = [k](double v) { return Rnd(v * k); };
    const std::uint32_t base = OpaqueStored(c);
    const TRectD h = HandleRectAt(VisualPosition());
    double x1 = h.left, y1 = h.top, x2 = h.right, y2 = h.bottom;
    const double width = x2 - x1;
    const double length = y2 - y1;
    const bool chromed = handleStyle_ == H::VSH_ClassicChromed;
    const bool opening = pointerStyle_ == TVectorSliderPointerStyle::VSP_Opening ||
                         pointerStyle_ == TVectorSliderPointerStyle::VSP_Opening2;
    const double pinch = std::max(Rnd(width * handlePinch_) - 0.5, 0.0);
    // The border widens by up to a twentieth of the width as the highlight rises; the chromed
    // handle keeps its border.
    const double border = Rnd(width * handleBorder_) - 0.1 + (chromed ? 0 : f * Rnd(0.05 * width));
    double ca = std::min(width, length) * handleCornerSize_;
    double cb = ca * handleCornerAspect_;
    // The depth of an end cap. An opening pointer shortens the caps by 2 line widths at level 1,
    // which widens the band between them.
    const double ends =
        Rnd(length * handleMiddle_ * 0.5) + (chromed ? 0 : f) - (opening ? 2 * f * lw : 0);
    // The band is fixed before the press moves y1 and y2, so the press squeezes the caps and
    // leaves the band in place.
    const double bandTop = y1 + ends;
    const double bandBottom = y2 - ends;
    const double preY1 = y1;
    const double preLength = length;
    // Negative, so the two lines below shorten the handle: a length of 40 loses 2 pixels at each
    // end at level 1.
    const double press = Rnd(-0.05 * length);
    y1 -= f * press;
    y2 += f * press;
    // An opening pointer gives back one line width of that at each end.
    if (opening) {
        y1 -= f * lw;
        y2 += f * lw;
    }
    const double m = std::max(tw, 1.2);
    // The inner box, inset from the body by the border and a line width, so that a rim of the body
    // shows around it.
    const TRectD n{x1 + m / 2 + border + lw, y1 + m / 2 + lw, x2 - m / 2 - border - lw,
                   y2 - m / 2 - lw};
    // The border may have narrowed the box; a longer corner would make the straight part of the
    // caps run backwards.
    cb = std::min(cb, (n.right - n.left) / 2);
    TVectorContext& vc = target.VectorContext();
    vc.NoLine();

    // The handle is drawn back to front: its shadow down the panel first.
    vc.FillColor(0x48000000u);
    RoundedPath(vc, x1 + s / 3, y1, x2 - s / 3, y2 + layout_.shadow - 0.3,
                1.25 * ca + border + 2 * s, 1.25 * cb + border + 2 * s);
    vc.DrawPath(Path::DrawPathMode::FillOnly);

    const bool classic =
        handleStyle_ == H::VSH_Classic || handleStyle_ == H::VSH_ClassicAlt || chromed;
    const double j = std::min(border, 0.5);
    // The body.
    {
        const double by1 = y1 + lw - s / 2;
        const double by2 = y2 - lw + s / 2;
        // From the handle's own colour down to a darker one.
        target.ColourRamp(base, 0, ks(-48), -0.5);
        RoundedPath(vc, x1 + lw + j, by1, x2 - lw - j, by2, 1.2 * ca + border + s / 2,
                    1.2 * cb + border + s / 2);
        FillVertical(target, by1, by2);
    }
    if (!classic) {
        // Every other handle: the body with a lit top and a groove across its middle.
        target.ColourRamp(base, ks(48), ks(-16));
        RoundedPath(vc, n.left, n.top, n.right, n.bottom, ca, cb);
        FillVertical(target, n.top, n.bottom);
    } else {
        // The classic handles: a lit middle band between two end caps.
        target.ColourRamp(base, chromed ? ks(60) : ks(56), chromed ? ks(24) : ks(-8));
        vc.ResetPath();
        // The band reaches one pixel under each cap, so that no gap shows where they meet; the
        // caps are drawn later and cover the overlap.
        vc.MoveTo(x1 + border + lw + pinch, bandTop - 1);
        vc.LineTo(x2 - border - lw - pinch, bandTop - 1);
        vc.LineTo(x2 - border - lw - pinch, bandBottom + 1);
        vc.LineTo(x1 + border + lw + pinch, bandBottom + 1);
        vc.ClosePolygon();
        FillVertical(target, bandTop, bandBottom);

        // The end caps, outer and inner, each with its own fill.
        const TRectD e{n.left - m / 2, n.top - m / 2, n.right + m / 2, n.bottom + m / 2};
        // The members are given in order: the box, the band edge t, then ca, cb, pinch and o.
        const CapShape topOuter{e.left,     e.top,      e.right,       e.bottom, bandTop,
                                ca + m / 2, cb + m / 2, pinch + m / 2, m / 2};
        // Inset by m on its sides, so that the outer cap stays visible as a rim. The radii and the
        // pinch stop at 0, since a small corner could otherwise turn negative.
        const CapShape topInner{e.left + m,
                                e.top + m,
                                e.right - m,
                                e.bottom - m,
                                bandTop - m,
                                std::max(topOuter.ca - m, 0.0),
                                std::max(topOuter.cb - m, 0.0),
                                std::max(topOuter.pinch - m, 0.0),
                                0};
        const CapShape bottomOuter{e.left,     e.top,      e.right,       e.bottom, bandBottom,
                                   ca + m / 2, cb + m / 2, pinch + m / 2, m};
        // Runs from the lower end up to bandBottom. The inner shape ends m below that edge and
        // keeps the outer corner radii unreduced.
        const CapShape bottomInner{e.left + m,
                                   e.top + m,
                                   e.right - m,
                                   e.bottom - m,
                                   bandBottom + m,
                                   bottomOuter.ca,
                                   bottomOuter.cb,
                                   std::max(bottomOuter.pinch - m, 0.0),
                                   0};
        const auto radial = [&](const CapShape& shape, double edge, double t) {
            // The sign is kept: r is negative for the top cap, whose t lies below its edge, and
            // positive for the bottom cap.
            const double r = edge - t;
            const double mid = (shape.x1 + shape.x2) / 2;
            vc.SetGradientTarget(TVectorContext::GradientTarget::Fill);
            // Centred on the cap's end at mid-width. The ratio of the width to r shapes the
            // ellipse, with 1 in place of a division by zero.
            vc.EllipticGradient(mid, edge, r, 0, r != 0 ? (shape.x2 - shape.x1) / r : 1);
            vc.DrawPath(Path::DrawPathMode::FillOnly);
        };
        // Here the outer caps get straight gradients and the inner ones elliptic gradients that
        // start at the handle's ends. The pinch shortens the gradients, so that their last colour
        // is reached before the drawn-in edge.
        if (handleStyle_ == H::VSH_ClassicAlt) {
            target.ColourRamp(base, ks(60), ks(84), 1);
            TopCapPath(vc, topOuter);
            FillVertical(target, topOuter.y1, bandTop - m / 2 - 0.8 * topOuter.pinch);
            target.GradientColours(OpaqueStored(Shift(c, 16)), OpaqueStored(Shift(c, ks(80))), 0.5);
            TopCapPath(vc, topInner);
            radial(topInner, topInner.y1, topInner.t - 0.8 * topInner.pinch);
            target.ColourRamp(base, ks(24), ks(-64));
            BottomCapPath(vc, bottomOuter);
            // The gradient starts at the handle's lower end and runs up, so the lighter colour
            // lies at the rim and the darker one towards the band.
            FillVertical(target, bottomOuter.y2 - 0.5,
                         bottomOuter.t + 0.8 * bottomOuter.pinch + 0.5);
            target.ColourRamp(base, ks(24), ks(-96), 0.5);
            BottomCapPath(vc, bottomInner);
            radial(bottomInner, bottomInner.y2, bottomInner.t + 0.8 * bottomInner.pinch);
        } else if (handleStyle_ == H::VSH_Classic) {
            // Outer and inner caps both get straight gradients here, shortened by a third of the
            // pinch.
            target.ColourRamp(base, ks(48), ks(92));
            TopCapPath(vc, topOuter);
            FillVertical(target, topOuter.y1, bandTop - m / 2 - topOuter.pinch / 3);
            target.ColourRamp(base, ks(5), ks(80));
            TopCapPath(vc, topInner);
            FillVertical(target, topInner.y1, bandTop - m / 2 - topInner.pinch / 3);
            target.ColourRamp(base, ks(22), ks(-64));
            BottomCapPath(vc, bottomOuter);
            FillVertical(target, bottomOuter.y2 - 0.5, bottomOuter.t + bottomOuter.pinch / 3 + 0.5);
            target.ColourRamp(base, ks(-5), ks(-89));
            BottomCapPath(vc, bottomInner);
            FillVertical(target, bottomInner.y2 - 0.5, bottomInner.t + bottomInner.pinch / 3 + 0.5);
        } else {
            target.ColourRamp(base, ks(60), ks(80));
            TopCapPath(vc, topOuter);
            FillVertical(target, topOuter.y1, bandTop - m / 2);
            // Three colours instead of two: the inner top cap brightens from -16 to 88 and falls
            // back to 8, each times k, which gives the metallic streak.
            target.GradientColours3(OpaqueStored(Shift(c, ks(-16))), OpaqueStored(Shift(c, ks(88))),
                                    OpaqueStored(Shift(c, ks(8))), 128, -0.1, 0.1);
            TopCapPath(vc, topInner);
            FillVertical(target, topInner.y1, bandTop - m / 2);
            target.ColourRamp(base, ks(96), ks(-20), -1);
            BottomCapPath(vc, bottomOuter);
            FillVertical(target, bottomOuter.y2 - 0.5, bottomOuter.t + 0.5);
            // The lower cap goes the other way, from light at the rim to dark at the band.
            target.GradientColours3(OpaqueStored(Shift(c, ks(64))), OpaqueStored(Shift(c, ks(-16))),
                                    OpaqueStored(Shift(c, ks(-96))), 128, 0.2, -0.4);
            BottomCapPath(vc, bottomInner);
            FillVertical(target, bottomInner.y2 - 0.5, bottomInner.t + 0.5);
        }
    }

    // Last, on top of the handle: the pointer, a groove across it (every pointer style but none).
    if (pointerStyle_ == TVectorSliderPointerStyle::VSP_None)
        return;
    // Uses the position and length from before the press, so the groove holds still while the
    // handle shrinks. Both halves are integer divisions: a length of 25 with tw 1 gives 12 + 1 =
    // 13 below the top, and 24 with tw 2 gives 11 + 1 = 12.
    const double y = preY1 + (Rnd(preLength - tw) / 2) + (Rnd(tw + 0.5) / 2);
    // Black that fades from an alpha of 0xB0 at the upper edge to 0x40 at the lower one, letting
    // the handle's shading show through.
    target.GradientColours(0xB0000000u, 0x40000000u);
    vc.ResetPath();
    // The groove is 2 * tw high and is drawn in by half the pinch, less than the band itself.
    vc.MoveTo(x1 + border + lw + pinch / 2, y - tw);
    vc.LineTo(x2 - border - lw - pinch / 2, y - tw);
    vc.LineTo(x2 - border - lw - pinch / 2, y + tw);
    vc.LineTo(x1 + border + lw + pinch / 2, y + tw);
    vc.ClosePolygon();
    FillVertical(target, y - tw + 0.5, y + tw - 0.5);
}

} // namespace varnel
