#pragma once

#include "controls/BaseVectorWheel.h"
#include "framework/Color.h"

#include <cstdint>
#include <functional>

namespace varnel {

enum class TVectorSliderPauseStyle {
    VSPS_InRuler,
    VSPS_None,
    VSPS_Dot,
    VSPS_Bar,
    VSPS_Ruler,
    VSPS_HorseShoe
};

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

enum class TVectorSliderPointerStyle {
    VSP_None,
    VSP_CarvedLine,
    VSP_FullCarvedLine,
    VSP_CarvedLine2,
    VSP_Band,
    VSP_FullBand,
    VSP_Opening,
    VSP_Opening2,
    VSP_SideDots,
    VSP_Grid,
    VSP_Holes,
    VSP_ColorLine,
    VSP_ColorDots
};

// What painting may change just before it draws; the fill range runs along the axis.
struct TParams_VectorSlider {
    TColor fillColor = clWhite;
    double fillStart = 0;
    double fillEnd = 0;
    int shadowSize = 0;
};

// A fader drawn with vector shapes. The layout numbers are along the axis for a vertical
// slider (y grows downwards, values upwards); a horizontal one uses the same numbers on a
// mirrored x, so that its values grow to the right.
class TVectorSlider : public TBaseVectorWheel {
public:
    using TAdjustParamsEvent = std::function<void(TComponent& sender, TParams_VectorSlider&)>;
    using TAdjustFillingEvent =
        std::function<void(TComponent& sender, TColor& color, TColor& pressedColor, Rect& r)>;

    explicit TVectorSlider(TComponent* owner = nullptr);

    TColor FillColor() const { return fillColor_; }
    void SetFillColor(TColor v);
    TColor FillPressedColor() const { return fillPressedColor_; }
    void SetFillPressedColor(TColor v);
    TColor HandleColor() const { return handleColor_; }
    void SetHandleColor(TColor v);
    TColor HandlePressedColor() const { return handlePressedColor_; }
    void SetHandlePressedColor(TColor v);

    // Pixels.
    std::int32_t RailSize() const { return railSize_; }
    void SetRailSize(std::int32_t v);
    std::int32_t RailPressedSize() const { return railPressedSize_; }
    void SetRailPressedSize(std::int32_t v);
    // The handle's length along the rail; its lowest bit is the display's thin line width's,
    // so that the handle stays centred on whole pixels.
    std::int32_t HandleSize() const { return handleSize_; }
    void SetHandleSize(std::int32_t v);

    float RailOutline() const { return railOutline_; }
    void SetRailOutline(float v);
    // The handle's width across the rail divided by its length.
    float HandleSizeAspect() const { return handleSizeAspect_; }
    void SetHandleSizeAspect(float v);
    float HandlePinch() const { return handlePinch_; }
    void SetHandlePinch(float v);
    float HandleBorder() const { return handleBorder_; }
    void SetHandleBorder(float v);
    float HandleCornerSize() const { return handleCornerSize_; }
    void SetHandleCornerSize(float v);
    float HandleMiddle() const { return handleMiddle_; }
    void SetHandleMiddle(float v);
    float HandleCornerAspect() const { return handleCornerAspect_; }
    void SetHandleCornerAspect(float v);
    float RulerPan() const { return rulerPan_; }
    void SetRulerPan(float v);
    float ShadowSize() const { return shadowSize_; }
    void SetShadowSize(float v);

    TVectorSliderPauseStyle PauseStepStyle() const { return pauseStepStyle_; }
    void SetPauseStepStyle(TVectorSliderPauseStyle v);
    TVectorSliderRulerStyle RulerStyle() const { return rulerStyle_; }
    void SetRulerStyle(TVectorSliderRulerStyle v);
    TVectorSliderRailStyle RailStyle() const { return railStyle_; }
    void SetRailStyle(TVectorSliderRailStyle v);
    TVectorSliderHandleStyle HandleStyle() const { return handleStyle_; }
    void SetHandleStyle(TVectorSliderHandleStyle v);
    TVectorSliderPointerStyle PointerStyle() const { return pointerStyle_; }
    void SetPointerStyle(TVectorSliderPointerStyle v);

