/*
 * Opens a plug-in module's editor inside a window of the host's own and copies its picture out as
 * bytes. Show creates the window once, hands it to the module with the editor request, then reads
 * the panel's handle back from the module's record to size the window around it. Picture looks up
 * the same handle and throws when there is no panel or it has no area. Hide undoes Show and does
 * nothing without a window.
 */
#include "EditorSession.h"

#include "HostSystem.h"
#include "platform/Runtime.h"
#include "platform/Window.h"

namespace varnel::host {

void EditorSession::ChooseBackend(const char* name) {
    SetEnvironment("VARNEL_PLATFORM", name);
}

EditorSession::EditorSession(const std::string& modulePath)
    : module_(modulePath), plug_(module_.Entry(), host_, 1), catalog_(plug_, host_) {}

// The body runs before the members are destroyed, so plug_ can still take the request that Hide
// sends.
EditorSession::~EditorSession() {
    Hide();
}

void EditorSession::Show() {
    if (window_ == 0) {
        platform::WindowCreateInfo info;
        // The lambda captures nothing; the session reaches it through context, set below.
        info.proc = [](void* context, platform::WindowHandle, std::uint32_t message, std::uintptr_t,
                       std::intptr_t) -> std::intptr_t {
            // Closing the host's window ends the session, as closing a plug-in window would.
            if (message == platform::WM_CLOSE) {
                static_cast<EditorSession*>(context)->closed_ = true;
                platform::PostQuitMessage(0);
            }
            return 0;
        };
        info.context = this;
        info.x = 40;
        info.y = 40;
        // Only a starting size, replaced once the editor's bounds are known.
        info.width = 279;
        info.height = 220;
        window_ = platform::CreateWindow(info);
        if (window_ == 0)
            throw HostError("cannot create the host's window");
    }
    plug_.Request(VARNEL_REQ_EDITOR, 0, static_cast<std::intptr_t>(window_));
    const auto panel = static_cast<platform::WindowHandle>(plug_.Raw()->EditorHandle);
    if (panel == 0)
        throw HostError("the module shows no editor");
    // The host sizes its window to the editor, which has scaled itself to the display.
    const platform::Rect editor = platform::GetWindowBounds(panel);
    // The rectangle is given by its edges: a 300 by 200 editor gives {40, 40, 340, 240}.
    platform::SetWindowBounds(window_, {40, 40, 40 + editor.Width(), 40 + editor.Height()});
    platform::ShowWindow(window_, true);
    platform::PumpMessages();
}

void EditorSession::Hide() {
    if (window_ == 0)
        return;
    // Sent while the window still exists, so that the module hears of it before the parent goes.
    plug_.Request(VARNEL_REQ_EDITOR, 0, 0);
    platform::DestroyWindow(window_);
    window_ = 0;
}

std::vector<std::uint8_t> EditorSession::Picture(int& width, int& height) const {
    const auto panel = static_cast<platform::WindowHandle>(plug_.Raw()->EditorHandle);
    const platform::Rect editor = panel != 0 ? platform::GetWindowBounds(panel) : platform::Rect{};
    if (editor.Empty())
        throw HostError("the module shows no editor");
    // Three bytes a pixel; the cast comes first so that the product is computed in std::size_t,
    // not int.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(editor.Width()) * editor.Height() *
                                     3);
    VarnelPictureRequest request{pixels.data(), editor.Width(), editor.Height(), 0, 0, 0};
    plug_.Request(VARNEL_REQ_PICTURE, 0, reinterpret_cast<std::intptr_t>(&request));
    // The written sizes start at zero, so a module that ignores the request is caught here too.
    if (request.WidthWritten != editor.Width() || request.HeightWritten != editor.Height())
        throw HostError("the module paints no editor picture");
    width = request.WidthWritten;
    height = request.HeightWritten;
    return pixels;
}

} // namespace varnel::host
