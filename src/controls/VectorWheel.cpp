/*
 * Draws a rotary knob and turns mouse points into values. Paint settles the fill colour first,
 * then layers pause marks, rail, body and pointer onto the canvas bitmap. Gear and cap form the
 * body, which does not depend on the value, so PaintBody keeps a picture of it and repaints only
 * when the look or the pixels beneath change. Geometry is recomputed from the client size on each
 * call, except the outside rectangle, which UpdateLayout stores and which must follow the sizes
 * and styles it is built from.
 */
#include "controls/VectorWheel.h"

#include "framework/ColorMath.h"
#include "graphics/DIB.h"
#include "graphics/VectorContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace varnel {

namespace {

using WO = TWheelOption;
using VO = TVectorWheelOption;
constexpr double kTwoPi = 2 * std::numbers::pi;

// Halves go to the even neighbour under the default rounding mode: 12.5 gives 12 and 13.5 gives
// 14.
int Rnd(double x) {
    return static_cast<int>(std::nearbyint(x));
}

// A stored colour made opaque, as the gradient tables take it.
std::uint32_t OpaqueStored(TColor c) {
    return (static_cast<std::uint32_t>(c) & 0xFFFFFFu) | 0xFF000000u;
}

// The caps that cast no shadow on the panel. UpdateLayout and PaintCap both ask here, so the space
// reserved and the shadow drawn stay in agreement; VWC_GearChrome and VWC_GearOutline are not in
// the set and do cast one.
bool IsGearCap(TVectorWheelCapStyle s) {
    using C = TVectorWheelCapStyle;
    return s == C::VWC_GearBumpIn || s == C::VWC_GearBumpOut || s == C::VWC_GearHole ||
           s == C::VWC_GearGlow || s == C::VWC_GearGlass;
}

} // namespace

TVectorWheel::TVectorWheel(TComponent* owner) : TBaseVectorWheel(owner) {
    SetQuickFlags(QuickFlags() | qf::NoFlicker | qf::Transparent);
    // Passing the colour back through the setter derives gearOutColor_ and lightGearColor_, which
    // otherwise stay at their initial 0.
    SetRailColor(RailColor());
    UpdateLayout();
}

// For setters that can move the outside rectangle. UpdateLayout invalidates only when that
// rectangle really changes, so the second call is needed for changes that leave it as it was.
void TVectorWheel::Changed() {
    UpdateLayout();
    Invalidate();
}

void TVectorWheel::SetStartAngle(float v) {
    startAngle_ = v;
    Invalidate();
}
void TVectorWheel::SetEndAngle(float v) {
    endAngle_ = v;
    Invalidate();
}
void TVectorWheel::SetPauseStepStyle(TVectorWheelPauseStyle v) {
    pauseStepStyle_ = v;
    Invalidate();
}
void TVectorWheel::SetRailStyle(TVectorWheelRailStyle v) {
    railStyle_ = v;
    Changed();
}
void TVectorWheel::SetCapStyle(TVectorWheelCapStyle v) {
    capStyle_ = v;
    Changed();
}
void TVectorWheel::SetGearStyle(TVectorWheelGearStyle v) {
    gearStyle_ = v;
    Changed();
}
void TVectorWheel::SetPointerStyle(TVectorWheelPointerStyle v) {
    pointerStyle_ = v;
    Invalidate();
}
void TVectorWheel::SetFillColor(TColor v) {
    fillColor_ = v;
    Invalidate();
}
void TVectorWheel::SetFillPressedColor(TColor v) {
    fillPressedColor_ = v;
    Invalidate();
}
void TVectorWheel::SetGearColor(TColor v) {
    gearColor_ = v;
    Invalidate();
}
void TVectorWheel::SetCapColor(TColor v) {
    capColor_ = v;
    Invalidate();
}
void TVectorWheel::SetCapPressedColor(TColor v) {
    capPressedColor_ = v;
    Invalidate();
}

void TVectorWheel::SetWheelColor(TColor v) {
    SetRailColor(v);
    SetGearColor(v);
    SetCapColor(v);
}

