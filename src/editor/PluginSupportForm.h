#pragma once

#include "framework/Control.h"
#include "platform/Types.h"

#include <cstdint>

namespace varnel {

// Base of plug-in editor forms: a borderless form that is never shown itself and only owns the
// editor's controls. Its panel is the window that moves into the host's window.
class TPluginSupportForm : public TControl {
public:
    TPluginSupportForm() : TControl(nullptr) {}
    ~TPluginSupportForm() override;

    // The form's own (hidden) window and the panel's window, each created on first request on
    // the calling thread, which then owns it.
    platform::WindowHandle Handle();
    platform::WindowHandle PanelHandle();

    // The panel becomes a child of the host's window and is shown. A handle that is not one of
    // this process's windows is taken as a window of the host's window system.
    void EmbedIntoWindow(std::intptr_t hostWindow);
    // The panel goes back under the hidden form, and so disappears from the host's window.
    void ReturnToForm();

protected:
    // WM_USER arriving at the form's window.
    virtual void WMUser() {}

private:
    static std::intptr_t FormProc(void* context, platform::WindowHandle window,
                                  std::uint32_t message, std::uintptr_t wParam,
                                  std::intptr_t lParam);

    platform::WindowHandle handle_ = 0;
    platform::WindowHandle panelHandle_ = 0;
};

} // namespace varnel
