#pragma once

#include "controls/ControlTypes.h"
#include "controls/CustomSelector.h"
#include "controls/OptionSet.h"
#include "framework/Events.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace varnel {

namespace support {
class TQuickTimer;
}

enum class TWheelOption {
    wwAutoSize,
    wwCentered,
    wwRight,
    wwEndless,
    wwPause,
    wwRulerPauses,
    wwRulerPauses_Small,
    wwShowDisabled,
    wwNoMouseRelocation,
    wwSmoothing,
    wwTweakSmoothing,
    wwBorder,
    wwNoPress,
    wwIncMode,
    wwSliderIncMode,
    wwNeedRelease,
    wwDelayedChange,
    wwNoVisSmoothing,
    wwInvalidateHandle,
    wwKnobBeforeMask,
    wwFixedMoveSpeed,
    wwFlipOrientation,
    wwNoRightClick,
    wwBigLine,
    wwShadow
};
using TWheelOptions = TOptionSet<TWheelOption>;

enum class TTrackBarOrientation { trHorizontal, trVertical };

// What ValueAtPoint answers, as bits.
namespace vap {
constexpr int Found = 1;    // a value lies under the point
constexpr int KeepDrag = 2; // the press goes on as a drag afterwards
} // namespace vap

// A selector turned like a knob: what the knobs, the sliders and the digit wheel share. The
// mouse moves it relatively (the cursor hidden and kept away from the screen's edges), with a
// fine mode, wheel steps, reset to the default, detents (pauses), auto-repeat and touch
// gestures; what is painted is a display position that glides towards the value.
//
// Units: a value step is 16 × SlowMotionDiv sub-units of DragPosition, so one pixel of travel
// moves MoveSpeed / 16 steps (MoveSpeed / (16 × SlowMotionDiv) in fine mode). A pause holds
// the value for another 20 pixels of travel at normal speed.
class TCustomWheel : public TCustomSelector {
public:
    static constexpr std::int32_t kNone = kNoDefault; // DragStartValue when no gesture runs
    static constexpr int kDelayedChangeMs = 60;

    explicit TCustomWheel(TComponent* owner = nullptr);
    ~TCustomWheel() override;

    // Driven by the other mouse axis while this one is dragged.
    void SetLinkedWheel(TCustomWheel* wheel);

    // The hot rectangle is the client rectangle grown by these on each side.
    std::int32_t HotSideX() const { return hotSideX_; }
    void SetHotSideX(std::int32_t v);
    std::int32_t HotSideY() const { return hotSideY_; }
    void SetHotSideY(std::int32_t v);

    std::int32_t MoveSpeed() const { return moveSpeed_; }
    void SetMoveSpeed(std::int32_t v) { moveSpeed_ = v; }
    // 1..256.
    std::int32_t SlowMotionDiv() const { return slowMotionDiv_; }
    void SetSlowMotionDiv(std::int32_t v);
    std::int32_t ShiftSpeedMultiplier() const { return shiftSpeedMultiplier_; }
    void SetShiftSpeedMultiplier(std::int32_t v) { shiftSpeedMultiplier_ = v; }

    TWheelOptions Options() const { return options_; }
    bool HasOption(TWheelOption option) const { return options_.Contains(option); }
    void SetOptions(TWheelOptions options);
    TTrackBarOrientation Orientation() const { return orientation_; }
    virtual void SetOrientation(TTrackBarOrientation v);
    // Vertical after wwFlipOrientation.
    bool DragsVertically() const;

    TFXWhen FXWhen() const { return fxWhen_; }
    void SetFXWhen(TFXWhen v) { fxWhen_ = v; }
    TFXBlink FXBlink() const { return fxBlink_; }
    void SetFXBlink(TFXBlink v) { fxBlink_ = v; }

    TMouseButton MouseButton() const { return mouseButton_; }
    // Also chooses what selects the fine mode: Ctrl, or the other of the left and right
    // buttons.
    void SetMouseButton(TMouseButton v);

    const std::vector<std::int32_t>& Pauses() const { return pauses_; }
    double VisualPosition() const { return visualPosition_; }
    // (Value - Min) × InvVisualRange: where the display position glides to.
    double TargetPosition() const;
    double InvVisualRange() const { return invVisualRange_; }
    int DragState() const { return dragState_; }
    std::int32_t RepeatSpeed() const { return repeatSpeed_; }
    std::int32_t DragStartValue() const { return dragStartValue_; }
    double DragPosition() const { return dragPosition_; }
    float FXLevel() const { return fxLevel_; }
    bool FXOn() const { return fxOn_; }
    bool Pressed() const { return pressed_; }
    bool IgnorePauses() const { return ignorePauses_; }
    bool MouseOver() const { return mouseOver_; }

    double PositionOf(std::int32_t v) const;
    double PauseWidth() const;

