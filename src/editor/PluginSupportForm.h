#pragma once

#include "editor/CustomWPForm.h"
#include "platform/Types.h"

#include <cstdint>

namespace varnel {

// Base of plug-in editor forms: a borderless form that is never shown itself and only owns the
// editor's controls. Its panel is the window that moves into the host's window.
class TPluginSupportForm : public TCustomWPForm {
public:
    TPluginSupportForm();

    // Plug-in forms stay hidden; only the panel is seen, inside the host's window.
    void SetVisible(bool) override {}

    // The panel's window, created on first request on the calling thread, which then owns it.
    platform::WindowHandle PanelHandle();

    // The panel becomes a child of the host's window and is shown. A handle that is not one of
    // this process's windows is taken as a window of the host's window system; 0 hides the
    // panel and leaves it without a parent window.
    void EmbedIntoWindow(std::intptr_t hostWindow);
    // The panel goes back under the hidden form, and so disappears from the host's window.
    void ReturnToForm();
    // The host's window while the panel is embedded, else 0.
    platform::WindowHandle HostWindow() const;

    // While embedded and none of the editor's windows has the keyboard, the host's window
    // takes it: the host keeps its shortcuts.
    void SetFocus() override;

    void WndProc(TMessage& message) override;

protected:
    // The windowed control that moves into the host's window.
    void SetPanel(TWinControl& panel) { panel_ = &panel; }
    // WM_USER arriving at the form's window.
    virtual void WMUser() {}

private:
    TWinControl* panel_ = nullptr;
};

} // namespace varnel
