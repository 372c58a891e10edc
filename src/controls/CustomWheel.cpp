/*
 * Turns drags, wheel notches, held-button repeats and gestures into value changes, and animates
 * the shown position and the highlight towards their targets. A press becomes either a relative
 * drag (dragState_ 1) or a timed repeat (2 from an increment zone, 3 from an X button), and
 * MouseUp ends both and clears the state. Gesture values pass from ApplyValue to ChangeValue to
 * UpdateVisual, which lets SmoothStep glide or snaps at once. BeginMove has to run before the
 * first MoveBy of a gesture, because it sets up the drag position that MoveBy accumulates into.
 */
#include "controls/CustomWheel.h"

#include "controls/MouseRelocation.h"
#include "controls/QuickCapture.h"
#include "framework/PopupMenu.h"
#include "framework/WinControl.h"
#include "platform/Cursor.h"
#include "platform/Input.h"
#include "support/AnimationTimer.h"
#include "support/QuickTimer.h"
#include "support/SharedSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace varnel {

namespace {

using WO = TWheelOption;

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int Rnd(double x) {
    return static_cast<int>(std::nearbyint(x));
}

int Sign(double x) {
    return (x > 0) - (x < 0);
}

// The highlight's end points: where it turns or settles, towards on and towards off.
constexpr double kFXTurnHigh = 0.984375;
constexpr double kFXDoneHigh = 0.99951171875;
constexpr double kFXTurnLow = 0.015625;
constexpr double kFXDoneLow = 0.00048828125;
constexpr int kFXRiseMs = 300;
constexpr int kFXFallMs = 900;
// Closer than this, smoothing snaps to the target.
constexpr double kSmoothDone = 0.0005;

// The function and object pair identifies the registration, so unregistering has to name the same
// pair.
void SmoothFrame(void* object, std::uintptr_t, std::uintptr_t, std::uintptr_t) {
    static_cast<TCustomWheel*>(object)->SmoothStep();
}

void FXFrame(void* object, std::uintptr_t, std::uintptr_t, std::uintptr_t) {
    static_cast<TCustomWheel*>(object)->FXStep();
}

} // namespace

TCustomWheel::TCustomWheel(TComponent* owner) : TCustomSelector(owner) {
    SetBounds(0, 0, 29, 29);
    // Reaches this class's SetRangeBound, which also computes the reciprocal; a descendant's
    // override is not yet in force during construction.
    SetMax(65536);
    SetParentColor(true);
    SetNoFlicker(true);
}

// Virtual calls made from here run this class's versions, since the descendant part is already
// gone.
TCustomWheel::~TCustomWheel() {
    // A wheel that goes while the mouse still drags it gives the mouse back first.
    if (dragState_ > 0)
        MouseUp(mouseButton_, 0, 0, 0);
    // Drag, timers and frame callbacks refer to this object by raw pointer, so they are withdrawn
    // before the memory goes.
    EndMouseRelocation(this);
    support::StopRepeatTimerOf(this);
    delayedChange_.reset();
    support::UnregisterFrameCallbacksOf(this);
    SetLinkedWheel(nullptr);
}

void TCustomWheel::SetLinkedWheel(TCustomWheel* wheel) {
    if (wheel == linkedWheel_ || wheel == this)
        return;
    // The link does not own the other wheel. Notification clears the pointer when that wheel is
    // removed.
    if (wheel)
        wheel->FreeNotification(*this);
    if (linkedWheel_)
        linkedWheel_->RemoveFreeNotification(*this);
    linkedWheel_ = wheel;
}

void TCustomWheel::Notification(TComponent& component, Operation operation) {
    TCustomSelector::Notification(component, operation);
    if (operation == Operation::Remove && &component == linkedWheel_)
        linkedWheel_ = nullptr;
}

void TCustomWheel::SetHotSideX(std::int32_t v) {
    hotSideX_ = v;
    UpdateHotRect();
}

void TCustomWheel::SetHotSideY(std::int32_t v) {
    hotSideY_ = v;
    UpdateHotRect();
}

void TCustomWheel::UpdateHotRect() {
    TCustomSelector::UpdateHotRect();
    const Rect& base = HotRect();
    // Hot sides of 5 and 3 turn (0, 0, 29, 29) into (-5, -3, 34, 32).
    const Rect grown{base.left - hotSideX_, base.top - hotSideY_, base.right + hotSideX_,
                     base.bottom + hotSideY_};
    if (grown != base)
        SetHotRect(grown);
}

void TCustomWheel::SetSlowMotionDiv(std::int32_t v) {
    // The lower limit of 1 keeps the divisor in MoveBy from becoming zero.
    slowMotionDiv_ = std::clamp(v, 1, 256);
}

