#include "editor/PluginSupportForm.h"

#include "platform/Messages.h"
#include "platform/Window.h"

namespace varnel {

TPluginSupportForm::TPluginSupportForm() {
    SetBorderStyle(TFormBorderStyle::bsNone);
}

platform::WindowHandle TPluginSupportForm::PanelHandle() {
    return panel_ ? panel_->Handle() : 0;
}

void TPluginSupportForm::EmbedIntoWindow(std::intptr_t hostWindow) {
    if (!panel_)
        return;
    auto parent = static_cast<platform::WindowHandle>(hostWindow);
    if (!platform::IsWindow(parent))
        parent = platform::AttachForeignWindow(static_cast<std::uint64_t>(hostWindow));
    // Parent window first, so that leaving the form moves the window straight into the host's.
    panel_->SetParentWindow(parent);
    panel_->SetParent(nullptr);
    panel_->HandleNeeded();
    panel_->SetVisible(true);
}

void TPluginSupportForm::ReturnToForm() {
    if (!panel_)
        return;
    panel_->SetParentWindow(Handle());
    panel_->SetParent(nullptr);
    panel_->HandleNeeded();
}

void TPluginSupportForm::WndProc(TMessage& message) {
    if (message.msg == platform::WM_USER) {
        WMUser();
        return;
    }
    TForm::WndProc(message);
}

} // namespace varnel