    void SetOrientation(TTrackBarOrientation v) override;

    // The layout (UpdateLayout), along the axis as for a vertical slider.
    struct Layout {
        double handleWidth = 0; // across
        double handleBefore = 0;
        double handleAfter = 0;
        double handleHalfWidth = 0;
        int shadow = 0;
        double railLeft = 0;
        double railRight = 0;
        int carve = 0;
        double travelStart = 0;
        double travelEnd = 0;
        double rulerLeft = 0;
        double rulerRight = 0;
        double travelOrigin = 0;
        double travelLength = 0;
        Rect outside;
    };
    const Layout& GetLayout() const { return layout_; }
    // The handle at a display position, along and across as for a vertical slider.
    TRectD HandleRectAt(double position) const;
    // The same in client coordinates.
    Rect HandleClientRect(double position) const;

    int ValueAtPoint(int x, int y, std::int32_t& v) override;
    std::int32_t IncZoneAt(int coord) override;
    int PauseMarkMode() const override;
    void SetVisualPosition(double p) override;
    void RepeatStep(int& interval) override;
    void UpdateLayout() override;
    Rect GetRect_Outside() const override;
    void ChangeScale(int m, int d) override;
    void Paint() override;

    TAdjustParamsEvent OnAdjustParams;
    TAdjustFillingEvent OnAdjustFilling;

protected:
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    bool Vertical() const { return Orientation() == TTrackBarOrientation::trVertical; }
    // Client length along the axis, across it.
    int Along() const { return Vertical() ? Height() : Width(); }
    int Across() const { return Vertical() ? Width() : Height(); }
    // A client coordinate along the axis in the layout's terms, and back (pixel indices).
    int AlongOf(int x, int y) const { return Vertical() ? y : Width() - x - 1; }
    void Changed();
    void PaintRail(TDIB& target, TColor fill, double fillFrom, double fillTo, double widen);
    void PaintRuler(TDIB& target, TColor fill, double fillFrom, double fillTo);
    void PaintHandle(TDIB& target);
    void PaintPauseMarks(TDIB& target, TColor fill);
    // A rectangle given along and across as for a vertical slider, filled with the bitmap's
    // anti-aliased rectangle routine.
    void FillAxisRect(TDIB& target, double across1, double along1, double across2, double along2,
                      std::uint32_t pixel) const;

    TColor fillColor_ = -1;
    TColor fillPressedColor_ = -1;
    TColor handleColor_ = 9932427;
    TColor handlePressedColor_ = clNone;
    std::int32_t railSize_ = 2;
    std::int32_t railPressedSize_ = 2;
    std::int32_t handleSize_ = 30;
    float railOutline_ = 1.0f;
    float handleSizeAspect_ = 0.6f;
    float handlePinch_ = 0.0f;
    float handleBorder_ = 0.0f;
    float handleCornerSize_ = 0.0f;
    float handleMiddle_ = 0.7f;
    float handleCornerAspect_ = 1.0f;
    float rulerPan_ = 0.0f;
    float shadowSize_ = 0.2f;
    // How far apart the ruler keeps from the rail, in line widths.
    float rulerGap_ = 2.0f;
    TVectorSliderPauseStyle pauseStepStyle_ = TVectorSliderPauseStyle::VSPS_Dot;
    TVectorSliderRulerStyle rulerStyle_ = TVectorSliderRulerStyle::VSRU_RulerOut;
    TVectorSliderRailStyle railStyle_ = TVectorSliderRailStyle::VSR_Line;
    TVectorSliderHandleStyle handleStyle_ = TVectorSliderHandleStyle::VSH_Classic;
    TVectorSliderPointerStyle pointerStyle_ = TVectorSliderPointerStyle::VSP_CarvedLine;
    Layout layout_;
};

} // namespace varnel