void TCustomWheel::SetOptions(TWheelOptions options) {
    // Compared before the assignment, while options_ still holds the old set. Passing the default
    // through SetDefaultValue again makes it a pause when wwPause has just been switched on.
    const bool pauseChanged = options.Contains(WO::wwPause) != options_.Contains(WO::wwPause);
    options_ = options;
    if (pauseChanged)
        SetDefaultValue(DefaultValue());
    // wwEndless adds a step to the span, so the scale depends on the options as well as on the
    // bounds.
    RecomputeReciprocals();
    Invalidate();
}

void TCustomWheel::SetOrientation(TTrackBarOrientation v) {
    if (v == orientation_)
        return;
    orientation_ = v;
    Invalidate();
}

bool TCustomWheel::DragsVertically() const {
    // The inequality works as an exclusive or: the flip makes vertical horizontal and horizontal
    // vertical.
    return (orientation_ == TTrackBarOrientation::trVertical) != HasOption(WO::wwFlipOrientation);
}

// MouseUp calls this with the current button to restore the mask, which MouseDown may have cleared
// for one press.
void TCustomWheel::SetMouseButton(TMouseButton v) {
    mouseButton_ = v;
    slowMask_ = v == TMouseButton::mbLeft ? ss::Ctrl | ss::Right : ss::Ctrl | ss::Left;
}

double TCustomWheel::TargetPosition() const {
    return (static_cast<double>(Value()) - Min()) * invVisualRange_;
}

double TCustomWheel::PositionOf(std::int32_t v) const {
    return (static_cast<double>(v) - Min()) * 16.0 * slowMotionDiv_;
}

double TCustomWheel::PauseWidth() const {
    // With a speed of 32 and a divisor of 4 this is 2560 sub-units. A pixel at normal speed is 32
    // × 4 = 128 of them, hence 20 pixels.
    return static_cast<double>(moveSpeed_) * 20.0 * slowMotionDiv_;
}

void TCustomWheel::RecomputeReciprocals() {
    // An endless range of 0..99 counts 100 steps, so 99 is shown at 0.99 and the next step closes
    // the circle at 0. Without wwEndless the span is 99 and Max is shown at 1. An empty or
    // reversed range gives a factor of 0 instead of a division by zero.
    const double span = static_cast<double>(Max()) + (HasOption(WO::wwEndless) ? 1 : 0) - Min();
    invVisualRange_ = span > 0 ? 1.0 / span : 0.0;
}

void TCustomWheel::SetDefaultValue(std::int32_t v) {
    TCustomSelector::SetDefaultValue(v);
    // The default goes in as a one-element list, replacing the pauses set before.
    if (HasOption(WO::wwPause) && HasDefault())
        SetPauses({v});
}

void TCustomWheel::SetRangeBound(int index, std::int32_t bound) {
    TCustomSelector::SetRangeBound(index, bound);
    RecomputeReciprocals();
}

void TCustomWheel::ChangeValue(std::int32_t v, bool notify) {
    // The base version is not called, so the clamp is repeated here. value_ has to be stored
    // before UpdateVisual, which reads it through TargetPosition.
    v = std::min(std::max(v, Min()), Max());
    if (v == Value()) {
        // The target can move while the value stands still, for example after a bound has changed,
        // so the display is brought in line here too.
        UpdateVisual();
        return;
    }
    value_ = v;
    UpdateVisual();
    if (notify && OnChange)
        OnChange(*this);
}

void TCustomWheel::ApplyValue(std::int32_t v, Motion motion) {
    if (HasOption(WO::wwEndless)) {
        const std::int64_t n = static_cast<std::int64_t>(Max()) - Min() + 1;
        // Wraps into the range: with 0..99, 103 becomes 3 and -1 becomes 99. The added 65536 turns
        // keep the dividend positive, as % would otherwise give a negative remainder. The
        // arithmetic is 64-bit, so wide ranges do not overflow.
        if (n > 0)
            v = static_cast<std::int32_t>((v + n * 65536 - Min()) % n + Min());
    }
    // A jump takes wwSmoothing away for the length of ChangeValue, which makes UpdateVisual snap.
    // options_ is written directly, because SetOptions would recompute the scale and repaint.
    const bool jump = motion == Motion::Jump && HasOption(WO::wwSmoothing);
    if (jump)
        options_ = options_.Without(WO::wwSmoothing);
    ChangeValue(v, true);
    if (jump)
        options_ = options_.With(WO::wwSmoothing);
}

