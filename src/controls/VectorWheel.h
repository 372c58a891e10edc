#pragma once

#include "controls/BaseVectorWheel.h"
#include "framework/Color.h"
#include "graphics/DIB.h"

#include <cstdint>
#include <functional>
#include <numbers>

namespace varnel {

enum class TVectorWheelPauseStyle {
    VWPS_InRuler,
    VWPS_None,
    VWPS_Dot,
    VWPS_Arc,
    VWPS_Arrow,
    VWPS_Ruler
};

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

enum class TVectorWheelCapStyle {
    VWC_None,
    VWC_Nothing,
    VWC_SoftBump,
    VWC_SoftBump2,
    VWC_GearBumpIn,
    VWC_GearBumpOut,
    VWC_GearHole,
    VWC_GearChrome,
    VWC_SofterBump,
    VWC_Bevelled,
    VWC_GearGlow,
    VWC_GearGlass,
    VWC_GearOutline,
    VWC_Chrome,
    VWC_Chrome2,
    VWC_Chrome3,
    VWC_Chrome4,
    VWC_Chrome5,
    VWC_Chrome6,
    VWC_ColorRing,
    VWC_LEDRing,
    VWC_BevelledAlt,
    VWC_Flat
};

enum class TVectorWheelGearStyle { VWG_None, VWG_Smooth, VWG_Cog, VWG_Dented };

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

// What painting may change just before it draws.
struct TParams_VectorWheel {
    TColor fillColor = clWhite;
};

// A rotary knob drawn with vector shapes, sitting at the top of its client area. Angles are
// mathematical (counter-clockwise, y up); the pointer turns clockwise from StartAngle through
// the sweep to EndAngle, leaving the gap between them (at the bottom by default).
class TVectorWheel : public TBaseVectorWheel {
public:
    using TAdjustParamsEvent = std::function<void(TComponent& sender, TParams_VectorWheel&)>;
    using TGhostCircleEvent =
        std::function<void(TComponent& sender, TColor& color, float& sa, float& ea, float& a)>;

    explicit TVectorWheel(TComponent* owner = nullptr);

    float StartAngle() const { return startAngle_; }
    void SetStartAngle(float v);
    float EndAngle() const { return endAngle_; }
    void SetEndAngle(float v);

    TVectorWheelPauseStyle PauseStepStyle() const { return pauseStepStyle_; }
    void SetPauseStepStyle(TVectorWheelPauseStyle v);
    TVectorWheelRailStyle RailStyle() const { return railStyle_; }
    void SetRailStyle(TVectorWheelRailStyle v);
    TVectorWheelCapStyle CapStyle() const { return capStyle_; }
    void SetCapStyle(TVectorWheelCapStyle v);
    TVectorWheelGearStyle GearStyle() const { return gearStyle_; }
    void SetGearStyle(TVectorWheelGearStyle v);
    TVectorWheelPointerStyle PointerStyle() const { return pointerStyle_; }
    void SetPointerStyle(TVectorWheelPointerStyle v);

    TColor FillColor() const { return fillColor_; }
    void SetFillColor(TColor v);
    TColor FillPressedColor() const { return fillPressedColor_; }
    void SetFillPressedColor(TColor v);
    TColor GearColor() const { return gearColor_; }
    void SetGearColor(TColor v);
    TColor CapColor() const { return capColor_; }
    void SetCapColor(TColor v);
    TColor CapPressedColor() const { return capPressedColor_; }
    void SetCapPressedColor(TColor v);
    // Rail, gear and cap at once.
    void SetWheelColor(TColor v);
    void SetRailColor(TColor v) override;
    // Darken80(RailColor) unless vwAutoGearOutColor; the light one keeps its hue and
    // saturation with 1.5 times the lightness.
    TColor GearOutColor() const { return gearOutColor_; }
    TColor LightGearColor() const { return lightGearColor_; }

    // Sizes relative to the knob's radius.
    float GearSize() const { return gearSize_; }
    void SetGearSize(float v);
    float CapSize() const { return capSize_; }
    void SetCapSize(float v);
    float GearShadowSize() const { return gearShadowSize_; }
    void SetGearShadowSize(float v);
    float CapShadowSize() const { return capShadowSize_; }
    void SetCapShadowSize(float v);
    float DentSize() const { return dentSize_; }
    void SetDentSize(float v);