// With vwAutoGearOutColor set, the two derived colours keep their previous values. Otherwise the
// lightness is capped at 1: 0.4 becomes 0.6, while 0.8 would reach 1.2 and is held at 1. The alpha
// byte is carried over from the darker colour.
void TVectorWheel::SetRailColor(TColor v) {
    TBaseVectorWheel::SetRailColor(v);
    if (HasVectorOption(VO::vwAutoGearOutColor))
        return;
    gearOutColor_ = Darken80(v);
    THsl hsl = ToHsl(gearOutColor_);
    hsl.l = std::min(hsl.l * 1.5, 1.0);
    lightGearColor_ = FromHsl(hsl, static_cast<std::uint8_t>(gearOutColor_ >> 24));
}

void TVectorWheel::SetGearSize(float v) {
    gearSize_ = v;
    Changed();
}
void TVectorWheel::SetCapSize(float v) {
    capSize_ = v;
    Changed();
}
void TVectorWheel::SetGearShadowSize(float v) {
    gearShadowSize_ = v;
    Changed();
}
void TVectorWheel::SetCapShadowSize(float v) {
    capShadowSize_ = v;
    Changed();
}
// No layout update is needed, because UpdateLayout works with the cap radius before the dent is
// taken off.
void TVectorWheel::SetDentSize(float v) {
    dentSize_ = v;
    Invalidate();
}

double TVectorWheel::Radius() const {
    return std::min(Width(), Height()) / 2.0;
}
// Half a pixel less than the middle, since coordinates name pixel centres: at width 100 the pixels
// run from 0 to 99 and the centre is 49.5.
double TVectorWheel::CentreX() const {
    return Width() / 2.0 - 0.5;
}
// Measured from the radius and not from the height, which keeps the knob at the top of a tall
// client: 100 by 140 gives 49.5.
double TVectorWheel::CentreY() const {
    return Radius() - 0.5;
}
// Expects EndAngle to be the larger angle, with the gap between the two. The defaults, about
// 1.357π and 1.643π, leave a sweep of about 1.714π.
double TVectorWheel::Sweep() const {
    return kTwoPi - endAngle_ + startAngle_;
}
double TVectorWheel::PointerAngle(double position) const {
    return startAngle_ - position * Sweep();
}

int TVectorWheel::GearRadius() const {
    // A rail other than none takes the outer part of the radius for itself.
    const double share = railStyle_ == TVectorWheelRailStyle::VWR_None ? 1.0 : 0.75;
    // In single precision, as the sizes are given: 15 × 0.9 is 13.5 and rounds to 14.
    return Rnd(static_cast<float>(Radius()) * gearSize_ * static_cast<float>(share));
}

// The dent is rounded to whole pixels but its product with FXLevel is not, so the cap sinks
// smoothly: base 34 with dent 0.1 loses 3 pixels at level 1 and 1.5 at level 0.5.
double TVectorWheel::CapRadius() const {
    const float base = static_cast<float>(GearRadius()) * capSize_;
    const int dent = Rnd(base * dentSize_);
    return Rnd(base) - dent * FXLevel();
}

int TVectorWheel::ValueAtPoint(int x, int y, std::int32_t& v) {
    if (HasOption(WO::wwNoRightClick))
        return 0;
    const double c = (Width() - 1) / 2.0;
    // The y difference is reversed because screen y grows downwards while the angles are
    // counter-clockwise.
    double a = std::atan2(c - y, x - c);
    if (a < 0)
        a += kTwoPi;
    // The clockwise distance from StartAngle, brought into one turn. With the default angles a
    // point straight above the centre is about 0.857π away, half the sweep, so a range of 0..100
    // gives 50.
    double e = startAngle_ - a;
    if (e < 0)
        e += kTwoPi;
    const double sweep = Sweep();
    // A point in the gap lies beyond the sweep, so the clamp gives it position 1 and thus Max. An
    // empty or negative sweep gives Min instead of dividing by it.
    const double p = sweep > 0 ? std::clamp(e / sweep, 0.0, 1.0) : 0.0;
    v = static_cast<std::int32_t>(Min() + Rnd(p * (static_cast<double>(Max()) - Min())));
    return vap::Found;
}

// The drag start value is reset before the option checks, so it is cleared even when the answer is
// 0.
std::int32_t TVectorWheel::IncZoneAt(int coord) {
    SetDragStartValue(kNone);
    if (!HasOption(WO::wwIncMode) || !DragsVertically())
        return 0;
    const int side = std::min(Width(), Height());
    // Both zone sizes follow the shorter side but never fall below 4: a side of 100 gives 33 and
    // 12, a side of 30 gives 10 and 4.
    return ZoneSpeed(coord, -HotSideY(), side + HotSideY(), std::max(side / 3, 4),
                     std::max(side / 8, 4), false);
}