bool TCustomWheel::ShowingOnScreen() const {
    const TWinControl* parent = Parent();
    return Showing() && parent && parent->HandleAllocated();
}

void TCustomWheel::UpdateVisual() {
    const double target = TargetPosition();
    // Exact comparison works because StopSmoothing stores the result of the same calculation.
    if (target == visualPosition_)
        return;
    // Registering comes last since it has an effect: it is tried just when a glide is wanted and
    // would be seen. If any condition fails, the display goes straight to the target.
    if (!HasOption(WO::wwSmoothing) || support::SmoothingLevel() <= 0 || !ShowingOnScreen() ||
        !support::RegisterFrameCallback({&SmoothFrame, this}, false)) {
        StopSmoothing();
        return;
    }
}

void TCustomWheel::StopSmoothing() {
    support::UnregisterFrameCallback({&SmoothFrame, this});
    SetVisualPosition(TargetPosition());
}

void TCustomWheel::SmoothStep() {
    // Catches up on the frames that passed since the last call, each closing the fraction f of the
    // remaining distance.
    const int frames = std::max(support::FramesElapsed(), 1);
    const double f = support::SmoothingFactor();
    const bool endless = HasOption(WO::wwEndless);
    for (int i = 0; i < frames; ++i) {
        double d = TargetPosition() - visualPosition_;
        // From 0.95 to 0.05 the plain difference is -0.9; taking away its nearest whole number,
        // -1, leaves 0.1, so the display moves on through the top instead of all the way back.
        if (endless)
            d -= std::nearbyint(d); // the shorter way round
        if (std::abs(d) < kSmoothDone) {
            StopSmoothing();
            return;
        }
        const double p = visualPosition_ + d * f;
        if (endless) {
            double whole = 0;
            // Adding 1 before taking the fraction folds both ends: 1.02 becomes 0.02 and -0.02
            // becomes 0.98.
            SetVisualPosition(std::modf(p + 1, &whole));
        } else {
            SetVisualPosition(std::clamp(p, 0.0, 1.0));
        }
    }
}

void TCustomWheel::SetVisualPosition(double p) {
    visualPosition_ = p;
    VisualChanged();
}

void TCustomWheel::VisualChanged() {
    Invalidate();
}

void TCustomWheel::Loaded() {
    TCustomSelector::Loaded();
    // Wide ranges always glide, whatever the resource says; a few steps never do unless asked.
    if (static_cast<std::int64_t>(Max()) - Min() > 32)
        options_ = options_.With(WO::wwSmoothing);
    RecomputeReciprocals();
    // SetValue stores the value without touching the display while loading, so the display catches
    // up here.
    UpdateVisual();
}

// Places the drag on an axis where each pause takes up PauseWidth extra sub-units, so the pauses
// at or below the value are added in. With Min 0, speed 32, divisor 4 and a pause at 50, a drag
// from 50 starts at 3200 + 2560 = 5760, the upper edge of the pause, and so leaves it upwards at
// once. From 49 it starts at 3136, with nothing added.
void TCustomWheel::BeginMove() {
    dragStartValue_ = Value();
    dragPosition_ = PositionOf(Value());
    atPause_ = false;
    if (ignorePauses_)
        return;
    const double at = PositionOf(Value());
    for (const std::int32_t p : pauses_) {
        if (at >= PositionOf(p)) {
            dragPosition_ += PauseWidth();
            if (at == PositionOf(p))
                atPause_ = true;
        }
    }
}

