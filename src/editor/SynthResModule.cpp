#include "editor/SynthResModule.h"

#include "FindEditorFormResource.h"
#include "controls/CustomSelector.h"
#include "editor/EditorClasses.h"
#include "editor/QuickMenuProp.h"
#include "editor/SynthForm.h"
#include "framework/FormResourceLoader.h"
#include "framework/GlobalComponents.h"
#include "framework/MenuItem.h"
#include "framework/TextConversion.h"
#include "varnel/plugin.h"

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

// Bits of a host entry's flags.
constexpr std::int32_t kEntryDisabled = 1;
constexpr std::int32_t kEntryChecked = 2;

} // namespace

TSynthResModule::TSynthResModule(TComponent* owner) : TDataModule(owner) {
    RegisterEditorClasses();
    constexpr std::string_view kResource = "SynthRes.qfr";
    const auto text = FindEditorFormResource(kResource);
    if (!text)
        throw std::logic_error("form resource SynthRes.qfr is not compiled in");
    LoadFormResource(*this, *text, kResource);
    wheelMenu_ = dynamic_cast<TQuickPopupMenu*>(FindComponent("WheelMenu"));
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
    TQuickMenuProp::Shared().SetTint(kMenuTint);
}

TEditorPlug* TSynthResModule::PopupPlug() const {
    TComponent* control = wheelMenu_->PopupComponent();
    auto* form = control ? dynamic_cast<TSynthEditorForm*>(control->Owner()) : nullptr;
    return form ? form->Plug : nullptr;
}

void TSynthResModule::WheelMenuPopup(TComponent&) {
    TMenuItem& items = wheelMenu_->Items();
    TComponent* control = wheelMenu_->PopupComponent();
    if (control)
        items.SetTag(control->Tag());
    // "Reset" is followed directly by the host's entries; the separator stays hidden.
    if (items.Count() >= kOwnItems && items.Items(kOwnItems - 1).IsLine())
        items.Items(kOwnItems - 1).SetVisible(false);
    // The previous popup's entries may be another parameter's or another instance's.
    while (items.Count() > kOwnItems)
        items.Delete(items.Count() - 1);
    TEditorPlug* plug = PopupPlug();
    if (!plug)
        return;
    const std::intptr_t index = control->Tag();
    for (std::intptr_t n = 0;; ++n) {
        const auto* entry = reinterpret_cast<const VarnelMenuEntry*>(
            plug->HostRequest(VARNEL_HOST_MENU_ENTRY, index, n));
        if (!entry)
            break;
        auto& item = TComponent::Create<TMenuItem>(items);
        item.SetCaption(Utf8ToUtf16(entry->Caption ? entry->Caption : ""));
        item.SetTag(static_cast<std::int32_t>(n));
        item.SetChecked((entry->Flags & kEntryChecked) != 0);
        item.SetEnabled((entry->Flags & kEntryDisabled) == 0);
        item.OnClick = [this](TComponent& sender) { EditEventsMenuClick(sender); };
        items.Add(item);
    }
}

void TSynthResModule::ResetMenuClick(TComponent&) {
    if (auto* control = dynamic_cast<TCustomSelector*>(wheelMenu_->PopupComponent()))
        control->ResetToDefault();
}

void TSynthResModule::EditEventsMenuClick(TComponent& sender) {
    // The chosen entry's own menu names the control, and so the instance: one menu serves
    // every editor of the process.
    auto* item = dynamic_cast<TMenuItem*>(&sender);
    TPopupMenu* menu = item ? item->ParentMenu() : nullptr;
    TComponent* control = menu ? menu->PopupComponent() : nullptr;
    auto* form = control ? dynamic_cast<TSynthEditorForm*>(control->Owner()) : nullptr;
    if (form && form->Plug)
        form->Plug->HostRequest(VARNEL_REQ_EDITOR, control->Tag(), item->Tag());
}

} // namespace varnel