    bool PreciseHitTest() const { return HasQuickFlag(qf::PreciseHitTest); }
    void SetPreciseHitTest(bool on) { SetQuickFlag(qf::PreciseHitTest, on); }

    // Geometry, in client pixels.
    double Radius() const;
    double CentreX() const;
    double CentreY() const;
    // Clockwise from StartAngle to EndAngle.
    double Sweep() const;
    double PointerAngle(double position) const;
    // The radius the cap base starts from (before CapSize and pressing).
    int GearRadius() const;
    // The cap's radius, which sinks by up to a dent as the highlight rises.
    double CapRadius() const;

    int ValueAtPoint(int x, int y, std::int32_t& v) override;
    std::int32_t IncZoneAt(int coord) override;
    int PauseMarkMode() const override;
    bool HitTest(Point p) const override;
    void UpdateLayout() override;
    Rect GetRect_Outside() const override;
    void Paint() override;

    TAdjustParamsEvent OnAdjustParams;
    TGhostCircleEvent OnGhostVectorCircle;

private:
    // Everything the gear and the cap (with its shadow) are drawn from. They do not move with
    // the value, so they are drawn once and the picture is reused while none of these (nor
    // the pixels beneath) changes.
    struct BodyLook {
        Rect outside;
        double cx = 0;
        double cy = 0;
        int lw = 1;
        int gearRadius = 0;
        double capRadius = 0;
        TVectorWheelGearStyle gearStyle = TVectorWheelGearStyle::VWG_None;
        TVectorWheelCapStyle capStyle = TVectorWheelCapStyle::VWC_SoftBump;
        float gearShadowSize = 0;
        float capShadowSize = 0;
        TColor gearColor = 0;
        TColor gearOutColor = 0;
        TColor lightGearColor = 0;
        TColor capColor = 0;
        friend bool operator==(const BodyLook&, const BodyLook&) = default;
    };

    void Changed();
    BodyLook CurrentBodyLook() const;
    void PaintPauseMarks(TDIB& target, TColor fill);
    void PaintRail(TDIB& target, TColor fill);
    bool BodyFits(const TDIB& target, const BodyLook& look, const Rect& area) const;
    void PaintBody(TDIB& target);
    static void PaintGear(TDIB& target, const BodyLook& look);
    static void PaintCap(TDIB& target, const BodyLook& look);
    void PaintPointer(TDIB& target, TColor fill);

    float startAngle_ = static_cast<float>((1.5 - 1.0 / 7.0) * std::numbers::pi);
    float endAngle_ = static_cast<float>((1.5 + 1.0 / 7.0) * std::numbers::pi);
    TVectorWheelPauseStyle pauseStepStyle_ = TVectorWheelPauseStyle::VWPS_Dot;
    TVectorWheelRailStyle railStyle_ = TVectorWheelRailStyle::VWR_Gauge;
    TVectorWheelCapStyle capStyle_ = TVectorWheelCapStyle::VWC_SoftBump;
    TVectorWheelGearStyle gearStyle_ = TVectorWheelGearStyle::VWG_None;
    TVectorWheelPointerStyle pointerStyle_ = TVectorWheelPointerStyle::VWP_Dot;
    TColor fillColor_ = 3188991;
    TColor fillPressedColor_ = 3188991;
    TColor gearColor_ = 5064767;
    TColor capColor_ = 5064767;
    TColor capPressedColor_ = clNone;
    TColor gearOutColor_ = 0;
    TColor lightGearColor_ = 0;
    float gearSize_ = 0.9f;
    float capSize_ = 1.0f;
    float gearShadowSize_ = 0.1f;
    float capShadowSize_ = 0.2f;
    float dentSize_ = 0.1f;
    Rect outside_;
    // The body as last drawn and the pixels it was drawn over; empty until the first paint.
    TDIB body_;
    TDIB bodyUnder_;
    BodyLook bodyLook_;
};

} // namespace varnel