// 0 draws no marks, 1 means the pauses exist but are being ignored, 2 means they are in force.
// PaintPauseMarks turns the last two into its opacity.
int TVectorWheel::PauseMarkMode() const {
    if (Pauses().empty() || pauseStepStyle_ == TVectorWheelPauseStyle::VWPS_None ||
        pauseStepStyle_ == TVectorWheelPauseStyle::VWPS_InRuler)
        return 0;
    return IgnorePauses() ? 1 : 2;
}

bool TVectorWheel::HitTest(Point p) const {
    if (!PreciseHitTest())
        return TBaseVectorWheel::HitTest(p);
    if (!Solid())
        return false;
    const double c = (Width() - 1) / 2.0;
    // Subtracting the hot margins before the circle test stretches the circle by them on each
    // axis; within the margin the distance counts as 0.
    const double dx = std::max(std::abs(p.x - c) - HotSideX(), 0.0);
    const double dy = std::max(std::abs(p.y - c) - HotSideY(), 0.0);
    const double reach = std::min((Width() - 1) / 2.0, (Height() - 1) / 2.0) + 1;
    return dx * dx + dy * dy <= reach * reach;
}

void TVectorWheel::UpdateLayout() {
    // The cap's shadow may reach below the client area; that is where the knob paints.
    Rect outside = ClientRect();
    if (capShadowSize_ > 0 && !IsGearCap(capStyle_) &&
        capStyle_ != TVectorWheelCapStyle::VWC_Nothing) {
        const float base = static_cast<float>(GearRadius()) * capSize_;
        // The same ellipse height as in PaintCap, taken from the cap at rest so that the rectangle
        // does not change while the highlight fades. Without a rail, a 100-pixel square knob at
        // default sizes and line width 1 has radius 45, so 44 × 1.2 below 49.5 ends at 102.3 and
        // the bottom becomes 103.
        const double below = (Rnd(base) - DispMetrics().lw) * (1.0 + capShadowSize_);
        outside.bottom = std::max(outside.bottom, static_cast<int>(std::ceil(CentreY() + below)));
    }
    if (outside == outside_)
        return;
    // Invalidated once while outside_ still holds the old rectangle and once after it holds the
    // new one, so that a shadow area being given up is repainted too.
    if (!outside_.Empty())
        Invalidate();
    outside_ = outside;
    Invalidate();
}

Rect TVectorWheel::GetRect_Outside() const {
    return outside_.Empty() ? ClientRect() : outside_;
}

void TVectorWheel::Paint() {
    TDIB* target = Canvas().Target();
    if (target == nullptr || Width() <= 0 || Height() <= 0)
        return;
    PrepareVectorContext(*target, PixelModel::Centres);
    TColor fill = fillColor_;
    // A value resting exactly on an active pause keeps the plain fill colour, even while the knob
    // is highlighted.
    const bool onPause =
        !IgnorePauses() && std::find(Pauses().begin(), Pauses().end(), Value()) != Pauses().end();
    if (FXLevel() > 0 && !onPause)
        fill = Blend(fillPressedColor_, fillColor_, Rnd(FXLevel() * 256));
    // The handler sees the colour after the highlight blend, and its answer reaches the marks, the
    // value arc and the pointer, but not the body.
    if (OnAdjustParams) {
        TParams_VectorWheel params{fill};
        OnAdjustParams(*this, params);
        fill = params.fillColor;
    }
    if (PauseMarkMode() > 0)
        PaintPauseMarks(*target, fill);
    PaintRail(*target, fill);
    PaintBody(*target);
    PaintPointer(*target, fill);
}

void TVectorWheel::PaintPauseMarks(TDIB& target, TColor fill) {
    // Small dots just outside the cap, at each pause; in mode 1 (pauses ignored) dimmed.
    const double r = Radius();
    const double g = GearRadius();
    const double at = (r + g) / 2;
    const double dot = std::max((r - g) * 0.4, 0.8 * DispMetrics().lw);
    const float opacity = PauseMarkMode() == 2 ? 1.0f : 0.4f;
    for (const std::int32_t p : Pauses()) {
        const double a = PointerAngle((static_cast<double>(p) - Min()) * InvVisualRange());
        target.Ring(static_cast<float>(CentreX() + at * std::cos(a)),
                    static_cast<float>(CentreY() - at * std::sin(a)), 0.0f,
                    static_cast<float>(dot + 0.5), ColorToPixel(fill), opacity);
    }
}

