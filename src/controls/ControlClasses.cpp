/*
 * Builds the tables by which a form resource's text reaches the controls: for the control classes
 * registered here, the class name, its parent, and each property name bound to a setter, an event
 * member or a nested font. RegisterControlClasses runs the three group functions once, after the
 * framework's own registration, and each group goes from base class to derived class. A class
 * lists just what it adds, since the parent type given to RegisterComponentClass links it to the
 * rest. Enumerations and sets also carry a list of member names whose positions must match the
 * enumerators' ordinals. Lists used by several properties come from the small functions at the
 * top, the others stand inline.
 */
#include "controls/ControlClasses.h"

#include "controls/BaseVectorWheel.h"
#include "controls/CustomQuickBtn.h"
#include "controls/CustomSelector.h"
#include "controls/CustomWheel.h"
#include "controls/NoPaintSelector.h"
#include "controls/PaintBoxSelector.h"
#include "controls/QuickBtn.h"
#include "controls/QuickCheckBox.h"
#include "controls/QuickLabel.h"
#include "controls/VectorBevel.h"
#include "controls/VectorCheckBox.h"
#include "controls/VectorDigiWheel.h"
#include "controls/VectorSlider.h"
#include "controls/VectorWheel.h"
#include "framework/ClassRegistry.h"

#include <mutex>
#include <string>
#include <vector>

