#include "editor/SynthForm.h"

#include "FindEditorFormResource.h"
#include "editor/EditorClasses.h"
#include "editor/SynthResModule.h"
#include "framework/FormResourceLoader.h"
#include "varnel/plugin.h"

#include <stdexcept>

namespace varnel {

const std::array<std::u16string, 7> TSynthEditorForm::FilterTypeNames = {
    u"LOW PASS", u"HIGH PASS", u"BAND PASS", u"NOTCH", u"PEAK", u"PRE", u"POST"};

TSynthEditorForm::TSynthEditorForm() {
    RegisterEditorClasses();
    constexpr std::string_view kResource = "SynthForm.qfr";
    const auto text = FindEditorFormResource(kResource);
    if (!text)
        throw std::logic_error("form resource SynthForm.qfr is not compiled in");
    LoadFormResource(*this, *text, kResource);
    synthPanel_ = dynamic_cast<TWPControlForm*>(FindComponent("SynthPanel"));
    if (!synthPanel_)
        throw std::logic_error("SynthForm.qfr has no SynthPanel");
    SetPanel(*synthPanel_);
}

void TSynthEditorForm::FormCreate(TComponent&) {
    // The first form of the process creates the module, which binds the menu references that
    // this form's resource left waiting for it.
    TSynthResModule::Shared();
    for (TControl* child : synthPanel_->Controls()) {
        auto* selector = dynamic_cast<TCustomSelector*>(child);
        if (selector && child->Tag() >= 0 && child->Tag() < kControlSlots)
            controlByTag_[static_cast<std::size_t>(child->Tag())] = selector;
    }
    // FIXME: the panel adopts the display's metrics and scales from 96 pixels per inch (the
    // editor window issue).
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

void TSynthEditorForm::FilterTypeWheelGetText(TComponent&, std::int32_t thisValue,
                                              std::u16string& thisText) {
    // The wheel's range 0..4 keeps the value among the filter types; anything else keeps the
    // wheel's own text.
    if (thisValue >= 0 && thisValue <= 4)
        thisText = FilterTypeNames[static_cast<std::size_t>(thisValue)];
}

void TSynthEditorForm::FilterPosBtnChange(TComponent& sender) {
    CutoffWheelChange(sender);
    // FIXME: then starts the fade of the newly lit lamp when the sender is the paint-box
    // selector (the editor issue).
}

void TSynthEditorForm::FilterPosBtnPaint(TComponent&) {
    // FIXME: paints the selector's background (the editor issue).
}

void TSynthEditorForm::FilterPosBtnPaintCell(TComponent&, std::int32_t, float, Rect&) {
    // FIXME: paints a cell's lamp and caption (the editor issue).
}

void TSynthEditorForm::OnFX_Timer() {
    // FIXME: one frame of the filter-position fade (the editor issue).
}

void TSynthEditorForm::InfoBtnPaint(TComponent&) {
    // FIXME: paints the emblem (the editor issue).
}

void TSynthEditorForm::WMUser() {
    if (Plug)
        controlByTag_[9]->SetEnabled(Plug->ParamValue(8) == 0);
}

} // namespace varnel