void TCustomWheel::MoveBy(double delta, TShiftState shift) {
    if (delta == 0)
        return;
    double m = delta * moveSpeed_;
    // Without a fine-mode key or button the movement is multiplied up. At speed 32 and divisor 4,
    // a pixel gives 128 sub-units or 2 steps, in fine mode 32 or half a step.
    if ((shift & slowMask_) == 0)
        m *= slowMotionDiv_;
    // Fractions of a step stay here between calls, so slow drags add up. The position is not
    // clamped: without wwEndless, travel beyond a bound has to be taken back before the value
    // moves again.
    dragPosition_ += m;
    if (HasOption(WO::wwEndless)) {
        // One full turn, with the width of the pauses included as BeginMove counts them. fmod
        // keeps the sign, so a negative remainder gets one period added.
        double period = (static_cast<double>(Max()) - Min() + 1) * 16.0 * slowMotionDiv_;
        if (!ignorePauses_)
            period += static_cast<double>(pauses_.size()) * PauseWidth();
        if (period > 0) {
            dragPosition_ = std::fmod(dragPosition_, period);
            if (dragPosition_ < 0)
                dragPosition_ += period;
        }
    }
    if (atPause_) {
        // A drag that starts on a pause leaves it downwards at once.
        if (m < 0)
            dragPosition_ -= PauseWidth();
        atPause_ = false;
    }
    double b = dragPosition_;
    if (!ignorePauses_) {
        // Maps the widened axis back to values, and relies on pauses_ being in ascending order,
        // since it stops at the first pause not yet passed. With a pause at 50 (3200 to 5760), a
        // position of 4000 is held at 3200 and gives 50, while 5888 loses 2560 and gives 3328 / 64
        // = 52.
        for (const std::int32_t p : pauses_) {
            const double s = PositionOf(p);
            if (b >= s + PauseWidth()) {
                b -= PauseWidth();
                continue;
            }
            if (b >= s)
                b = s;
            break;
        }
    }
    const auto v = static_cast<std::int32_t>(Min() + Rnd(b / (16.0 * slowMotionDiv_)));
    const bool touch = (shift & (ss::Touch | ss::Pen)) != 0;
    // Touch and pen drags follow smoothly; a mouse drag jumps unless wwTweakSmoothing is set.
    ApplyValue(v, touch || HasOption(WO::wwTweakSmoothing) ? Motion::Smooth : Motion::Jump);
    if (HasOption(WO::wwDelayedChange))
        StartDelayedChange();
}

void TCustomWheel::StartDelayedChange() {
    if (!delayedChange_) {
        delayedChange_ = std::make_unique<support::TQuickTimer>();
        delayedChange_->SetInterval(kDelayedChangeMs);
        delayedChange_->SetOnTimer({&TCustomWheel::DelayedChangeTick, this});
    }
    // Off and on again restarts the wait, so the tick follows the last movement and not the first.
    delayedChange_->SetEnabled(false);
    delayedChange_->SetEnabled(true);
}

void TCustomWheel::DelayedChangeTick(void* object, support::TQuickTimer* sender) {
    // Switched off before the handler runs, so it fires once per lull, and a restart caused by the
    // handler is kept.
    sender->SetEnabled(false);
    auto* self = static_cast<TCustomWheel*>(object);
    if (self->OnRelease)
        self->OnRelease(*self);
}

void TCustomWheel::SetPressed(bool pressed) {
    if (pressed == pressed_)
        return;
    pressed_ = pressed;
    if (fxWhen_ == TFXWhen::FX_OnDemand)
        return;
    // A blinking highlight starts with the press even where FXWhen is not FX_OnPress. FX_OnDemand
    // has already left above, so there the highlight waits for direct SetFX calls.
    if (fxWhen_ == TFXWhen::FX_OnPress || fxBlink_ != TFXBlink::FX_NoBlink)
        SetFX(pressed);
}

void TCustomWheel::SetFX(bool on) {
    // wwShowDisabled refuses switching on but not off, so a lit highlight can still fade.
    if (on && HasOption(WO::wwShowDisabled))
        return;
    if (on == fxOn_)
        return;
    fxOn_ = on;
    // Without animation the level goes to its end value at once; otherwise FXStep moves it frame
    // by frame.
    if (support::TheSharedSettings().fancyAnimations < 1 ||
        !support::RegisterFrameCallback({&FXFrame, this}, false)) {
        support::UnregisterFrameCallback({&FXFrame, this});
        fxLevel_ = on ? 1.0f : 0.0f;
        VisualChanged();
    }
}

void TCustomWheel::FXStep() {
    const auto settle = [this](float level) {
        fxLevel_ = level;
        support::UnregisterFrameCallback({&FXFrame, this});
    };
    if (fxOn_) {
        // The distance to 1 shrinks by the decay factor, so the level nears 1 ever more slowly and
        // needs the thresholds to finish.
        fxLevel_ = static_cast<float>((fxLevel_ - 1.0) * support::DecayFactor(kFXRiseMs) + 1.0);
        if (fxLevel_ >= kFXTurnHigh) {
            const bool blinkTurns =
                fxBlink_ != TFXBlink::FX_NoBlink && (!pressed_ || fxWhen_ == TFXWhen::FX_OnDemand);
            // Turning back flips fxOn_ but keeps the callback, so the next frame starts the fall.
            // A blinking highlight stays lit while the wheel is pressed, except with FX_OnDemand;
            // a one-shot turns back even then.
            if (fxOneShot_ || blinkTurns)
                fxOn_ = false;
            else if (fxLevel_ >= kFXDoneHigh)
                settle(1.0f);
        }
    } else {
        fxLevel_ = static_cast<float>(fxLevel_ * support::DecayFactor(kFXFallMs));
        if (fxLevel_ <= kFXTurnLow) {
            // Asked near the bottom of the fall, before it settles: a blink starts over while the
            // mouse is over the wheel or the press is still held.
            const bool again = !HasOption(WO::wwShowDisabled) &&
                               ((fxBlink_ == TFXBlink::FX_BlinkOnOver && mouseOver_) ||
                                (pressed_ && fxWhen_ != TFXWhen::FX_OnDemand));
            if (again)
                fxOn_ = true;
            else if (fxLevel_ <= kFXDoneLow)
                settle(0.0f);
        }
    }
    VisualChanged();
}

