/*
 * Builds the synth's editor form from its text resource and connects the controls to the plug-in.
 * The constructor loads the resource and picks the panel that moves into the host's window;
 * FormCreate then indexes the panel's selectors by tag, which doubles as the parameter number.
 * Edits go through CutoffWheelChange to Plug. A change of the filter position also starts a fade:
 * a frame callback advances filterPosFade_ and invalidates the button, whose paint handlers read
 * that value.
 */
#include "editor/SynthForm.h"

#include "FindEditorFormResource.h"
#include "controls/PaintBoxSelector.h"
#include "controls/RoundLed.h"
#include "editor/EditorClasses.h"
#include "editor/FilterPosLamp.h"
#include "editor/InfoEmblem.h"
#include "editor/SynthResModule.h"
#include "framework/FormResourceLoader.h"
#include "graphics/DIB.h"
#include "graphics/QuickFont.h"
#include "support/AnimationTimer.h"
#include "varnel/plugin.h"

#include <stdexcept>

namespace varnel {

namespace {

// The filter-position selector's background: red 87, green 88, blue 89 as a pixel value; its
// corner radius and frame stay 4 pixels on every display.
constexpr std::uint32_t kFilterPosColour = 5724249;
constexpr std::int32_t kFilterPosRadius = 4;

} // namespace

// The order matters to two users: entries 0 to 4 are the filter types shown by the wheel, entries
// 5 and 6 the captions of the two filter-position cells.
const std::array<std::u16string, 7> TSynthEditorForm::FilterTypeNames = {
    u"LOW PASS", u"HIGH PASS", u"BAND PASS", u"NOTCH", u"PEAK", u"PRE", u"POST"};

namespace {

constexpr std::string_view kResource = "SynthForm.qfr";

} // namespace

std::string_view TSynthEditorForm::ResourceText() {
    const auto text = FindEditorFormResource(kResource);
    if (!text)
        throw std::logic_error("form resource SynthForm.qfr is not compiled in");
    return *text;
}

TSynthEditorForm::TSynthEditorForm() : TSynthEditorForm(ResourceText()) {}

TSynthEditorForm::TSynthEditorForm(std::string_view resourceText) {
    // Registration comes before loading, so the editor's control classes are known when the
    // resource names them.
    RegisterEditorClasses();
    LoadFormResource(*this, resourceText, kResource);
    // A component that is missing and one of the wrong type both give a null pointer here, and
    // both stop construction: the form cannot work without its panel.
    synthPanel_ = dynamic_cast<TWPControlForm*>(FindComponent("SynthPanel"));
    if (!synthPanel_)
        throw std::logic_error("SynthForm.qfr has no SynthPanel");
    SetPanel(*synthPanel_);
    // This one may be absent; OnFX_Timer tests the pointer before it repaints.
    filterPosBtn_ = dynamic_cast<TControl*>(FindComponent("FilterPosBtn"));
}

TSynthEditorForm::~TSynthEditorForm() {
    // The service must never call a form that is gone.
    if (filterPosFading_ && support::HasAnimationService())
        support::UnregisterFrameCallback(FadeCallback());
}

void TSynthEditorForm::FormCreate(TComponent&) {
    // The first form of the process creates the module, which binds the menu references that
    // this form's resource left waiting for it.
    TSynthResModule::Shared();
    filterPosFading_ = false;
    filterPosFade_ = kFadeEnd;
    for (TControl* child : synthPanel_->Controls()) {
        // Only the panel's direct children are indexed. A tag outside 0 to kControlSlots - 1 is
        // passed over, and of two selectors with the same tag the later one keeps the slot.
        auto* selector = dynamic_cast<TCustomSelector*>(child);
        if (selector && child->Tag() >= 0 && child->Tag() < kControlSlots)
            controlByTag_[static_cast<std::size_t>(child->Tag())] = selector;
    }
    AdoptMainDisplayMetrics(*synthPanel_);
}

TCustomSelector* TSynthEditorForm::ControlByTag(int index) const {
    if (index < 0 || index >= kControlSlots)
        return nullptr;
    return controlByTag_[static_cast<std::size_t>(index)];
}

// Without a plug-in, or from a sender that is not a selector, the change is dropped. The edit is
// announced through NotifyParamEdited before HandleParameter takes the value.
void TSynthEditorForm::CutoffWheelChange(TComponent& sender) {
    auto* control = dynamic_cast<TCustomSelector*>(&sender);
    if (!Plug || !control)
        return;
    const std::int32_t index = control->Tag();
    const std::int32_t value = control->Value();
    Plug->NotifyParamEdited(index, value);
    Plug->HandleParameter(index, value,
                          VARNEL_PF_STORE | VARNEL_PF_SHOW_TEXT | VARNEL_PF_UPDATE_CONTROL);
}

void TSynthEditorForm::FilterTypeWheelGetText(TComponent&, std::int32_t thisValue,
                                              std::u16string& thisText) {
    // The wheel's range 0..4 keeps the value among the filter types; anything else keeps the
    // wheel's own text.
    if (thisValue >= 0 && thisValue <= 4)
        thisText = FilterTypeNames[static_cast<std::size_t>(thisValue)];
}

void TSynthEditorForm::FilterPosBtnChange(TComponent& sender) {
    CutoffWheelChange(sender);
    // The value is passed on for any selector, but only a paint-box selector starts the fade.
    if (dynamic_cast<TPaintBoxSelector*>(&sender))
        StartFilterPosFade();
}

// Each call builds the same pair of function and object, so the value given to
// UnregisterFrameCallback matches the one registered earlier.
platform::FrameCallback TSynthEditorForm::FadeCallback() {
    return {[](void* object, std::uintptr_t, std::uintptr_t, std::uintptr_t) {
                static_cast<TSynthEditorForm*>(object)->OnFX_Timer();
            },
            this};
}

void TSynthEditorForm::StartFilterPosFade() {
    // A change during a running fade starts it over; the old registration goes first, so the form
    // never has two and the fade keeps its speed.
    if (filterPosFading_)
        support::UnregisterFrameCallback(FadeCallback());
    filterPosFading_ = true;
    filterPosFade_ = 0.0f;
    support::RegisterFrameCallback(FadeCallback(), true);
}

// Runs once per frame. The fade ends on the first step that goes past kFadeEnd: the value is set
// back to exactly kFadeEnd, the callback is removed, and the button is repainted once more in its
// final state.
void TSynthEditorForm::OnFX_Timer() {
    filterPosFade_ += kFadeStep;
    if (filterPosFade_ > kFadeEnd) {
        filterPosFade_ = kFadeEnd;
        support::UnregisterFrameCallback(FadeCallback());
        filterPosFading_ = false;
    }
    if (filterPosBtn_)
        filterPosBtn_->Invalidate();
}

void TSynthEditorForm::FilterPosBtnPaint(TComponent& sender) {
    auto& selector = dynamic_cast<TControl&>(sender);
    TDIB* target = selector.Canvas().Target();
    if (!target)
        return;
    // A rounded rectangle over the whole selector: the frame gives the corners, the fill the
    // inside; the panel shows beyond the corners.
    const Rect r = selector.ClientRect();
    target->RoundedFrame(r, kFilterPosRadius, kFilterPosRadius, kFilterPosColour, 256);
    // The fill is inset by the radius on all four sides: a selector of 40 by 20 pixels gets a fill
    // of 32 by 12, and the frame covers the rest.
    target->FillRect({r.left + kFilterPosRadius, r.top + kFilterPosRadius,
                      r.right - kFilterPosRadius, r.bottom - kFilterPosRadius},
                     kFilterPosColour, 256);
}

void TSynthEditorForm::FilterPosBtnPaintCell(TComponent& sender, std::int32_t cellNum,
                                             float cellValue, Rect& r) {
    auto* selector = dynamic_cast<TPaintBoxSelector*>(&sender);
    TDIB* target = selector ? selector->Canvas().Target() : nullptr;
    // Only cells 0 and 1 exist; the test also keeps the name index 5 + cellNum at 5 (PRE) or 6
    // (POST), inside the array.
    if (!target || cellNum < 0 || cellNum > 1)
        return;
    const TFilterPosLamp lamp =
        TFilterPosLamp::For(r, cellValue, filterPosFade_, selector->DispMetrics());
    // The check box's default lamp colours, without a ring.
    PaintRoundLed(*target, static_cast<float>(lamp.centreX), static_cast<float>(lamp.centreY),
                  static_cast<float>(lamp.diameter), lamp.amount, TRoundLedColours{},
                  selector->DispMetrics().lw);
    TQuickFont& font = selector->QuickFont();
    Rect caption = lamp.caption;
    target->DrawTextRect(font, FilterTypeNames[static_cast<std::size_t>(5 + cellNum)], caption,
                         textflags::kVCentre, ColorToPixel(font.Color()), 256);
}

// Draws nothing when the sender is of another class or its canvas has no bitmap to draw on.
void TSynthEditorForm::InfoBtnPaint(TComponent& sender) {
    auto* button = dynamic_cast<TQuickGraphicControl*>(&sender);
    if (TDIB* target = button ? button->Canvas().Target() : nullptr)
        PaintInfoEmblem(*target, button->DispMetrics());
}

void TSynthEditorForm::WMUser() {
    if (Plug)
        controlByTag_[9]->SetEnabled(Plug->ParamValue(8) == 0);
}

} // namespace varnel