namespace varnel {

namespace {

// Member names in ordinal order, as the enumerations declare them. Functions rather than
// constants: the module registers its classes while it is still being initialised.
using Names = std::vector<std::string>;

// The position in the list is the value: "FX_OnOver" stands at index 1 and so means
// TFXWhen::FX_OnOver, which is 1. The compiler can't compare strings with enumerators, so a new
// member has to be added at the same place here and in ControlTypes.h. Wheels and buttons both use
// this list for FXWhen.
Names FXWhenNames() {
    return {"FX_OnPress", "FX_OnOver", "FX_OnDemand"};
}
// Shared by the FXBlink property of TCustomWheel and of TCustomQuickBtn, so a change here alters
// what both accept.
Names FXBlinkNames() {
    return {"FX_NoBlink", "FX_BlinkOnPress", "FX_BlinkOnOver"};
}
// All thirteen members of TTextAlign, clockwise from the top left, then the centre, then the four
// bitmap placements. "ttaCenter" is therefore index 8, not 4 as it would be in row order. Sorting
// the list by rows would make existing resources select other alignments.
Names TextAlignNames() {
    return {"ttaTopLeft",     "ttaTop",        "ttaTopRight",    "ttaRight",  "ttaBottomRight",
            "ttaBottom",      "ttaBottomLeft", "ttaLeft",        "ttaCenter", "ttaBitmapLeft",
            "ttaBitmapRight", "ttaBitmapTop",  "ttaBitmapBottom"};
}
// Serves eight properties, the four corners of TVectorDigiWheel and the four of TCustomQuickBtn.
Names CornerStyleNames() {
    return {"BC_Square", "BC_Rounded_Medium", "BC_Drop_In_H", "BC_SharpSkew_V"};
}
// Follows TBtnFrameStyle, where the order carries meaning of its own: styles before
// FS_VectorTransparent (index 2) are the older looks and those after it are vector frames. A new
// style therefore has to go on the correct side of that entry, in the enumeration and here alike.
Names FrameStyleNames() {
    return {"FS_Bitmap",     "FS_Plain",     "FS_VectorTransparent",
            "FS_SoberPlain", "FS_DigiWheel", "FS_Pad2Color"};
}
// Names for a set, not for a single choice: a resource may give several at once, and each position
// identifies one TQuickBorderStyleOption. "bsxDouble", index 1, is the one a new TCustomQuickBtn
// starts with.
Names BorderStyleNames() {
    return {"bsxSingle",    "bsxDouble",  "bsxDoubleAlt", "bsxDoubleOutline", "bsxRoom",
            "bsxOpaque",    "bsxColor",   "bsxMiter",     "bsxBlackFill",     "bsxGradient",
            "bsxOldRaised", "bsxOldFlat", "bsxOldRounded"};
}
Names MouseButtonNames() {
    return {"mbLeft", "mbRight", "mbMiddle", "mbX1", "mbX2"};
}

// The 25 member names of TWheelOptions, ordinals 0 to 24. An insertion in the middle shifts each
// later name to another option, so it has to happen in the enumeration at the same time.
Names WheelOptionNames() {
    return {"wwAutoSize",
            "wwCentered",
            "wwRight",
            "wwEndless",
            "wwPause",
            "wwRulerPauses",
            "wwRulerPauses_Small",
            "wwShowDisabled",
            "wwNoMouseRelocation",
            "wwSmoothing",
            "wwTweakSmoothing",
            "wwBorder",
            "wwNoPress",
            "wwIncMode",
            "wwSliderIncMode",
            "wwNeedRelease",
            "wwDelayedChange",
            "wwNoVisSmoothing",
            "wwInvalidateHandle",
            "wwKnobBeforeMask",
            "wwFixedMoveSpeed",
            "wwFlipOrientation",
            "wwNoRightClick",
            "wwBigLine",
            "wwShadow"};
}
// Eleven names, from vwPointerOnCap at 0 to vwPointerWithGearColor at 10, in the order of
// TVectorWheelOption. They are registered once, on TBaseVectorWheel, and serve the knob and the
// slider.
Names VectorWheelOptionNames() {
    return {"vwPointerOnCap", "vwFillRuler",   "vwReflection",          "vwSnapRuler",
            "vwSnapHandle",   "vwFillRail",    "vwAutoRailColor",       "vwAutoGearOutColor",
            "vwRaiseCap",     "vwAltRulerPan", "vwPointerWithGearColor"};
}

// The 32 names of TTransBtnOption, ordinals 0 to 31. Reading the rows three at a time,
// "tbHasDownGlyph" is index 6 and "tbAutoSize" index 11, the two options that a new
// TCustomQuickBtn has on. The four members of TTransBtnOption2 are a separate enumeration with its
// own property, Options2, and must not be appended here.
Names TransBtnOptionNames() {
    return {"tbDirectClick",     "tbNoRelease",          "tbNoLostFocus",
            "tbShowPressed",     "tbShowDisabled",       "tbOnOver",
            "tbHasDownGlyph",    "tbHasDisabledGlyph",   "tbHasOnOverGlyph",
            "tbAutoOnOverGlyph", "tbAutoDisabledGlyph",  "tbAutoSize",
            "tbBorder",          "tbFocusParent",        "tbTransparent",
            "tbOwnPopupProp",    "tbFlatCornersOnPopup", "tbHiddenAnim",
            "tbDownArrow",       "tbHighlight",          "tbCanEdit",
            "tbSplitList",       "tbGlyphFromValue",     "tbNoText",
            "tbLeftPopupAlign",  "tbTextFillWidth",      "tbTextCenterUpper",
            "tbTextCenterGlyph", "tbTextMidEllipsis",    "tbNoAutoMargins",
            "tbTrashGlyph",      "tbLightenCaption"};
}

// Fourteen names for the label's Options property. "loHCenter" stands last, at 13, away from
// "loVCenter" at 3, because position follows the ordinal and not the subject.
Names QuickLabelOptionNames() {
    return {"loAutoSize", "loAutoWidth",    "loKeepInside",   "loVCenter",     "loVCenterUpper",
            "loWordWrap", "loEndEllipsis",  "loPathEllipsis", "loTransparent", "loNoFlicker",
            "loNoClicks", "loShowDisabled", "loNoMoveUp",     "loHCenter"};
}

// Adapts a control's QuickFont() accessor to the plain function that Record takes, so that
// FontOf<TQuickLabel> and the like can be passed by address. It must return a reference to the
// control's own font: the setters in DescribeQuickFont then change that object, where a copy would
// take the values and be thrown away. The control has to outlive any use of the reference.
template <typename C> TQuickFont& FontOf(C& control) {
    return control.QuickFont();
}

// Goes down the selector branch: TCustomSelector, then the wheels, then the cell selectors. Each
// parent is registered before the classes that name it, and a new class should be placed to keep
// that order. RegisterButtons relies on TCustomSelector being done here.
void RegisterSelectors() {
    // Root of this branch, so Min, Max, Value and the two events are listed here once and not
    // again for wheels, cell selectors or buttons. Properties are bound to setter functions, so a
    // value from a resource passes through the same code as one set by a program, while events are
    // bound to the event members themselves.
    RegisterComponentClass<TCustomSelector, TControl>("TCustomSelector")
        .Integer("Min", &TCustomSelector::SetMin)
        .Integer("Max", &TCustomSelector::SetMax)
        .Integer("Value", &TCustomSelector::SetValue)
        .Integer("DefaultValue", &TCustomSelector::SetDefaultValue)
        .Enumeration<THighVisibilityMode>("HighVisibility", &TCustomSelector::SetHighVisibility,
                                          {"HV_Off", "HV_Always", "HV_OnDown"})
        .Event("OnChange", &TCustomSelector::OnChange)
        .Event("OnRelease", &TCustomSelector::OnRelease);

    // "Options" is also a property name of TNoPaintSelector, TCustomQuickBtn and TQuickLabel, each
    // time with another set type. That works because none of these classes descends from another,
    // so one control meets a single meaning of the name.
    RegisterComponentClass<TCustomWheel, TCustomSelector>("TCustomWheel")
        .Integer("HotSideX", &TCustomWheel::SetHotSideX)
        .Integer("HotSideY", &TCustomWheel::SetHotSideY)
        .Integer("MoveSpeed", &TCustomWheel::SetMoveSpeed)
        .Integer("SlowMotionDiv", &TCustomWheel::SetSlowMotionDiv)
        .Integer("ShiftSpeedMultiplier", &TCustomWheel::SetShiftSpeedMultiplier)
        .Set<TWheelOptions>("Options", &TCustomWheel::SetOptions, WheelOptionNames())
        .Enumeration<TFXWhen>("FXWhen", &TCustomWheel::SetFXWhen, FXWhenNames())
        .Enumeration<TFXBlink>("FXBlink", &TCustomWheel::SetFXBlink, FXBlinkNames());

    // SetRailColor and SetRailRingColor are virtual. A pointer to a virtual member function still
    // dispatches on the object, so an override in a derived control runs although the property is
    // bound here. Registering them again further down would add nothing.
    RegisterComponentClass<TBaseVectorWheel, TCustomWheel>("TBaseVectorWheel")
        .Set<TVectorWheelOptions>("VectorOptions", &TBaseVectorWheel::SetVectorOptions,
                                  VectorWheelOptionNames())
        .Integer("RulerBigSteps", &TBaseVectorWheel::SetRulerBigSteps)
        .Integer("RulerSmallSteps", &TBaseVectorWheel::SetRulerSmallSteps)
        .Colour("RailColor", &TBaseVectorWheel::SetRailColor)
        .Colour("RailRingColor", &TBaseVectorWheel::SetRailRingColor);

    // The long inline lists are position-bound as well, and the names don't reveal it.
    // "VWR_RulerInAlt" is index 10 although "VWR_RulerIn" is 1, and "VWC_None" and "VWC_Nothing"
    // are two separate cap styles, 0 and 1. Dropping one as a duplicate would move the 21 cap
    // styles after it.
    RegisterComponentClass<TVectorWheel, TBaseVectorWheel>("TVectorWheel")
        .Float("StartAngle", &TVectorWheel::SetStartAngle)
        .Float("EndAngle", &TVectorWheel::SetEndAngle)
        .Enumeration<TVectorWheelRailStyle>("RailStyle", &TVectorWheel::SetRailStyle,
                                            {"VWR_None", "VWR_RulerIn", "VWR_RulerOut",
                                             "VWR_InterFillIn", "VWR_InterFill", "VWR_SolidRulerIn",
                                             "VWR_SolidRulerOut", "VWR_Gauge", "VWR_FlatGauge",
                                             "VWR_Line", "VWR_RulerInAlt"})
        .Enumeration<TVectorWheelPointerStyle>("PointerStyle", &TVectorWheel::SetPointerStyle,
                                               {"VWP_None", "VWP_Dot", "VWP_GlowDot",
                                                "VWP_ShortLine", "VWP_LongLine", "VWP_LongestLine",
                                                "VWP_BevelledLine", "VWP_Hole", "VWP_LongLineAlt"})
        .Enumeration<TVectorWheelPauseStyle>(
            "PauseStepStyle", &TVectorWheel::SetPauseStepStyle,
            {"VWPS_InRuler", "VWPS_None", "VWPS_Dot", "VWPS_Arc", "VWPS_Arrow", "VWPS_Ruler"})
        .Enumeration<TVectorWheelCapStyle>(
            "CapStyle", &TVectorWheel::SetCapStyle,
            {"VWC_None",        "VWC_Nothing",     "VWC_SoftBump", "VWC_SoftBump2",
             "VWC_GearBumpIn",  "VWC_GearBumpOut", "VWC_GearHole", "VWC_GearChrome",
             "VWC_SofterBump",  "VWC_Bevelled",    "VWC_GearGlow", "VWC_GearGlass",
             "VWC_GearOutline", "VWC_Chrome",      "VWC_Chrome2",  "VWC_Chrome3",
             "VWC_Chrome4",     "VWC_Chrome5",     "VWC_Chrome6",  "VWC_ColorRing",
             "VWC_LEDRing",     "VWC_BevelledAlt", "VWC_Flat"})
        .Enumeration<TVectorWheelGearStyle>("GearStyle", &TVectorWheel::SetGearStyle,
                                            {"VWG_None", "VWG_Smooth", "VWG_Cog", "VWG_Dented"})
        .Colour("FillColor", &TVectorWheel::SetFillColor)
        .Colour("FillPressedColor", &TVectorWheel::SetFillPressedColor)
        .Colour("GearColor", &TVectorWheel::SetGearColor)
        .Colour("CapColor", &TVectorWheel::SetCapColor)
        .Colour("CapPressedColor", &TVectorWheel::SetCapPressedColor)
        .Boolean("PreciseHitTest", &TVectorWheel::SetPreciseHitTest)
        .Float("GearSize", &TVectorWheel::SetGearSize)
        .Float("CapSize", &TVectorWheel::SetCapSize)
        .Float("GearShadowSize", &TVectorWheel::SetGearShadowSize)
        .Float("CapShadowSize", &TVectorWheel::SetCapShadowSize)
        .Float("DentSize", &TVectorWheel::SetDentSize);

    // Several property names match those of TVectorWheel but take their own enumerations, so the
    // lists can't be merged. In PauseStepStyle, for instance, "VSPS_Ruler" is index 4 here, while
    // the knob's "VWPS_Ruler" is index 5. Rail, pressed rail and handle sizes are integers,
    // whereas the finer measures such as HandlePinch are floats, and the builder call has to fit
    // the setter's parameter.
    RegisterComponentClass<TVectorSlider, TBaseVectorWheel>("TVectorSlider")
        .Enumeration<TTrackBarOrientation>("Orientation", &TVectorSlider::SetOrientation,
                                           {"trHorizontal", "trVertical"})
        .Colour("FillColor", &TVectorSlider::SetFillColor)
        .Colour("FillPressedColor", &TVectorSlider::SetFillPressedColor)
        .Colour("HandleColor", &TVectorSlider::SetHandleColor)
        .Colour("HandlePressedColor", &TVectorSlider::SetHandlePressedColor)
        .Float("HandlePinch", &TVectorSlider::SetHandlePinch)
        .Float("HandleBorder", &TVectorSlider::SetHandleBorder)
        .Float("HandleCornerSize", &TVectorSlider::SetHandleCornerSize)
        .Float("RulerPan", &TVectorSlider::SetRulerPan)
        .Enumeration<TVectorSliderPauseStyle>(
            "PauseStepStyle", &TVectorSlider::SetPauseStepStyle,
            {"VSPS_InRuler", "VSPS_None", "VSPS_Dot", "VSPS_Bar", "VSPS_Ruler", "VSPS_HorseShoe"})
        .Enumeration<TVectorSliderPointerStyle>(
            "PointerStyle", &TVectorSlider::SetPointerStyle,
            {"VSP_None", "VSP_CarvedLine", "VSP_FullCarvedLine", "VSP_CarvedLine2", "VSP_Band",
             "VSP_FullBand", "VSP_Opening", "VSP_Opening2", "VSP_SideDots", "VSP_Grid", "VSP_Holes",
             "VSP_ColorLine", "VSP_ColorDots"})
        .Integer("RailSize", &TVectorSlider::SetRailSize)
        .Integer("RailPressedSize", &TVectorSlider::SetRailPressedSize)
        .Integer("HandleSize", &TVectorSlider::SetHandleSize)
        .Float("RailOutline", &TVectorSlider::SetRailOutline)
        .Float("HandleSizeAspect", &TVectorSlider::SetHandleSizeAspect)
        .Float("HandleMiddle", &TVectorSlider::SetHandleMiddle)
        .Float("HandleCornerAspect", &TVectorSlider::SetHandleCornerAspect)
        .Float("ShadowSize", &TVectorSlider::SetShadowSize)
        .Enumeration<TVectorSliderRulerStyle>("RulerStyle", &TVectorSlider::SetRulerStyle,
                                              {"VSRU_None", "VSRU_Transparent", "VSRU_RulerIn",
                                               "VSRU_RulerOut", "VSRU_InterFillIn",
                                               "VSRU_InterFill"})
        .Enumeration<TVectorSliderRailStyle>("RailStyle", &TVectorSlider::SetRailStyle,
                                             {"VSR_None", "VSR_Line", "VSR_Gauge", "VSR_AltGauge",
                                              "VSR_Carved", "VSR_GaugeDarkCenter",
                                              "VSR_GaugeDarkCenterAlt"})
        .Enumeration<TVectorSliderHandleStyle>(
            "HandleStyle", &TVectorSlider::SetHandleStyle,
            {"VSH_None", "VSH_Classic", "VSH_ClassicAlt", "VSH_ClassicChromed", "VSH_Mixer",
             "VSH_Flat", "VSH_SoftBumpKnob", "VSH_ChromeKnob", "VSH_ChromeKnob2",
             "VSH_SimpleEqKnob", "VSH_PointUp"});

    // Descends from TCustomWheel and not from TBaseVectorWheel, so it gets no ruler or rail
    // properties. For the same reason its VectorOptions can be a different set, with
    // "vdVCenterUpper" as the one name, without clashing with the property of that name on the
    // knob and slider.
    RegisterComponentClass<TVectorDigiWheel, TCustomWheel>("TVectorDigiWheel")
        .String("Caption", &TVectorDigiWheel::SetCaption)
        .Enumeration<TTextAlign>("TextAlign", &TVectorDigiWheel::SetTextAlign, TextAlignNames())
        .Integer("NullValue", &TVectorDigiWheel::SetNullValue)
        .Enumeration<TVectorDigiWheelStyle>("Style", &TVectorDigiWheel::SetStyle,
                                            {"VDWS_Default", "VDWS_Simple", "VDWS_Transparent"})
        .Enumeration<TVectorDigiWheelArrowStyle>("ArrowStyle", &TVectorDigiWheel::SetArrowStyle,
                                                 {"VDWA_None", "VDWA_Default", "VDWA_Hollow"})
        .Set<TQuickBorderStyleEx>("BorderStyleEx", &TVectorDigiWheel::SetBorderStyleEx,
                                  BorderStyleNames())
        .Integer("ArrowGutter", &TVectorDigiWheel::SetArrowGutter)
        .Set<TVectorDigiWheelOptions>("VectorOptions", &TVectorDigiWheel::SetVectorOptions,
                                      {"vdVCenterUpper"})
        .Enumeration<TBtnCornerStyle>("TopLeftCorner", &TVectorDigiWheel::SetTopLeftCorner,
                                      CornerStyleNames())
        .Enumeration<TBtnCornerStyle>("TopRightCorner", &TVectorDigiWheel::SetTopRightCorner,
                                      CornerStyleNames())
        .Enumeration<TBtnCornerStyle>("BottomRightCorner", &TVectorDigiWheel::SetBottomRightCorner,
                                      CornerStyleNames())
        .Enumeration<TBtnCornerStyle>("BottomLeftCorner", &TVectorDigiWheel::SetBottomLeftCorner,
                                      CornerStyleNames())
        .Event("OnPaint", &TVectorDigiWheel::OnPaint)
        .Record<TQuickFont>("QuickFont", &FontOf<TVectorDigiWheel>, DescribeQuickFont)
        .Event("OnGetText", &TVectorDigiWheel::OnGetText);

    // Index 0 is "seCanSlide" and index 7 "seMultiImage". TPaintBoxSelector below inherits this
    // property, so the list is given once.
    RegisterComponentClass<TNoPaintSelector, TCustomSelector>("TNoPaintSelector")
        .Integer("NumCols", &TNoPaintSelector::SetNumCols)
        .Integer("NumRows", &TNoPaintSelector::SetNumRows)
        .Set<TSelectorOptions>("Options", &TNoPaintSelector::SetOptions,
                               {"seCanSlide", "seNoAutoMax", "seAnimate", "seEndless", "seAltOrder",
                                "seMustFit", "seCacheCellRect", "seMultiImage"});

    // OnPaint names its handler signature explicitly, void(TComponent&), while OnPaintCell leaves
    // the template argument out. If the type of the event member changes, the written signature
    // has to change with it.
    RegisterComponentClass<TPaintBoxSelector, TNoPaintSelector>("TPaintBoxSelector")
        .Boolean("NoFlicker", &TPaintBoxSelector::SetNoFlicker)
        .Boolean("Transparent", &TPaintBoxSelector::SetTransparent)
        .Record<TQuickFont>("QuickFont", &FontOf<TPaintBoxSelector>, DescribeQuickFont)
        .Event<void(TComponent&)>("OnPaint", &TPaintBoxSelector::OnPaint)
        .Event("OnPaintCell", &TPaintBoxSelector::OnPaintCell);
}

// Registers the button branch from TCustomQuickBtn down to TVectorCheckBox. It must follow
// RegisterSelectors, which registers the parent class TCustomSelector.
void RegisterButtons() {
    // The corner properties use the four public setters because the common SetCorner is private
    // and takes an index as well. FXType, FXWhen and FXBlink all have names beginning with "FX_",
    // but each is given its own list, so "FX_Blend" belongs to FXType alone. ShowDisabled and the
    // option "tbShowDisabled" are likewise distinct: the first goes to SetShowDisabled and its own
    // field, the second is a member of the Options set.
    RegisterComponentClass<TCustomQuickBtn, TCustomSelector>("TCustomQuickBtn")
        .String("Caption", &TCustomQuickBtn::SetCaption)
        .Set<TTransBtnOptions>("Options", &TCustomQuickBtn::SetOptions, TransBtnOptionNames())
        .Set<TTransBtnOptions2>("Options2", &TCustomQuickBtn::SetOptions2,
                                {"tbStayDown", "tbSorted", "tbNoTree", "tbKeepStateOnPopup"})
        .Enumeration<TBtnFrameStyle>("Style", &TCustomQuickBtn::SetStyle, FrameStyleNames())
        .Integer("Spacing", &TCustomQuickBtn::SetSpacing)
        .Enumeration<TTextAlign>("TextAlign", &TCustomQuickBtn::SetTextAlign, TextAlignNames())
        .Integer("AccelKey", &TCustomQuickBtn::SetAccelKey)
        .Colour("ExtraColor", &TCustomQuickBtn::SetExtraColor)
        .Set<TQuickBorderStyleEx>("BorderStyleEx", &TCustomQuickBtn::SetBorderStyleEx,
                                  BorderStyleNames())
        .Enumeration<TFXType>("FXType", &TCustomQuickBtn::SetFXType,
                              {"FX_None", "FX_Blend", "FX_Color", "FX_HRasterBlend"})
        .Enumeration<TFXWhen>("FXWhen", &TCustomQuickBtn::SetFXWhen, FXWhenNames())
        .Enumeration<TFXBlink>("FXBlink", &TCustomQuickBtn::SetFXBlink, FXBlinkNames())
        .Integer("FXAttack", &TCustomQuickBtn::SetFXAttack)
        .Integer("FXRelease", &TCustomQuickBtn::SetFXRelease)
        .Boolean("ShowDisabled", &TCustomQuickBtn::SetShowDisabled)
        .Enumeration<TBtnCornerStyle>("TopLeftCorner", &TCustomQuickBtn::SetTopLeftCorner,
                                      CornerStyleNames())
        .Enumeration<TBtnCornerStyle>("TopRightCorner", &TCustomQuickBtn::SetTopRightCorner,
                                      CornerStyleNames())
        .Enumeration<TBtnCornerStyle>("BottomRightCorner", &TCustomQuickBtn::SetBottomRightCorner,
                                      CornerStyleNames())
        .Enumeration<TBtnCornerStyle>("BottomLeftCorner", &TCustomQuickBtn::SetBottomLeftCorner,
                                      CornerStyleNames())
        .Enumeration<TPopupAlign>(
            "PopupAlign", &TCustomQuickBtn::SetPopupAlign,
            {"Popup_Right", "Popup_Bottom", "Popup_Normal", "Popup_Left", "Popup_Top"})
        .Enumeration<TMouseButton>("PopupButton", &TCustomQuickBtn::SetPopupButton,
                                   MouseButtonNames())
        .Record<TQuickFont>("QuickFont", &FontOf<TCustomQuickBtn>, DescribeQuickFont)
        .Event<void(TComponent&)>("OnClick", &TCustomQuickBtn::OnClick)
        .Event<void(TComponent&)>("OnPaintCaption", &TCustomQuickBtn::OnPaintCaption);

    // Down is published here and not on TCustomQuickBtn, although SetDown is declared there. The
    // check boxes, which share that base, therefore list Checked as their state property and don't
    // inherit Down from this entry.
    RegisterComponentClass<TQuickBtn, TCustomQuickBtn>("TQuickBtn")
        .Boolean("Down", &TQuickBtn::SetDown)
        .Event("OnPaint", &TQuickBtn::OnPaint)
        .Event("OnGetText", &TQuickBtn::OnGetText);

    // Adds one property to the button's. TVectorCheckBox names this class as its parent and so
    // receives Checked along with the captions, options and colours of TCustomQuickBtn.
    RegisterComponentClass<TQuickCheckBox, TCustomQuickBtn>("TQuickCheckBox")
        .Boolean("Checked", &TQuickCheckBox::SetChecked);

    // "VCS_RoundLed3" stands last, at index 7, and not beside "VCS_RoundLed2" at 1. Moving it next
    // to its relatives would change the meaning of the six names between them.
    RegisterComponentClass<TVectorCheckBox, TQuickCheckBox>("TVectorCheckBox")
        .Integer("CheckSize", &TVectorCheckBox::SetCheckSize)
        .Enumeration<TVectorCheckBoxCheckStyle>(
            "CheckStyle", &TVectorCheckBox::SetCheckStyle,
            {"VCS_RoundLed", "VCS_RoundLed2", "VCS_Flat", "VCS_FlatRound", "VCS_RectangleLed",
             "VCS_RectangleLedVert", "VCS_SoftBar", "VCS_RoundLed3"})
        .Colour("CheckOffColor", &TVectorCheckBox::SetCheckOffColor)
        .Colour("CheckOnColor", &TVectorCheckBox::SetCheckOnColor)
        .Colour("CheckGlossColor", &TVectorCheckBox::SetCheckGlossColor);
}

// These two classes descend straight from TControl and from neither of the other groups, so this
// function needs just the framework's classes to be registered first.
void RegisterDecorations() {
    // Centre has a different position in the two placement lists: "taCenter" is index 2, after
    // left and right, while "tlCenter" is index 1, between top and bottom. Making them look alike
    // would swap right-aligned and centred captions.
    RegisterComponentClass<TQuickLabel, TControl>("TQuickLabel")
        .String("Caption", &TQuickLabel::SetCaption)
        .Enumeration<TQuickLabelStyle>(
            "Style", &TQuickLabel::SetStyle,
            {"QL_Square", "QL_Rounded", "QL_RoundedTop", "QL_RoundedBottom", "QL_RoundedSubtle"})
        .Set<TQuickLabelOptions>("Options", &TQuickLabel::SetOptions, QuickLabelOptionNames())
        .Enumeration<TAlignment>("Alignment", &TQuickLabel::SetAlignment,
                                 {"taLeftJustify", "taRightJustify", "taCenter"})
        .Enumeration<TTextLayout>("Layout", &TQuickLabel::SetLayout,
                                  {"tlTop", "tlCenter", "tlBottom"})
        .Record<TQuickFont>("QuickFont", &FontOf<TQuickLabel>, DescribeQuickFont);

    // Twelve styles, 0 to 11, with the rounded variants spread through the list: "VB_PlainRounded"
    // is 5, "VB_OpaqueDoubleRounded" 7 and "VB_OpaqueSingleRounded" 8. New styles belong wherever
    // the enumeration has them, not beside a similar name.
    RegisterComponentClass<TVectorBevel, TControl>("TVectorBevel")
        .Enumeration<TVectorBevelStyle>(
            "Style", &TVectorBevel::SetStyle,
            {"VB_Single", "VB_OpaqueSingle", "VB_Plain", "VB_ShadowSplit_Up", "VB_ShadowSplit_Down",
             "VB_PlainRounded", "VB_OpaqueDouble", "VB_OpaqueDoubleRounded",
             "VB_OpaqueSingleRounded", "VB_PlainRoundedTop", "VB_PlainRoundedBottom",
             "VB_PlainRoundedGradient"});
}

} // namespace

// One description serves the QuickFont property of four classes: TVectorDigiWheel,
// TPaintBoxSelector, TCustomQuickBtn and TQuickLabel. For "QuickFont.Height = 12.0" the part
// before the dot selects the Record entry, whose FontOf function yields the control's font, and
// "Height" selects SetHeight on that font. A field added here thus becomes available to all four.
// It stands outside the unnamed namespace because the header declares it.
void DescribeQuickFont(PropertyBuilder<TQuickFont>& font) {
    font.String("Name", &TQuickFont::SetName)
        .Float("Height", &TQuickFont::SetHeight)
        .Float("Aspect", &TQuickFont::SetAspect)
        .Float("Weight", &TQuickFont::SetWeight)
        .Float("Italic", &TQuickFont::SetItalic)
        .Float("Sharpness", &TQuickFont::SetSharpness)
        .Enumeration<TQuickFontFilter>("Filter", &TQuickFont::SetFilter,
                                       {"QFF_None", "QFF_Default", "QFF_Sharper", "QFF_Smoother",
                                        "QFF_Greyscale", "QFF_Blur", "QFF_LightShadow",
                                        "QFF_StrongShadow", "QFF_Glow", "QFF_OutGlow"})
        .Float("XSpacing", &TQuickFont::SetXSpacing)
        .Float("YSpacing", &TQuickFont::SetYSpacing)
        .Float("MaxXSpacing", &TQuickFont::SetMaxXSpacing)
        .Colour("Color", &TQuickFont::SetColor);
}

void RegisterControlClasses() {
    // std::once_flag has a constexpr constructor, so the flag is ready without any run-time
    // initialisation of its own, even when the call comes while the module is still being
    // initialised.
    static std::once_flag once;
    // Threads that arrive during the first run wait until it has finished, so on return the
    // classes are registered for every caller. If a step throws, the flag stays unset, the
    // exception reaches the caller, and the next call starts again from the first step. The
    // functions called inside must not call RegisterControlClasses themselves, as they would wait
    // on their own run.
    std::call_once(once, [] {
        // Comes first because TCustomSelector, TQuickLabel and TVectorBevel name the framework's
        // TControl as their parent.
        RegisterFrameworkClasses();
        RegisterSelectors();
        RegisterButtons();
        RegisterDecorations();
    });
}

} // namespace varnel