int TCustomWheel::RepeatInterval(bool first) const {
    // Up to 32 steps the first repeat waits 240 ms and later ones 60 ms, so that a short press
    // moves a single step.
    const bool fewSteps = static_cast<std::int64_t>(Max()) - Min() <= 32;
    if (fewSteps)
        return first ? 240 : 60;
    return 30;
}

void TCustomWheel::RepeatStep(int& interval) {
    int g = Sign(repeatSpeed_);
    const int k = std::abs(repeatSpeed_);
    if (k > 1) {
        const double inputScale = DispMetrics().inputScale;
        // Each 32 units of speed above 1, times the input scale, halve the interval. At scale 1,
        // 30 ms becomes 15 at speed 33. At 97 it would be 3.75, so it is doubled to 7.5 and the
        // step with it.
        double t = std::max(interval * std::exp2((1.0 - k) / (32.0 * inputScale)), 1.0);
        // Faster than a tick every 6 ms: bigger steps instead.
        while (t < 6) {
            t *= 2;
            g *= 2;
        }
        interval = Rnd(t);
    }
    const int e = moveSpeed_ * std::abs(g);
    // Worked out in 64 bits so that a step near the integer limits cannot overflow. Speed 32 gives
    // 32 / 16 = 2 steps, and below 16 the step is still 1. Sign(g) is 0 at speed 0, which leaves
    // the value where it is.
    std::int64_t target = static_cast<std::int64_t>(Value()) + Sign(g) * (e > 15 ? e / 16 : 1);
    if (dragStartValue_ != kNone) {
        const std::int64_t start = dragStartValue_;
        // A step that would cross the start value lands on it: from 49 with a start of 50, a
        // target of 51 becomes 50.
        if ((Value() < start && target > start) || (Value() > start && target < start))
            target = start;
    }
    const bool tweak = HasOption(WO::wwTweakSmoothing);
    ApplyValue(static_cast<std::int32_t>(std::clamp<std::int64_t>(target, INT32_MIN, INT32_MAX)),
               tweak ? Motion::Smooth : Motion::Jump);
    if (!tweak)
        StopSmoothing();
}

std::int32_t TCustomWheel::IncZoneAt(int coord) {
    // Asking for a zone also forgets the last start value, so RepeatStep has none to stop on.
    dragStartValue_ = kNone;
    if (!HasOption(WO::wwIncMode) || !DragsVertically())
        return 0;
    const support::TDispMetrics& metrics = DispMetrics();
    const int top = HotRect().top;
    const int bottom = HotRect().bottom;
    const int h = bottom - top;
    return ZoneSpeed(coord, top, bottom, std::max(h / 3, metrics.Scaled(4)),
                     std::max(h / 8, metrics.Scaled(4)), true);
}

std::int32_t TCustomWheel::ZoneSpeed(int coord, int top, int bottom, int zone, int inner,
                                     bool scaled) const {
    const auto unscaled = [&](int x) { return scaled ? DispMetrics().Unscaled(x) : x; };
    // A held button keeps stepping anywhere in the zones; an idle mouse only in the inner part.
    const int floor = dragState_ != 0 ? 1 : 0;
    // Positive at the top, negative at the bottom. With 0..96, zones of 32 and an inner part of
    // 12, coordinate 2 gives 10 and 95 gives -12. Coordinate 20 works out at -8, which the floor
    // turns into 0 for an idle mouse and 1 for a held button.
    if (coord < top + zone)
        return std::max(Rnd(unscaled(top + inner - coord)), floor);
    if (coord > bottom - zone - 1)
        return std::min(Rnd(unscaled(bottom - inner - coord - 1)), -floor);
    return 0;
}

