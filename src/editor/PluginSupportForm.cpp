/*
 * Moves one panel between this form and a window supplied by the host. Embedding and returning
 * both leave the panel without a parent control, attached only through its parent window.
 * HostWindow reads that state back, and SetFocus uses it to choose between the form's own focus
 * handling and the host's window.
 */
#include "editor/PluginSupportForm.h"

#include "platform/Input.h"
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
    if (hostWindow == 0) {
        panel_->SetVisible(false);
        panel_->SetParent(nullptr);
        panel_->SetParentWindow(0);
        return;
    }
    auto parent = static_cast<platform::WindowHandle>(hostWindow);
    // A handle the platform layer does not recognise as a window is attached as a foreign one, and
    // the result becomes the parent.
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

platform::WindowHandle TPluginSupportForm::HostWindow() const {
    if (!panel_ || panel_->Parent() || !panel_->HandleAllocated())
        return 0;
    const platform::WindowHandle parent = panel_->ParentWindow();
    // After ReturnToForm the panel also has a parent window and no Parent, so a null Parent alone
    // does not prove that a host holds it.
    return parent != 0 && parent != InputWindow() ? parent : 0;
}

void TPluginSupportForm::SetFocus() {
    const platform::WindowHandle host = HostWindow();
    if (host == 0) {
        TCustomWPForm::SetFocus();
        return;
    }
    const platform::WindowHandle panel = panel_->Handle();
    // Climbs from the focused window through its parents; reaching the panel means the focus is
    // already inside and must not be taken away.
    for (platform::WindowHandle h = platform::GetFocus(); h != 0; h = platform::GetParent(h)) {
        if (h == panel)
            return; // one of the editor's controls is active already
    }
    platform::SetFocus(host);
}

void TPluginSupportForm::WndProc(TMessage& message) {
    // Consumed here: the base classes never see WM_USER, and the result stays as the sender set
    // it.
    if (message.msg == platform::WM_USER) {
        WMUser();
        return;
    }
    TCustomWPForm::WndProc(message);
}

} // namespace varnel
