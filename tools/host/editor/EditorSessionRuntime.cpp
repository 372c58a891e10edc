// The host's window as a top-level window of the runtime, which the module shares.
#include "EditorSession.h"

#include "HostSystem.h"
#include "platform/Messages.h"
#include "platform/Runtime.h"
#include "platform/Window.h"

namespace varnel::host {

namespace {

constexpr int kLeft = 40;
constexpr int kTop = 40;

} // namespace

void EditorSession::ChooseBackend(const char* name) {
    SetEnvironment("VARNEL_PLATFORM", name);
}

platform::WindowHandle EditorSession::CreateHostWindow(bool* closed) {
    platform::WindowCreateInfo info;
    // The lambda captures nothing; its state arrives as the context pointer. It only notes the
    // close: the window itself stays until Hide destroys it.
    info.proc = [](void* context, platform::WindowHandle, std::uint32_t message, std::uintptr_t,
                   std::intptr_t) -> std::intptr_t {
        // Closing the host's window ends the session, as closing a plug-in window would.
        if (message == platform::WM_CLOSE) {
            *static_cast<bool*>(context) = true;
            platform::PostQuitMessage(0);
        }
        return 0;
    };
    // Points at the session's own flag, so the window must not outlive the session; the
    // destructor's Hide sees to that.
    info.context = closed;
    info.x = kLeft;
    info.y = kTop;
    // Only a starting size, as Show fits the window to the editor afterwards.
    info.width = 279;
    info.height = 220;
    const platform::WindowHandle window = platform::CreateWindow(info);
    if (window == 0)
        throw HostError("cannot create the host's window");
    return window;
}

void EditorSession::DestroyHostWindow(platform::WindowHandle window) {
    platform::DestroyWindow(window);
}

// Moves the bounds to the origin: a window from (40, 40) to (319, 260) gives 279 x 220.
platform::Rect EditorSession::InsideOf(platform::WindowHandle window) {
    const platform::Rect bounds = platform::GetWindowBounds(window);
    return {0, 0, bounds.Width(), bounds.Height()};
}

void EditorSession::FitAndShow(platform::WindowHandle window, int width, int height) {
    // The rectangle takes edges, not a size: 558 x 440 gives right 598 and bottom 480. Each Show
    // also puts the window back at its starting corner.
    platform::SetWindowBounds(window, {kLeft, kTop, kLeft + width, kTop + height});
    platform::ShowWindow(window, true);
}

void EditorSession::PumpMessages() {
    platform::PumpMessages();
}

} // namespace varnel::host