void TVectorWheel::PaintRail(TDIB& target, TColor fill) {
    if (railStyle_ == TVectorWheelRailStyle::VWR_None)
        return;
    // Every other rail: a gauge track over the sweep with the value arc in the fill colour.
    const double r = Radius();
    const double g = GearRadius();
    // The rail fills the space outside the gear, less a gap of 1.5 pixels, and is at least one
    // line width wide. With radius 50 and gear 34 it is 14.5 wide around radius 42.25, so its
    // outer edge lies at 49.5.
    const double width = std::max(r - g - 1.5, 1.0 * DispMetrics().lw);
    const double at = r - 0.5 - width / 2;
    TVectorContext& vc = target.VectorContext();
    vc.NoFill();
    vc.LineWidth(width);
    const std::uint32_t track = ColorToPixel(Darken80(RailColor()));
    vc.LineColor(track >> 16 & 0xFF, track >> 8 & 0xFF, track & 0xFF);
    // Angles are negated for the context, whose y axis points down, so a positive sweep runs
    // clockwise there.
    vc.Arc(CentreX(), CentreY(), at, at, -startAngle_, Sweep());
    double from = 0;
    double to = VisualPosition();
    if (HasOption(WO::wwCentered))
        from = 0.5;
    else if (HasOption(WO::wwRight))
        from = 1;
    // The arc needs a positive sweep, so the ends are put in order: a centred knob at 0.3 fills
    // from 0.3 to 0.5. Equal ends draw no arc.
    if (to < from)
        std::swap(from, to);
    const std::uint32_t value = ColorToPixel(fill);
    vc.LineColor(value >> 16 & 0xFF, value >> 8 & 0xFF, value & 0xFF);
    if (to > from)
        vc.Arc(CentreX(), CentreY(), at, at, -PointerAngle(from), (to - from) * Sweep());
}

// PaintGear and PaintCap are static and see nothing but this snapshot. Whatever new input they
// come to use must be added to BodyLook, or a changed setting would go on showing the kept
// picture.
TVectorWheel::BodyLook TVectorWheel::CurrentBodyLook() const {
    BodyLook look;
    look.outside = GetRect_Outside();
    look.cx = CentreX();
    look.cy = CentreY();
    look.lw = DispMetrics().lw;
    look.gearRadius = GearRadius();
    look.capRadius = CapRadius();
    look.gearStyle = gearStyle_;
    look.capStyle = capStyle_;
    look.gearShadowSize = gearShadowSize_;
    look.capShadowSize = capShadowSize_;
    look.gearColor = gearColor_;
    look.gearOutColor = gearOutColor_;
    look.lightGearColor = lightGearColor_;
    look.capColor = capPressedColor_ == clNone
                        ? capColor_
                        : Blend(capPressedColor_, capColor_, Rnd(FXLevel() * 256));
    return look;
}

// Compares the pixels now beneath the body with those it was last drawn over, row by row and only
// inside the area. An equal look implies an equal outside rectangle, so the kept bitmaps already
// have the right size when their rows are read.
bool TVectorWheel::BodyFits(const TDIB& target, const BodyLook& look, const Rect& area) const {
    if (!(look == bodyLook_) || body_.Empty())
        return false;
    const auto bytes = static_cast<std::size_t>(area.Width()) * 4;
    for (int y = area.top; y < area.bottom; ++y) {
        if (std::memcmp(target.PixelAddress(area.left, y), bodyUnder_.PixelAddress(area.left, y),
                        bytes) != 0)
            return false;
    }
    return true;
}

