// The embedding on Linux: the host's X11 window through the runtime, which the module shares.
#include "EditorEmbedding.h"

#include "platform/FrameClock.h"
#include "platform/Messages.h"
#include "platform/Runtime.h"
#include "platform/Window.h"

namespace varnel::host {

namespace embedding {

void RequireDisplay() {
    if (platform::IsHeadless())
        throw HostError("the editor needs an X display (DISPLAY, VARNEL_PLATFORM=x11)");
}

platform::WindowHandle AttachParent(std::uint64_t nativeId) {
    return platform::AttachForeignWindow(nativeId);
}

void ForgetParent(platform::WindowHandle parent) {
    platform::ForgetForeignWindow(parent);
}

std::uint64_t NativeId(platform::WindowHandle window) {
    return platform::NativeWindowId(window);
}

int Width(platform::WindowHandle window) {
    return platform::GetWindowBounds(window).Width();
}

int Height(platform::WindowHandle window) {
    return platform::GetWindowBounds(window).Height();
}

void Pump() {
    platform::PumpMessages();
}

bool IsChildOf(platform::WindowHandle window, platform::WindowHandle parent) {
    return platform::IsWindow(window) && platform::GetParent(window) == parent;
}

int FrameIntervalMs() {
    // The editor holds the clock already; this reference only reads it.
    platform::FrameClock* clock = platform::AcquireFrameClock();
    const int interval = clock->TickInterval();
    clock->ReleaseService();
    return interval;
}

} // namespace embedding

} // namespace varnel::host
