#include "editor/SynthResModule.h"

#include "FindEditorFormResource.h"
#include "controls/CustomSelector.h"
#include "editor/EditorClasses.h"
#include "framework/FormResourceLoader.h"
#include "framework/GlobalComponents.h"
#include "framework/MenuItem.h"

#include <memory>
#include <stdexcept>

namespace varnel {

namespace {

std::unique_ptr<TSynthResModule>& SharedSlot() {
    // The list of modules first: statics go in reverse order, and the module leaves that list
    // when the slot frees it.
    (void)FindModule({});
    static std::unique_ptr<TSynthResModule> module;
    return module;
}

} // namespace

TSynthResModule::TSynthResModule(TComponent* owner) : TDataModule(owner) {
    RegisterEditorClasses();
    constexpr std::string_view kResource = "SynthRes.qfr";
    const auto text = FindEditorFormResource(kResource);
    if (!text)
        throw std::logic_error("form resource SynthRes.qfr is not compiled in");
    LoadFormResource(*this, *text, kResource);
    wheelMenu_ = dynamic_cast<TPopupMenu*>(FindComponent("WheelMenu"));
    if (!wheelMenu_)
        throw std::logic_error("SynthRes.qfr has no WheelMenu");
}

TSynthResModule& TSynthResModule::Shared() {
    auto& slot = SharedSlot();
    if (!slot)
        slot = MakeComponent<TSynthResModule>();
    return *slot;
}

TSynthResModule* TSynthResModule::SharedIfCreated() {
    return SharedSlot().get();
}

void TSynthResModule::FreeShared() {
    // Out of the slot first, so nothing finds a module being destroyed.
    std::unique_ptr<TSynthResModule> module = std::move(SharedSlot());
}

void TSynthResModule::SynthResModuleCreate(TComponent&) {
    // FIXME: tints the process-wide popup-menu colours with 7894902 (the popup menu window
    // issue); the framework's menu has no colours yet.
}

void TSynthResModule::WheelMenuPopup(TComponent&) {
    TMenuItem& items = wheelMenu_->Items();
    if (TComponent* control = wheelMenu_->PopupComponent())
        items.SetTag(control->Tag());
    // The separator shows only between the menu's own items and the host's.
    if (items.Count() >= kOwnItems && items.Items(kOwnItems - 1).IsLine())
        items.Items(kOwnItems - 1).SetVisible(false);
    while (items.Count() > kOwnItems)
        items.Delete(items.Count() - 1);
    // FIXME: appends the host's entries for the parameter (host request 18), each clicking
    // EditEventsMenuClick (the context menu issue).
}

void TSynthResModule::ResetMenuClick(TComponent&) {
    if (auto* control = dynamic_cast<TCustomSelector*>(wheelMenu_->PopupComponent()))
        control->ResetToDefault();
}

void TSynthResModule::EditEventsMenuClick(TComponent&) {
    // FIXME: runs the host's entry (host request 0) for the popup control's instance (the
    // context menu issue); no host entry is listed yet, so nothing calls this.
}

} // namespace varnel