void TCustomWheel::StepBy(int units) {
    if (units == 0)
        return;
    const int e = moveSpeed_ * std::abs(units);
    const std::int64_t value = Value();
    std::int64_t target = value + Sign(units) * (e > 15 ? e / 16 : 1);
    // A step never jumps over a pause: it stops on the nearest one it would pass.
    for (const std::int32_t q : pauses_) {
        // Opposite signs mean the pause lies strictly between value and target. From 40 to 56 with
        // pauses at 45 and 50, the target becomes 45. Since each hit shortens the step, the order
        // of the list does not matter here.
        if (Sign(static_cast<double>(value - q)) == -Sign(static_cast<double>(target - q)) &&
            std::abs(q - value) < std::abs(target - value))
            target = q;
    }
    ApplyValue(static_cast<std::int32_t>(std::clamp<std::int64_t>(target, INT32_MIN, INT32_MAX)),
               Motion::Smooth);
}

void TCustomWheel::JumpToPause(int direction) {
    const int count = static_cast<int>(pauses_.size());
    int i = 0;
    // Finds the neighbouring pause, leaving -1 or count when there is none on that side. Both
    // scans take the last match, so they need the ascending order too.
    if (direction <= 0) {
        i = -1;
        for (int j = 0; j < count; ++j) {
            if (pauses_[j] < Value())
                i = j;
        }
    } else {
        i = count;
        for (int j = count - 1; j >= 0; --j) {
            if (pauses_[j] > Value())
                i = j;
        }
    }
    std::int32_t target = 0;
    // With three pauses, -1 wraps to index 2 and 3 wraps to 0. Without wwEndless, or with no
    // pauses, running off the list leads to Min or Max.
    if (HasOption(WO::wwEndless) && count > 0)
        target = pauses_[((count + i) % count + count) % count];
    else if (i < 0)
        target = Min();
    else if (i < count)
        target = pauses_[i];
    else
        target = Max();
    ApplyValue(target, Motion::Smooth);
}

// No value lies under any point here, and v is left alone; MouseDown reads it only when the Found
// bit is set.
int TCustomWheel::ValueAtPoint(int, int, std::int32_t&) {
    return 0;
}

void TCustomWheel::SetPauses(std::vector<std::int32_t> values) {
    pauses_ = std::move(values);
    Invalidate();
}

bool TCustomWheel::IgnoresTouchMouse(TShiftState shift) const {
    return (shift & ss::Touch) != 0 && (ControlStyle() & cs::TouchInput) != 0;
}

void TCustomWheel::UpdateZoneCursor() {
    if (repeatSpeed_ == 0) {
        if (zoneCursorShown_) {
            zoneCursorShown_ = false;
            SetCursor(userCursor_);
        }
        return;
    }
    namespace cur = platform::cursor;
    const bool up = repeatSpeed_ > 0;
    const int shape = orientation_ == TTrackBarOrientation::trVertical
                          ? (up ? cur::ZoneUp : cur::ZoneDown)
                          : (up ? cur::ZoneRight : cur::ZoneLeft);
    // The user's cursor is saved on the first switch only; going from one arrow to the other would
    // otherwise save an arrow as the user's.
    if (!zoneCursorShown_) {
        userCursor_ = Cursor();
        zoneCursorShown_ = true;
    }
    SetCursor(shape);
}

