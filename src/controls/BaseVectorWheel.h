#pragma once

#include "controls/CustomWheel.h"
#include "controls/OptionSet.h"
#include "framework/Color.h"

#include <cstdint>

namespace varnel {

enum class TVectorWheelOption {
    vwPointerOnCap,
    vwFillRuler,
    vwReflection,
    vwSnapRuler,
    vwSnapHandle,
    vwFillRail,
    vwAutoRailColor,
    vwAutoGearOutColor,
    vwRaiseCap,
    vwAltRulerPan,
    vwPointerWithGearColor
};
using TVectorWheelOptions = TOptionSet<TVectorWheelOption>;

// What the vector knob and slider share: the ruler and the rail colours.
// FIXME: the ruler ticks, the pauses built from them and the layout pass come with the knob
// issue.
class TBaseVectorWheel : public TCustomWheel {
public:
    explicit TBaseVectorWheel(TComponent* owner = nullptr);

    TVectorWheelOptions VectorOptions() const { return vectorOptions_; }
    void SetVectorOptions(TVectorWheelOptions v) { vectorOptions_ = v; }
    std::int32_t RulerBigSteps() const { return rulerBigSteps_; }
    void SetRulerBigSteps(std::int32_t v) { rulerBigSteps_ = v; }
    std::int32_t RulerSmallSteps() const { return rulerSmallSteps_; }
    void SetRulerSmallSteps(std::int32_t v) { rulerSmallSteps_ = v; }
    TColor RailColor() const { return railColor_; }
    virtual void SetRailColor(TColor v) { railColor_ = v; }
    TColor RailRingColor() const { return railRingColor_; }
    virtual void SetRailRingColor(TColor v) { railRingColor_ = v; }

private:
    TVectorWheelOptions vectorOptions_;
    std::int32_t rulerBigSteps_ = 8;
    std::int32_t rulerSmallSteps_ = 4;
    TColor railColor_ = 5064767;
    TColor railRingColor_ = clNone;
};

} // namespace varnel
