#pragma once

#include "controls/CustomWheel.h"
#include "controls/OptionSet.h"
#include "framework/Color.h"

#include <cstdint>
#include <vector>

namespace varnel {

class TDIB;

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

// A tick of the ruler: where along the travel (0..1) and how long; a negative size marks a big
// tick.
struct TRulerTick {
    float position = 0;
    float size = 1;
    friend bool operator==(const TRulerTick&, const TRulerTick&) = default;
};

// What the vector knob and slider share: the ruler (and pauses built from it), the rail colours
// and a layout pass that runs on resize, scaling and after loading.
class TBaseVectorWheel : public TCustomWheel {
public:
    explicit TBaseVectorWheel(TComponent* owner = nullptr);

    TVectorWheelOptions VectorOptions() const { return vectorOptions_; }
    bool HasVectorOption(TVectorWheelOption o) const { return vectorOptions_.Contains(o); }
    void SetVectorOptions(TVectorWheelOptions v);
    std::int32_t RulerBigSteps() const { return rulerBigSteps_; }
    void SetRulerBigSteps(std::int32_t v);
    std::int32_t RulerSmallSteps() const { return rulerSmallSteps_; }
    void SetRulerSmallSteps(std::int32_t v);
    const std::vector<TRulerTick>& RulerTicks() const { return ticks_; }
    TColor RailColor() const { return railColor_; }
    virtual void SetRailColor(TColor v);
    TColor RailRingColor() const { return railRingColor_; }
    virtual void SetRailRingColor(TColor v);

    // Rebuilds the pauses from the ruler (with wwRulerPauses or wwRulerPauses_Small).
    virtual void UpdatePauses();
    virtual void UpdateLayout() {}

    void SetPauses(std::vector<std::int32_t> values) override;
    void SetPressed(bool pressed) override;
    void Loaded() override;

protected:
    void Resize() override;
    void ChangeScale(int m, int d) override;
    // The value's tick positions along the travel, snapped to whole values.
    void RebuildRuler();
    // Sets the vector context on the target's origin and clip before vector drawing. The
    // context covers a pixel x with x..x + 1; a half-pixel shift puts its shapes on the pixel
    // centres that the bitmap's own anti-aliased routines sample.
    enum class PixelModel { Areas, Centres };
    static void PrepareVectorContext(TDIB& target, PixelModel model);

private:
    TVectorWheelOptions vectorOptions_;
    std::int32_t rulerBigSteps_ = 8;
    std::int32_t rulerSmallSteps_ = 4;
    TColor railColor_ = 5064767;
    TColor railRingColor_ = clNone;
    std::vector<TRulerTick> ticks_;
};

} // namespace varnel
