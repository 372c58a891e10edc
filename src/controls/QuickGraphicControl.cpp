/*
 * Keeps the state of a windowless control and turns each change into repainting by the window that
 * composes it. Setters store a value, refresh what is derived from it (opacity, hot rectangle) and
 * invalidate through the composer; a change in what the control hides also drops the paint lists.
 * Font changes arrive from the font holder through FontChanged. A disabled fade runs from
 * StartDisabledFade through the animation frames into SetPaintAlpha.
 */
#include "controls/QuickGraphicControl.h"

#include "controls/QuickCapture.h"
#include "controls/QuickComposition.h"
#include "controls/QuickWinControl.h"
#include "support/AnimationTimer.h"

namespace varnel {

TQuickGraphicControl::TQuickGraphicControl(TComponent* owner) : TControl(owner) {
    SetCanvas(std::make_unique<TQuickControlCanvasEx>(*this));
    SetQuickFlags(qf::WindowlessDefault);
}

TQuickGraphicControl::~TQuickGraphicControl() {
    // What it showed is uncovered; its entry still tells what that was.
    if (Visible())
        Invalidate();
    // Comes after the Invalidate above; once destruction is flagged, PaintInto returns without
    // painting. The frame callback was registered with a plain this pointer, so it has to go
    // before the object does.
    BeginDestroying();
    support::UnregisterFrameCallbacksOf(this);
    ForgetCaptureOwner(*this);
}

TQuickControlCanvasEx& TQuickGraphicControl::QuickCanvas() const {
    return static_cast<TQuickControlCanvasEx&>(Canvas());
}

void TQuickGraphicControl::SetQuickFlags(TQuickFlags flags) {
    // Read before the style changes, so that the comparison below notices a switch between opaque
    // and transparent. Such a switch changes which controls beneath are still painted.
    const bool wasOpaque = Opaque();
    flags_ = flags;
    const std::uint32_t style = ControlStyle();
    SetControlStyle((flags & qf::Transparent) ? style & ~cs::Opaque : style | cs::Opaque);
    QuickCanvas().SetQuickFlags(flags);
    UpdateHotRect();
    if (wasOpaque != Opaque() || (flags & qf::NoOwnPaint))
        InvalidatePaintLists(*this);
    Invalidate();
}

void TQuickGraphicControl::SetQuickFlag(TQuickFlags flag, bool on) {
    // Switching NoScroll (4096) on over the default 1536 gives 5632; a second call finds the same
    // value and skips the repaint.
    const TQuickFlags flags = on ? flags_ | flag : flags_ & ~flag;
    if (flags != flags_)
        SetQuickFlags(flags);
}

void TQuickGraphicControl::SetMargins(const Rect& margins) {
    margins_ = margins;
    UpdateHotRect();
}

// Margins push each side outwards from a client area that starts at 0,0: a 20 by 10 control with
// margins of 2 takes hits in -2,-2 to 22,12. Without HotMargins they are stored but have no
// effect.
void TQuickGraphicControl::UpdateHotRect() {
    hotRect_ = ClientRect();
    if (HasQuickFlag(qf::HotMargins))
        hotRect_ = {-margins_.left, -margins_.top, hotRect_.right + margins_.right,
                    hotRect_.bottom + margins_.bottom};
}

void TQuickGraphicControl::SetQuickFont(const TQuickFont& font) {
    font_.Assign(font);
}

void TQuickGraphicControl::SetParentFont(bool on) {
    font_.SetParentFont(on);
    // While loading nothing is inherited; Loaded does it once at the end.
    if (on && !Loading())
        InheritParentFont();
}

void TQuickGraphicControl::InheritParentFont() {
    const auto* parent = dynamic_cast<const TQuickWinControl*>(Parent());
    if (parent && font_.Inherit(parent->ExistingQuickFont()))
        Invalidate();
}

void TQuickGraphicControl::FontChanged() {
    if (Loading())
        return;
    // Goes through the virtual WndProc so that derived classes can react to the new font; the
    // handler in this class just swallows it.
    TMessage message{CM_FONTCHANGED};
    WndProc(message);
    Invalidate();
}

void TQuickGraphicControl::StartDisabledFade(bool towardsDisabled, FadeStart start) {
    if (!fade_.Start(towardsDisabled))
        return;
    // Frames from an earlier, animated fade would otherwise keep stepping after the jump.
    if (start == FadeStart::Jump)
        support::UnregisterFrameCallback({&TQuickGraphicControl::FadeFrame, this});
    if (start == FadeStart::Jump ||
        !support::RegisterFrameCallback({&TQuickGraphicControl::FadeFrame, this}, false)) {
        // A jump, or no animation service: the end state at once.
        while (fade_.Step(0.0)) {
        }
        SetPaintAlpha(fade_.PaintAlpha());
    }
}

void TQuickGraphicControl::FadeFrame(void* object, std::uintptr_t, std::uintptr_t, std::uintptr_t) {
    static_cast<TQuickGraphicControl*>(object)->FadeStep();
}

void TQuickGraphicControl::FadeStep() {
    // Each frame moves the level by one step, and the frame that reports the end also takes the
    // callback off the timer.
    const bool running = fade_.Step(support::DecayFactor(fade_.DurationMs()));
    SetPaintAlpha(fade_.PaintAlpha());
    if (!running)
        support::UnregisterFrameCallback({&TQuickGraphicControl::FadeFrame, this});
}

void TQuickGraphicControl::SetParent(TWinControl* parent) {
    TControl::SetParent(parent);
    if (const auto* windowed = dynamic_cast<const TQuickWinControl*>(parent)) {
        // Set before the font is inherited, so that a repaint for the new font already finds the
        // parent's metrics.
        QuickCanvas().SetDispMetrics(windowed->DispMetrics());
        if (!Loading())
            InheritParentFont();
    }
}

void TQuickGraphicControl::SetBounds(int left, int top, int width, int height) {
    if (Rect{left, top, left + width, top + height} == BoundsRect())
        return;
    // The framework invalidates the old and the new outside rectangle around the change, and
    // the parent's paint lists learn of the move in between.
    TControl::SetBounds(left, top, width, height);
    // The hot rectangle is a stored copy of the client size, so it has to be derived again after
    // the resize, not before it.
    UpdateHotRect();
}

void TQuickGraphicControl::SetZOrder(bool topMost) {
    // What showed of the control before may now be covered, and the other way round.
    Invalidate();
    TControl::SetZOrder(topMost);
}

void TQuickGraphicControl::SetPaintAlpha(int alpha) {
    const int before = PaintAlpha();
    const int after = std::clamp(alpha, 0, kOpaqueAlpha);
    // True when the change passes the limit in either direction: 0 to 5 crosses 1, 5 to 9 does
    // not. Fade steps between the two limits therefore keep the paint lists.
    const auto crossed = [&](int limit) { return (before >= limit) != (after >= limit); };
    // Opaque controls hide what lies beneath them only while fully opaque; a control that
    // shows nothing leaves the list's painting.
    if ((crossed(kOpaqueAlpha) || crossed(1)) &&
        (Opaque() || (ControlStyle() & cs::AcceptsControls)))
        InvalidatePaintLists(*this);
    TControl::SetPaintAlpha(after);
}

void TQuickGraphicControl::PaintInto(TDIB& target) {
    if (Destroying())
        return;
    // The qualified call paints without coming back to this override, which would recurse.
    PaintThroughAlpha(*this, target, [this](TDIB& bitmap) { TControl::PaintInto(bitmap); });
}

void TQuickGraphicControl::Invalidate() {
    InvalidateThroughComposer(*this, GetRect_Outside());
}

void TQuickGraphicControl::InvalidateRect(const Rect& rect) {
    InvalidateThroughComposer(*this, rect);
}

bool TQuickGraphicControl::HitTest(Point p) const {
    return Solid() && hotRect_.Contains(p);
}

void TQuickGraphicControl::ChangeScale(int m, int d) {
    // A zero divisor is ignored. The margins below are cut to whole numbers: 3 scaled by 3/2 is
    // 9/2, which gives 4.
    if (m == d || d == 0)
        return;
    // The reach of the hot rectangle beyond the client area scales with it.
    margins_ = {margins_.left * m / d, margins_.top * m / d, margins_.right * m / d,
                margins_.bottom * m / d};
    font_.Scale(m, d);
    TControl::ChangeScale(m, d);
    UpdateHotRect();
}

void TQuickGraphicControl::WndProc(TMessage& message) {
    switch (message.msg) {
    case CM_PARENTFONTCHANGED:
        if (!Loading())
            InheritParentFont();
        return;
    case CM_FONTCHANGED:
        return;
    default:
        TControl::WndProc(message);
        return;
    }
}

void TQuickGraphicControl::Loaded() {
    TControl::Loaded();
    UpdateHotRect();
    if (ParentFont())
        InheritParentFont();
}

} // namespace varnel