    // The value model's operations, in the order descendants override them.
    void SetDefaultValue(std::int32_t v) override;
    void SetRangeBound(int index, std::int32_t bound) override;
    void ChangeValue(std::int32_t v, bool notify) override;
    virtual void BeginMove();
    // A movement in unscaled pixels, positive upwards (or rightwards).
    virtual void MoveBy(double delta, TShiftState shift);
    virtual void SetVisualPosition(double p);
    // 0: no pause marks; 1: pauses are being ignored; 2: pause marks shown.
    virtual int PauseMarkMode() const { return 0; }
    virtual void VisualChanged();
    virtual void SetPressed(bool pressed);
    virtual int RepeatInterval(bool first) const;
    virtual void RepeatStep(int& interval);
    // Signed auto-repeat speed for a mouse coordinate along the axis; 0 outside the zones.
    virtual std::int32_t IncZoneAt(int coord);
    virtual void StepBy(int units);
    // vap bits; v receives the value under the point.
    virtual int ValueAtPoint(int x, int y, std::int32_t& v);
    virtual void SetPauses(std::vector<std::int32_t> values);

    // How the display follows a value a gesture sets.
    enum class Motion { Jump, Smooth };
    // Every user gesture sets the value through here, and tells OnChange: endless wrap, and the
    // display jumps or follows smoothly.
    void ApplyValue(std::int32_t v, Motion motion);
    void UpdateVisual();
    void StopSmoothing();
    void JumpToPause(int direction);
    // The highlight's target; FXLevel follows on animation frames.
    void SetFX(bool on);
    void SetFXOneShot(bool on) { fxOneShot_ = on; }

    // One frame of each animation (the animation service calls them).
    void SmoothStep();
    void FXStep();

    void Loaded() override;

protected:
    void UpdateHotRect() override;
    void Notification(TComponent& component, Operation operation) override;
    void ChangeScale(int m, int d) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool DoMouseWheel(TShiftState shift, int delta, Point mousePos) override;
    bool DoGesture(const platform::GestureInfo& gesture, Point mousePos) override;
    void MouseEnter() override;
    void MouseLeave() override;

    // Whether painting and animation would be seen.
    bool ShowingOnScreen() const;
    // The increment-zone arrow while RepeatSpeed is not 0, else the user's cursor.
    void UpdateZoneCursor();
    bool IgnoresTouchMouse(TShiftState shift) const;
    // The increment-zone speed for a coordinate between top and bottom, with zones of `zone`
    // pixels at both ends whose inner `inner` pixels step at least once; in display pixels
    // (unscaled) when scaled.
    std::int32_t ZoneSpeed(int coord, int top, int bottom, int zone, int inner, bool scaled) const;
    void SetDragStartValue(std::int32_t v) { dragStartValue_ = v; }
    // For a SetVisualPosition that invalidates less than all of the control.
    void StoreVisualPosition(double p) { visualPosition_ = p; }

private:
    void RecomputeReciprocals();
    void StartDelayedChange();
    static void RepeatTick(void* object, support::TQuickTimer* sender);
    static void DelayedChangeTick(void* object, support::TQuickTimer* sender);

    TCustomWheel* linkedWheel_ = nullptr;
    std::int32_t hotSideX_ = 0;
    std::int32_t hotSideY_ = 0;
    std::vector<std::int32_t> pauses_;
    double visualPosition_ = 0;
    std::int32_t shiftSpeedMultiplier_ = 2;
    int dragState_ = 0;
    std::int32_t repeatSpeed_ = 0;
    std::int32_t dragStartValue_ = kNone;
    float fxLevel_ = 0;
    double invVisualRange_ = 1.0 / 65536;
    double dragPosition_ = 0;
    std::int32_t moveSpeed_ = 32;
    TTrackBarOrientation orientation_ = TTrackBarOrientation::trVertical;
    std::int32_t slowMotionDiv_ = 4;
    TWheelOptions options_{TWheelOption::wwAutoSize};
    bool atPause_ = false;
    bool pressed_ = false;
    bool ignorePauses_ = false;
    bool mouseOver_ = false;
    bool fxOn_ = false;
    bool fxOneShot_ = false;
    TFXWhen fxWhen_ = TFXWhen::FX_OnPress;
    TFXBlink fxBlink_ = TFXBlink::FX_NoBlink;
    TShiftState slowMask_ = ss::Ctrl | ss::Right;
    TMouseButton mouseButton_ = TMouseButton::mbLeft;

    // Touch drags: the multiplier of the relocation and the sideways travel so far.
    int touchMultiplier_ = 1;
    double touchCross_ = 0;
    // Gestures: the last distance (zoom) or angle (rotate).
    double gesturePrevious_ = 0;
    // The cursor the user set, while an increment-zone arrow stands in for it.
    int userCursor_ = 0;
    bool zoneCursorShown_ = false;
    std::unique_ptr<support::TQuickTimer> delayedChange_;
};

} // namespace varnel