void TVectorWheel::PaintBody(TDIB& target) {
    const BodyLook look = CurrentBodyLook();
    // The kept pictures are 32 bits deep and compared at four bytes a pixel, so other depths and
    // pixel modes are drawn directly each time.
    if (target.BitCount() != 32 || target.GetPixelMode() != PixelMode::Normal) {
        PaintGear(target, look);
        PaintCap(target, look);
        return;
    }
    // The outside rectangle starts at the client's corner and only grows downwards.
    const Rect whole{0, 0, look.outside.right, look.outside.bottom};
    const Rect area = Intersect(whole, target.GetClipRect());
    if (area.Empty())
        return;
    // Each pixel the body covers is a function of the look and of the pixel beneath alone, so
    // the picture kept for this look stays right wherever the pixels beneath are unchanged, as
    // they are from one drag step to the next. Kept bit for bit, blending an image of the body
    // over the background instead would round its anti-aliased edges differently.
    if (!BodyFits(target, look, area)) {
        if (body_.Width() != whole.right || body_.Height() != whole.bottom) {
            body_.Reallocate(whole.right, whole.bottom, 32, DIBMemory::MemoryOnly);
            bodyUnder_.Reallocate(whole.right, whole.bottom, 32, DIBMemory::MemoryOnly);
        }
        // Beyond the area, what lies beneath is stale, but the body is drawn over that as well,
        // so every kept pixel matches the one kept beneath it.
        target.CopyRect(bodyUnder_, area.left, area.top, area);
        // The body is painted onto a copy of the background, leaving bodyUnder_ untouched for the
        // next comparison.
        bodyUnder_.CopyRect(body_, 0, 0, whole);
        PrepareVectorContext(body_, PixelModel::Centres);
        PaintGear(body_, look);
        PaintCap(body_, look);
        bodyLook_ = look;
    }
    body_.CopyRect(target, area.left, area.top, area);
}

void TVectorWheel::PaintGear(TDIB& target, const BodyLook& look) {
    if (look.gearStyle == TVectorWheelGearStyle::VWG_None)
        return;
    // Every gear: a disc in the gear colour with a light rim and a darker edge.
    const auto cx = static_cast<float>(look.cx);
    const auto cy = static_cast<float>(look.cy);
    const auto g = static_cast<float>(look.gearRadius);
    const auto lw = static_cast<float>(look.lw);
    if (look.gearShadowSize > 0)
        target.Ring(cx, cy + g * look.gearShadowSize * 0.5f, 0, g + 0.5f, 0x48000000u);
    // The discs are stacked, so the order matters: the next one is a line width smaller and leaves
    // only the edge of this one showing.
    target.Ring(cx, cy, 0, g + 0.5f, ColorToPixel(look.gearOutColor));
    target.Ring(cx, cy, 0, g + 0.5f - lw, ColorToPixel(look.gearColor));
    target.Ring(cx, cy, g - 1.5f * lw, g + 0.5f - lw, ColorToPixel(look.lightGearColor), 0.5f);
}

void TVectorWheel::PaintCap(TDIB& target, const BodyLook& look) {
    using C = TVectorWheelCapStyle;
    // VWC_Nothing leaves out the whole cap, whereas VWC_None still gets the edge ring and the
    // shadow and stops only before the face.
    if (look.capStyle == C::VWC_Nothing)
        return;
    const double lw = look.lw;
    const double cx = look.cx;
    const double cy = look.cy;
    const double cr = look.capRadius;
    const double o = std::max(0.9 * lw, 1.4);
    // The radius of the middle of the outline, whose width is o. A cap radius of 34 at line width
    // 1 gives o = 1.4 and m of about 32.26. PaintPointer repeats this formula to end its line
    // there, so the two must change together.
    const double m = cr - lw - 0.04167 - 0.5 * o;
    if (m <= 0)
        return;
    target.Ring(static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(m),
                static_cast<float>(cr + 0.4583), ColorToPixel(look.gearOutColor));
    const TColor k = look.capColor;
    TVectorContext& vc = target.VectorContext();
    if (look.capShadowSize > 0 && !IsGearCap(look.capStyle)) {
        // The lower half of an ellipse, taller than the cap: the cap's shadow on the panel.
        const double rx = cr - lw;
        const double ry = rx * (1.0 + look.capShadowSize);
        vc.ResetPath();
        vc.MoveTo(cx + rx, cy);
        constexpr int kSteps = 32;
        // Half a turn from the right end through the bottom to the left end, as positive sines
        // point down the screen; closing the polygon adds the straight edge across the cap.
        for (int i = 1; i <= kSteps; ++i) {
            const double t = std::numbers::pi * i / kSteps;
            vc.LineTo(cx + rx * std::cos(t), cy + ry * std::sin(t));
        }
        vc.ClosePolygon();
        vc.FillColor(0, 0, 0, 0x48);
        vc.NoLine();
        vc.DrawPath(TVectorContext::DrawPathMode::FillOnly);
    }
    if (look.capStyle == C::VWC_None)
        return;
    const double e = m - 0.5 * o;
    const bool soft = look.capStyle == C::VWC_SoftBump || look.capStyle == C::VWC_SoftBump2 ||
                      look.capStyle == C::VWC_SofterBump;
    if (!soft) {
        // Every other cap: a disc lit from above.
        target.ColourRamp(OpaqueStored(k), 40, -30);
        vc.SetGradientTarget(TVectorContext::GradientTarget::Fill);
        vc.LinearGradient(cx, cy - e, cx, cy + e);
        vc.NoLine();
        vc.ResetPath();
        vc.AddEllipse(cx, cy, e + o, e + o, TVectorContext::Direction::Clockwise);
        vc.DrawPath(TVectorContext::DrawPathMode::FillOnly);
        return;
    }
    const bool gear = look.gearStyle != TVectorWheelGearStyle::VWG_None;
    if (gear)
        target.Ring(static_cast<float>(cx), static_cast<float>(cy), 0,
                    static_cast<float>(e + o + 0.5), 0x99000000u);
    // Each ramp is followed by the gradient that uses it before the next ramp is made: first the
    // outline, then the face. Both must be set before DiscWithRing draws them together.
    target.ColourRamp(OpaqueStored(k), gear ? 52 : 60, gear ? -12 : -8);
    vc.SetGradientTarget(TVectorContext::GradientTarget::Line);
    vc.LinearGradient(cx, cy - cr, cx, cy);
    target.ColourRamp(OpaqueStored(k), 24, -28, 0.05);
    vc.SetGradientTarget(TVectorContext::GradientTarget::Fill);
    // Centred on the top edge of the cap, so the radius of 2 * cr just reaches the bottom edge.
    vc.RadialGradient(cx, cy - cr, 2 * cr);
    target.DiscWithRing(cx, cy, e, o);
}

