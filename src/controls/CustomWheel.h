#pragma once

#include "controls/ControlTypes.h"
#include "controls/CustomSelector.h"
#include "controls/OptionSet.h"
#include "framework/Events.h"

#include <cstdint>

namespace varnel {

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

// A selector turned like a knob: what the knobs, the sliders and the digit wheel share.
// FIXME: holds the settings only; dragging, the mouse wheel, pauses, auto-repeat, touch and the
// smoothed display position come with the knob issue.
class TCustomWheel : public TCustomSelector {
public:
    explicit TCustomWheel(TComponent* owner = nullptr);

    // The hot rectangle is the client rectangle grown by these on each side.
    std::int32_t HotSideX() const { return hotSideX_; }
    void SetHotSideX(std::int32_t v) { hotSideX_ = v; }
    std::int32_t HotSideY() const { return hotSideY_; }
    void SetHotSideY(std::int32_t v) { hotSideY_ = v; }

    // Value steps per 16 pixels of travel.
    std::int32_t MoveSpeed() const { return moveSpeed_; }
    void SetMoveSpeed(std::int32_t v) { moveSpeed_ = v; }
    // The fine mode divides the speed by this (1..256).
    std::int32_t SlowMotionDiv() const { return slowMotionDiv_; }
    void SetSlowMotionDiv(std::int32_t v) { slowMotionDiv_ = v; }
    std::int32_t ShiftSpeedMultiplier() const { return shiftSpeedMultiplier_; }
    void SetShiftSpeedMultiplier(std::int32_t v) { shiftSpeedMultiplier_ = v; }

    TWheelOptions Options() const { return options_; }
    void SetOptions(TWheelOptions options) { options_ = options; }
    TTrackBarOrientation Orientation() const { return orientation_; }
    void SetOrientation(TTrackBarOrientation v) { orientation_ = v; }

    TFXWhen FXWhen() const { return fxWhen_; }
    void SetFXWhen(TFXWhen v) { fxWhen_ = v; }
    TFXBlink FXBlink() const { return fxBlink_; }
    void SetFXBlink(TFXBlink v) { fxBlink_ = v; }

    TMouseButton MouseButton() const { return mouseButton_; }
    void SetMouseButton(TMouseButton v) { mouseButton_ = v; }

private:
    std::int32_t hotSideX_ = 0;
    std::int32_t hotSideY_ = 0;
    std::int32_t moveSpeed_ = 32;
    std::int32_t slowMotionDiv_ = 4;
    std::int32_t shiftSpeedMultiplier_ = 2;
    TWheelOptions options_{TWheelOption::wwAutoSize};
    TTrackBarOrientation orientation_ = TTrackBarOrientation::trVertical;
    TFXWhen fxWhen_ = TFXWhen::FX_OnPress;
    TFXBlink fxBlink_ = TFXBlink::FX_NoBlink;
    TMouseButton mouseButton_ = TMouseButton::mbLeft;
};

} // namespace varnel
