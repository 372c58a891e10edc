/*
 * Runs one plug-in instance and shows its editor inside a top-level window the host owns. Show
 * creates that window if there is none, hands it to the module, reads the editor's size back and
 * fits the window to it; Hide detaches the editor and then destroys the window. The order of steps
 * is kept here, the window calls themselves in functions written per system.
 */
#include "EditorSession.h"

namespace varnel::host {

EditorSession::EditorSession(const std::string& modulePath)
    : module_(modulePath), plug_(module_.Entry(), host_, 1), catalog_(plug_, host_) {}

// The body runs before the members are destroyed, so the editor is detached while the instance and
// its module still exist.
EditorSession::~EditorSession() {
    Hide();
}

platform::WindowHandle EditorSession::Panel() const {
    return static_cast<platform::WindowHandle>(plug_.Raw()->EditorHandle);
}

void EditorSession::Show() {
    if (window_ == 0)
        window_ = CreateHostWindow(&closed_);
    plug_.Request(VARNEL_REQ_EDITOR, 0, static_cast<std::intptr_t>(window_));
    const platform::Rect editor = Panel() != 0 ? InsideOf(Panel()) : platform::Rect{};
    if (editor.Empty())
        throw HostError("the module shows no editor");
    // The host sizes its window to the editor, which has scaled itself to the display.
    FitAndShow(window_, editor.Width(), editor.Height());
    PumpMessages();
}

void EditorSession::Hide() {
    if (window_ == 0)
        return;
    // The editor has to leave first: on Win32, destroying a window destroys its children too.
    plug_.Request(VARNEL_REQ_EDITOR, 0, 0);
    DestroyHostWindow(window_);
    window_ = 0;
}

std::vector<std::uint8_t> EditorSession::Picture(int& width, int& height) const {
    const platform::Rect editor = Panel() != 0 ? InsideOf(Panel()) : platform::Rect{};
    if (editor.Empty())
        throw HostError("the module shows no editor");
    // Three bytes per pixel with no room for row padding: 279 x 220 takes 184140 bytes.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(editor.Width()) * editor.Height() *
                                     3);
    VarnelPictureRequest request{pixels.data(), editor.Width(), editor.Height(), 0, 0, 0};
    plug_.Request(VARNEL_REQ_PICTURE, 0, reinterpret_cast<std::intptr_t>(&request));
    // A module that ignores the request leaves both counts at 0, which fails here too.
    if (request.WidthWritten != editor.Width() || request.HeightWritten != editor.Height())
        throw HostError("the module paints no editor picture");
    width = request.WidthWritten;
    height = request.HeightWritten;
    return pixels;
}

} // namespace varnel::host