void TVectorWheel::PaintPointer(TDIB& target, TColor fill) {
    using P = TVectorWheelPointerStyle;
    if (pointerStyle_ == P::VWP_None)
        return;
    const double lw = DispMetrics().lw;
    const double cr = CapRadius();
    const double m = cr - lw - 0.04167 - 0.5 * std::max(0.9 * lw, 1.4);
    if (m <= 0)
        return;
    const TColor colour = HasVectorOption(VO::vwPointerWithGearColor) ? gearColor_ : fill;
    const bool disabled = HasOption(WO::wwShowDisabled) || !Enabled();
    const float opacity = disabled ? 1.0f / 3.0f : 1.0f;
    const double a = PointerAngle(VisualPosition());
    const double dx = std::cos(a);
    const double dy = -std::sin(a);
    const double cx = CentreX();
    const double cy = CentreY();
    // Kept close to the line width whatever the cap size: at line width 1 and m = 32.26, a tenth
    // of m is cut to 1.1667 and w becomes about 1.67.
    const double w = std::clamp(0.1 * m, 0.8333 * lw, 1.1667 * lw) + 0.5;
    constexpr std::uint32_t kTrimStart = 255u << 8;
    constexpr std::uint32_t kTrimEnd = 255u << 24;
    double from = 0;
    double to = m;
    std::uint32_t trims = kTrimStart | kTrimEnd;
    switch (pointerStyle_) {
    // These three styles share one dot at 65% of the way out; with m = 32.26 it sits at about 21
    // with a radius of about 4.5.
    case P::VWP_Dot:
    case P::VWP_GlowDot:
    case P::VWP_Hole: {
        const double at = 0.65 * m;
        target.Ring(static_cast<float>(cx + at * dx), static_cast<float>(cy + at * dy), 0,
                    static_cast<float>(std::max(w + 0.5, 0.14 * m)), ColorToPixel(colour), opacity);
        return;
    }
    case P::VWP_ShortLine:
        from = m / 3;
        to = m - m / 24;
        break;
    case P::VWP_LongestLine:
        trims = kTrimEnd;
        break;
    // The remaining line styles run from the centre out to m with both trims.
    default:
        break;
    }
    target.ThickLine(static_cast<float>(cx + from * dx), static_cast<float>(cy + from * dy),
                     static_cast<float>(cx + to * dx), static_cast<float>(cy + to * dy),
                     static_cast<float>(w), ColorToPixel(colour), trims, opacity);
}

} // namespace varnel
