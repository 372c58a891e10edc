#pragma once

#include "controls/BaseVectorWheel.h"
#include "framework/Color.h"

#include <cstdint>

namespace varnel {

enum class TVectorSliderRulerStyle {
    VSRU_None,
    VSRU_Transparent,
    VSRU_RulerIn,
    VSRU_RulerOut,
    VSRU_InterFillIn,
    VSRU_InterFill
};

enum class TVectorSliderRailStyle {
    VSR_None,
    VSR_Line,
    VSR_Gauge,
    VSR_AltGauge,
    VSR_Carved,
    VSR_GaugeDarkCenter,
    VSR_GaugeDarkCenterAlt
};

enum class TVectorSliderHandleStyle {
    VSH_None,
    VSH_Classic,
    VSH_ClassicAlt,
    VSH_ClassicChromed,
    VSH_Mixer,
    VSH_Flat,
    VSH_SoftBumpKnob,
    VSH_ChromeKnob,
    VSH_ChromeKnob2,
    VSH_SimpleEqKnob,
    VSH_PointUp
};

// A fader drawn with vector shapes.
// FIXME: no layout, painting or hit testing yet (the slider issue); HandleSize keeps its value
// as given instead of taking its lowest bit from the display's thin line width.
class TVectorSlider : public TBaseVectorWheel {
public:
    explicit TVectorSlider(TComponent* owner = nullptr);

    TColor FillColor() const { return fillColor_; }
    void SetFillColor(TColor v) { fillColor_ = v; }
    TColor FillPressedColor() const { return fillPressedColor_; }
    void SetFillPressedColor(TColor v) { fillPressedColor_ = v; }
    TColor HandleColor() const { return handleColor_; }
    void SetHandleColor(TColor v) { handleColor_ = v; }

    // Pixels.
    std::int32_t RailSize() const { return railSize_; }
    void SetRailSize(std::int32_t v) { railSize_ = v; }
    std::int32_t RailPressedSize() const { return railPressedSize_; }
    void SetRailPressedSize(std::int32_t v) { railPressedSize_ = v; }
    // The handle's length along the rail.
    std::int32_t HandleSize() const { return handleSize_; }
    void SetHandleSize(std::int32_t v) { handleSize_ = v; }

    float RailOutline() const { return railOutline_; }
    void SetRailOutline(float v) { railOutline_ = v; }
    // The handle's width across the rail divided by its length.
    float HandleSizeAspect() const { return handleSizeAspect_; }
    void SetHandleSizeAspect(float v) { handleSizeAspect_ = v; }
    float HandleMiddle() const { return handleMiddle_; }
    void SetHandleMiddle(float v) { handleMiddle_ = v; }
    float HandleCornerAspect() const { return handleCornerAspect_; }
    void SetHandleCornerAspect(float v) { handleCornerAspect_ = v; }
    float ShadowSize() const { return shadowSize_; }
    void SetShadowSize(float v) { shadowSize_ = v; }

    TVectorSliderRulerStyle RulerStyle() const { return rulerStyle_; }
    void SetRulerStyle(TVectorSliderRulerStyle v) { rulerStyle_ = v; }
    TVectorSliderRailStyle RailStyle() const { return railStyle_; }
    void SetRailStyle(TVectorSliderRailStyle v) { railStyle_ = v; }
    TVectorSliderHandleStyle HandleStyle() const { return handleStyle_; }
    void SetHandleStyle(TVectorSliderHandleStyle v) { handleStyle_ = v; }

private:
    TColor fillColor_ = -1;
    TColor fillPressedColor_ = -1;
    TColor handleColor_ = 9932427;
    std::int32_t railSize_ = 2;
    std::int32_t railPressedSize_ = 2;
    std::int32_t handleSize_ = 30;
    float railOutline_ = 1.0f;
    float handleSizeAspect_ = 0.6f;
    float handleMiddle_ = 0.7f;
    float handleCornerAspect_ = 1.0f;
    float shadowSize_ = 0.2f;
    TVectorSliderRulerStyle rulerStyle_ = TVectorSliderRulerStyle::VSRU_RulerOut;
    TVectorSliderRailStyle railStyle_ = TVectorSliderRailStyle::VSR_Line;
    TVectorSliderHandleStyle handleStyle_ = TVectorSliderHandleStyle::VSH_Classic;
};

} // namespace varnel
