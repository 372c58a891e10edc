#include "editor/SynthForm.h"

#include "varnel/plugin.h"

namespace varnel {

namespace {

// The value controls in creation (z) order, with their designed bounds, ranges and values.
struct ValueControlLayout {
    const char* name;
    std::int32_t tag;
    int left, top, width, height;
    std::int32_t min, max, value, defaultValue;
    const char16_t* hint;
};

constexpr std::int32_t kNoDefault = TCustomSelector::kNoDefault;

constexpr ValueControlLayout kValueControls[] = {
    {"GainSlider", 0, 245, 10, 22, 138, 0, 160, 127, 127, u"|^b^aGain"},
    {"DryWetSlider", 1, 216, 10, 22, 138, 0, 128, 64, 64, u"|^b^aDry/Wet"},
    {"StepsWheel", 2, 69, 23, 30, 30, 1, 32768, 1, 1, u"|^b^aSteps"},
    {"FilterResWheel", 5, 160, 81, 40, 40, 0, 65536, 32768, 32768, u"|^b^aFilter Resonance"},
    {"FilterCutOffWheel", 6, 113, 81, 40, 40, 0, 65536, 32768, 32768, u"|^b^aFilter Cutoff"},
    {"ImpactWheel", 9, 69, 117, 30, 30, 0, 44100, 0, 0, u"|^b^aImpact"},
    {"PreserveWheel", 10, 69, 84, 30, 30, 0, 44100, 7500, 7500, u"|^b^aPreserve"},
    {"RelationWheel", 8, 69, 150, 30, 30, 0, 3, 0, 0, u"|^b^aRelation"},
    {"AmountWheel", 11, 69, 183, 30, 30, 0, 65536, 0, 0, u"|^b^aAmount"},
    {"FilterBtn", 3, 113, 7, 71, 17, 0, 1, 0, 0, u"|^b^aFilter On/Off"},
    {"FilterPosBtn", 7, 113, 131, 87, 27, 0, 1, 0, kNoDefault, u"|^b^aFilter Position"},
    {"FilterTypeWheel", 4, 113, 28, 87, 22, 0, 4, 0, 0, u"|^b^aFilter type"},
};

} // namespace

const std::array<std::u16string, 7> TSynthEditorForm::FilterTypeNames = {
    u"LOW PASS", u"HIGH PASS", u"BAND PASS", u"NOTCH", u"PEAK", u"PRE", u"POST"};

TSynthEditorForm::TSynthEditorForm() {
    SetName("SynthForm");
    SetColor(clBlack);
    SetClientSize(kWidth, kHeight);
    CreateComponents();
    OnCreate = [this](TComponent&) { FormCreate(); };
}

void TSynthEditorForm::CreateComponents() {
    auto& panel = Create<TWinControl>(*this);
    panel.SetName("SynthPanel");
    panel.SetBounds(0, 0, kWidth, kHeight);
    panel.SetColor(5921369);
    panel.SetParent(this);
    synthPanel_ = &panel;
    SetPanel(panel);

    for (const ValueControlLayout& layout : kValueControls) {
        auto& control = Create<TCustomSelector>(*this);
        // Properties arrive as a form resource gives them, bounds after the value.
        control.BeginLoading();
        control.SetName(layout.name);
        control.SetTag(layout.tag);
        control.SetBounds(layout.left, layout.top, layout.width, layout.height);
        control.SetValue(layout.value);
        control.SetMin(layout.min);
        control.SetMax(layout.max);
        control.SetDefaultValue(layout.defaultValue);
        control.SetHint(layout.hint);
        control.OnChange = [this](TComponent& sender) { CutoffWheelChange(sender); };
        control.SetParent(&panel);
        control.Loaded();
    }
}

void TSynthEditorForm::FormCreate() {
    for (TControl* child : synthPanel_->Controls()) {
        auto* selector = dynamic_cast<TCustomSelector*>(child);
        if (selector && child->Tag() >= 0 && child->Tag() < kControlSlots)
            controlByTag_[static_cast<std::size_t>(child->Tag())] = selector;
    }
}

TCustomSelector* TSynthEditorForm::ControlByTag(int index) const {
    if (index < 0 || index >= kControlSlots)
        return nullptr;
    return controlByTag_[static_cast<std::size_t>(index)];
}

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

void TSynthEditorForm::WMUser() {
    if (Plug)
        controlByTag_[9]->SetEnabled(Plug->ParamValue(8) == 0);
}

} // namespace varnel