void TCustomWheel::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (IgnoresTouchMouse(shift))
        return;
    TCustomSelector::MouseDown(button, shift, x, y);
    // A second button during a gesture is ignored, and a right press is left to the popup menu if
    // there is one.
    if (dragState_ != 0 || (button == TMouseButton::mbRight && PopupMenu()))
        return;

    const bool alt = (shift & ss::Alt) != 0;
    const bool touchDoubleTap =
        (shift & ss::Double) && (shift & ss::Touch) && button == TMouseButton::mbLeft;
    if (button == TMouseButton::mbMiddle || (HasDefault() && (alt || touchDoubleTap))) {
        ResetToDefault();
        // dragState_ is still 0, so this does no gesture clean-up and passes the release on to the
        // base class, which has already seen the press.
        MouseUp(button, shift, x, y);
        ReleaseMouseFor(*this);
        SetMouseCapture(false);
        return;
    }

    const bool ctrl = (shift & ss::Ctrl) != 0;
    ignorePauses_ = (shift & ss::Shift) || ctrl;
    if (button == TMouseButton::mbRight ||
        (ctrl && (repeatSpeed_ != 0 || platform::IsKeyDown(platform::VK_RCONTROL)))) {
        std::int32_t v = 0;
        const int found = ValueAtPoint(x, y, v);
        if (found & vap::Found) {
            ChangeValue(v, true);
            MouseMove(0, x, y);
            ignorePauses_ = false;
            if (OnRelease)
                OnRelease(*this);
            if ((found & vap::KeepDrag) == 0)
                return;
            // The press goes on as a plain drag. The button or Ctrl key that began it could
            // otherwise select the fine mode, so the mask is emptied until MouseUp restores it.
            slowMask_ = 0;
            repeatSpeed_ = 0;
        }
    }

    if (button != TMouseButton::mbLeft)
        CaptureMouseFor(*this);
    if (ignorePauses_ && PauseMarkMode() > 0)
        VisualChanged();
    SetPressed(true);
    touchCross_ = 0;

    const bool touch = (shift & ss::Touch) != 0;
    if (button == TMouseButton::mbX1 || button == TMouseButton::mbX2) {
        repeatSpeed_ = button == TMouseButton::mbX1 ? -1 : 1;
        // At input scale 1, Shift raises the speed from 1 to 33, for which RepeatStep halves the
        // interval.
        if (shift & ss::Shift)
            repeatSpeed_ += Rnd(repeatSpeed_ * 32 * DispMetrics().inputScale);
        dragState_ = 1;
    } else if ((shift & ss::Shift) || touch) {
        // Shift or touch inside an increment zone drags instead of repeating.
        repeatSpeed_ = 0;
    }

    if (repeatSpeed_ != 0) {
        ignorePauses_ = true;
        // Gives 2 for a zone and 3 for an X button. The first step is made right here, and the
        // timer makes the rest.
        dragState_ += 2;
        // Fast clicks in a zone are separate presses, each a step.
        SetControlStyle(ControlStyle() & ~cs::DoubleClicks);
        if (dragState_ == 3)
            StartMouseRelocation(this, shift);
        else
            UpdateZoneCursor();
        int interval = RepeatInterval(true);
        RepeatStep(interval);
        support::StartRepeatTimer(interval, {&TCustomWheel::RepeatTick, this});
    } else {
        if (!StartMouseRelocation(this, shift)) {
            // Another control drags already: this press is not one.
            SetPressed(false);
            ReleaseMouseFor(*this);
            return;
        }
        touchMultiplier_ = HasOption(WO::wwFixedMoveSpeed) ? 1 : MouseRelocationMultiplier();
        dragState_ = 1;
        SetControlStyle(ControlStyle() | cs::DoubleClicks);
        // The linked wheel is prepared as well, because MouseMove passes it the movement on the
        // other axis.
        BeginMove();
        if (linkedWheel_)
            linkedWheel_->BeginMove();
    }
    if (fxWhen_ == TFXWhen::FX_OnOver)
        SetFX(true);
}

void TCustomWheel::RepeatTick(void* object, support::TQuickTimer* sender) {
    auto* self = static_cast<TCustomWheel*>(object);
    // Starts from the base interval each time, so the shortening does not build up from tick to
    // tick and follows a speed that MouseMove has changed meanwhile.
    int interval = self->RepeatInterval(false);
    self->RepeatStep(interval);
    if (sender->Interval() != interval)
        sender->SetInterval(interval);
}

void TCustomWheel::MouseMove(TShiftState shift, int x, int y) {
    if (IgnoresTouchMouse(shift))
        return;
    if (dragState_ == 1 && MouseRelocationOwner() == this) {
        const Point delta = ReadMouseRelocation();
        const double inputScale = DispMetrics().inputScale;
        double primary = delta.y / inputScale;
        double secondary = -delta.x / inputScale;
        if (orientation_ == TTrackBarOrientation::trHorizontal || HasOption(WO::wwFlipOrientation))
            std::swap(primary, secondary);
        if (MouseRelocationFromTouch() && !linkedWheel_) {
            // A finger wanders sideways; the further it has, the less the drag counts.
            touchCross_ += secondary;
            // The first 12 units of sideways travel are free, then every 100 halve the drag: at
            // 112 with a multiplier of 1, the factor is 0.5.
            const double e = std::abs(touchCross_) / touchMultiplier_ - 12;
            if (e > 0)
                primary *= std::exp2(-0.01 * e);
        }
        MoveBy(primary, shift);
        if (linkedWheel_)
            linkedWheel_->MoveBy(secondary, shift);
    } else if (dragState_ == 0 || dragState_ == 2) {
        // Also read during a zone repeat, so moving the held mouse changes speed or direction. At
        // 0 the timer keeps running without moving the value.
        repeatSpeed_ = IncZoneAt(orientation_ == TTrackBarOrientation::trHorizontal ? x : y);
        UpdateZoneCursor();
    }
    TCustomSelector::MouseMove(shift, x, y);
}

