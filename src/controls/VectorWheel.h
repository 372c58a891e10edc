#pragma once

#include "controls/BaseVectorWheel.h"
#include "framework/Color.h"

#include <cstdint>
#include <numbers>

namespace varnel {

enum class TVectorWheelRailStyle {
    VWR_None,
    VWR_RulerIn,
    VWR_RulerOut,
    VWR_InterFillIn,
    VWR_InterFill,
    VWR_SolidRulerIn,
    VWR_SolidRulerOut,
    VWR_Gauge,
    VWR_FlatGauge,
    VWR_Line,
    VWR_RulerInAlt
};

enum class TVectorWheelPointerStyle {
    VWP_None,
    VWP_Dot,
    VWP_GlowDot,
    VWP_ShortLine,
    VWP_LongLine,
    VWP_LongestLine,
    VWP_BevelledLine,
    VWP_Hole,
    VWP_LongLineAlt
};

// A rotary knob drawn with vector shapes.
// FIXME: no painting, geometry or hit testing yet (the knob issue).
class TVectorWheel : public TBaseVectorWheel {
public:
    explicit TVectorWheel(TComponent* owner = nullptr);

    // Radians, counter-clockwise from the right; the sweep runs clockwise from start to end.
    float StartAngle() const { return startAngle_; }
    void SetStartAngle(float v) { startAngle_ = v; }
    float EndAngle() const { return endAngle_; }
    void SetEndAngle(float v) { endAngle_ = v; }

    TVectorWheelRailStyle RailStyle() const { return railStyle_; }
    void SetRailStyle(TVectorWheelRailStyle v) { railStyle_ = v; }
    TVectorWheelPointerStyle PointerStyle() const { return pointerStyle_; }
    void SetPointerStyle(TVectorWheelPointerStyle v) { pointerStyle_ = v; }

    TColor FillColor() const { return fillColor_; }
    void SetFillColor(TColor v) { fillColor_ = v; }
    TColor FillPressedColor() const { return fillPressedColor_; }
    void SetFillPressedColor(TColor v) { fillPressedColor_ = v; }
    TColor GearColor() const { return gearColor_; }
    void SetGearColor(TColor v) { gearColor_ = v; }
    TColor CapColor() const { return capColor_; }
    void SetCapColor(TColor v) { capColor_ = v; }

    // Sizes relative to the knob's radius.
    float GearSize() const { return gearSize_; }
    void SetGearSize(float v) { gearSize_ = v; }
    float CapSize() const { return capSize_; }
    void SetCapSize(float v) { capSize_ = v; }
    float GearShadowSize() const { return gearShadowSize_; }
    void SetGearShadowSize(float v) { gearShadowSize_ = v; }
    float CapShadowSize() const { return capShadowSize_; }
    void SetCapShadowSize(float v) { capShadowSize_ = v; }
    float DentSize() const { return dentSize_; }
    void SetDentSize(float v) { dentSize_ = v; }

private:
    float startAngle_ = static_cast<float>((1.5 - 1.0 / 7.0) * std::numbers::pi);
    float endAngle_ = static_cast<float>((1.5 + 1.0 / 7.0) * std::numbers::pi);
    TVectorWheelRailStyle railStyle_ = TVectorWheelRailStyle::VWR_Gauge;
    TVectorWheelPointerStyle pointerStyle_ = TVectorWheelPointerStyle::VWP_Dot;
    TColor fillColor_ = 3188991;
    TColor fillPressedColor_ = 3188991;
    TColor gearColor_ = 5064767;
    TColor capColor_ = 5064767;
    float gearSize_ = 0.9f;
    float capSize_ = 1.0f;
    float gearShadowSize_ = 0.1f;
    float capShadowSize_ = 0.2f;
    float dentSize_ = 0.1f;
};

} // namespace varnel
