#include "editor/PluginSupportForm.h"

#include "platform/Messages.h"
#include "platform/Window.h"

namespace varnel {

namespace {

std::intptr_t PanelProc(void*, platform::WindowHandle, std::uint32_t, std::uintptr_t,
                        std::intptr_t) {
    return 0;
}

} // namespace

TPluginSupportForm::~TPluginSupportForm() {
    // The panel may sit in the host's window, where destroying the form would not reach it.
    if (panelHandle_ && platform::IsWindow(panelHandle_))
        platform::DestroyWindow(panelHandle_);
    if (handle_ && platform::IsWindow(handle_))
        platform::DestroyWindow(handle_);
}

platform::WindowHandle TPluginSupportForm::Handle() {
    if (!handle_) {
        platform::WindowCreateInfo info;
        info.proc = &TPluginSupportForm::FormProc;
        info.context = this;
        info.width = Bounds().width;
        info.height = Bounds().height;
        handle_ = platform::CreateWindow(info);
    }
    return handle_;
}

platform::WindowHandle TPluginSupportForm::PanelHandle() {
    if (!panelHandle_) {
        platform::WindowCreateInfo info;
        info.proc = &PanelProc;
        info.parent = Handle();
        info.width = Bounds().width;
        info.height = Bounds().height;
        info.visible = true;
        panelHandle_ = platform::CreateWindow(info);
    }
    return panelHandle_;
}

void TPluginSupportForm::EmbedIntoWindow(std::intptr_t hostWindow) {
    auto parent = static_cast<platform::WindowHandle>(hostWindow);
    if (!platform::IsWindow(parent))
        parent = platform::AttachForeignWindow(static_cast<std::uint64_t>(hostWindow));
    const platform::WindowHandle panel = PanelHandle();
    platform::SetParent(panel, parent);
    platform::ShowWindow(panel, true);
}

void TPluginSupportForm::ReturnToForm() {
    platform::SetParent(PanelHandle(), Handle());
}

std::intptr_t TPluginSupportForm::FormProc(void* context, platform::WindowHandle,
                                           std::uint32_t message, std::uintptr_t, std::intptr_t) {
    if (message == platform::WM_USER)
        static_cast<TPluginSupportForm*>(context)->WMUser();
    return 0;
}

} // namespace varnel