void TCustomWheel::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (IgnoresTouchMouse(shift))
        return;
    if (dragState_ > 0) {
        EndMouseRelocation(this);
        if (dragState_ >= 2) {
            support::StopRepeatTimer({&TCustomWheel::RepeatTick, this});
            repeatSpeed_ = 0;
            UpdateZoneCursor();
        }
        // A pending delayed OnRelease is dropped, so it cannot follow the one sent below.
        if (delayedChange_)
            delayedChange_->SetEnabled(false);
        // A repeat reports its end in any case, a drag only if the value differs from its start or
        // wwNeedRelease is set. The handler still sees the gesture's DragState.
        if ((dragState_ >= 2 || HasOption(WO::wwNeedRelease) || Value() != dragStartValue_) &&
            OnRelease)
            OnRelease(*this);
        SetPressed(false);
        dragState_ = 0;
        if (ignorePauses_ && PauseMarkMode() > 0)
            VisualChanged();
        ignorePauses_ = false;
        SetMouseButton(mouseButton_);
        if (fxWhen_ == TFXWhen::FX_OnOver && ((shift & ss::Touch) || !mouseOver_))
            SetFX(false);
        ReleaseMouseFor(*this);
    }
    TCustomSelector::MouseUp(button, shift, x, y);
}

bool TCustomWheel::DoMouseWheel(TShiftState shift, int delta, Point mousePos) {
    if (dragState_ != 0 || platform::IsMouseCaptured())
        return true;
    if (TCustomSelector::DoMouseWheel(shift, delta, mousePos))
        return true;
    int d = delta > 0 ? 1 : -1;
    if (orientation_ == TTrackBarOrientation::trHorizontal)
        d = -d;
    if (shift & ss::Alt) {
        JumpToPause(d);
    } else {
        // The size of delta is not used, just its sign. At move speed 32 a plain notch makes 8 ×
        // 32 / 16 = 16 steps, with Ctrl 8, and with Shift and a multiplier of 2, 32.
        int n = 8 * d;
        if (shift & ss::Ctrl)
            n /= 2;
        else if (shift & ss::Shift)
            n *= shiftSpeedMultiplier_;
        StepBy(n);
    }
    if (OnRelease)
        OnRelease(*this);
    return true;
}

bool TCustomWheel::DoGesture(const platform::GestureInfo& gesture, Point mousePos) {
    namespace g = platform::gesture;
    switch (gesture.id) {
    case g::Zoom:
    case g::Rotate: {
        const double now =
            gesture.id == g::Zoom ? gesture.argument : gesture.argument / g::ArgumentPerRadian;
        // The first message just records where the fingers are; later ones move by the difference
        // from the one before. Spreading them by 10 counts as 5 pixels, and turning by one radian
        // as 64.
        if (gesture.flags & g::Begin) {
            SetPressed(true);
            BeginMove();
        } else if (gesture.id == g::Zoom) {
            MoveBy((now - gesturePrevious_) * 0.5, 0);
        } else {
            MoveBy((gesturePrevious_ - now) * 64, 0);
        }
        gesturePrevious_ = now;
        if (gesture.flags & g::End) {
            if ((Value() != dragStartValue_ || HasOption(WO::wwNeedRelease)) && OnRelease)
                OnRelease(*this);
            SetPressed(false);
        }
        return true;
    }
    case g::TwoFingerTap:
        ResetToDefault();
        return true;
    default:
        return TCustomSelector::DoGesture(gesture, mousePos);
    }
}

void TCustomWheel::MouseEnter() {
    mouseOver_ = Enabled();
    if (fxWhen_ == TFXWhen::FX_OnOver) {
        // While the mouse is captured by a window other than the parent's input window, entering
        // does not change the highlight.
        const platform::WindowHandle capture = platform::GetCapture();
        const TWinControl* parent = Parent();
        if (!platform::IsMouseCaptured() ||
            (parent && parent->HandleAllocated() && capture == parent->InputWindow()))
            SetFX(mouseOver_);
    }
    TCustomSelector::MouseEnter();
}

void TCustomWheel::MouseLeave() {
    mouseOver_ = false;
    if (fxWhen_ == TFXWhen::FX_OnOver) {
        Invalidate();
        // mouseOver_ is already false, so the highlight survives leaving only while the wheel is
        // pressed.
        SetFX(mouseOver_ || pressed_);
    }
    repeatSpeed_ = 0;
    // During a repeat the cursor is left for MouseUp to put back.
    if (dragState_ == 0)
        UpdateZoneCursor();
    TCustomSelector::MouseLeave();
}

void TCustomWheel::ChangeScale(int m, int d) {
    if (m != d && d != 0) {
        // Multiplying first keeps precision, but the division drops the fraction: 5 scaled by 3/2
        // gives 7.
        hotSideX_ = hotSideX_ * m / d;
        hotSideY_ = hotSideY_ * m / d;
    }
    TCustomSelector::ChangeScale(m, d);
}

} // namespace varnel
