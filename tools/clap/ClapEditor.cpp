/*
 * Places the module's editor by sending VARNEL_REQ_EDITOR with the handle of the window it should
 * live in: the holder first, the host's window later, zero to let go. The request's result is not
 * looked at; success is judged by the editor's handle or its parent afterwards. A zero holder_
 * means no editor, so Create has to succeed before Size, SetParent or Show do anything. Destroy
 * undoes it all and may be called at any time.
 */
#include "ClapEditor.h"

#include "platform/Messages.h"
#include "platform/Runtime.h"
#include "platform/Window.h"

#include <cmath>
#include <cstring>

namespace varnel::clap {

namespace {

// The editor's size at 96 pixels per inch; it grows as a whole with the display's.
constexpr double kDesignWidth = 279.0;

std::intptr_t HolderProc(void*, platform::WindowHandle, std::uint32_t, std::uintptr_t,
                         std::intptr_t) {
    return 0;
}

} // namespace

const char* ClapEditor::Api() {
#if defined(_WIN32)
    return CLAP_WINDOW_API_WIN32;
#else
    return CLAP_WINDOW_API_X11;
#endif
}

bool ClapEditor::IsApiSupported(const char* api, bool floating) {
    return !floating && api && std::strcmp(api, Api()) == 0;
}

bool ClapEditor::Create(const char* api, bool floating) {
    if (holder_ != 0 || !IsApiSupported(api, floating) || platform::IsHeadless())
        return false;
    platform::WindowCreateInfo info;
    info.proc = HolderProc;
    holder_ = platform::CreateWindow(info);
    if (holder_ == 0)
        return false;
    plug_.Request(VARNEL_REQ_EDITOR, 0, static_cast<std::intptr_t>(holder_));
    // A zero handle means no editor appeared. Destroy then withdraws the request and removes the
    // holder, so a later Create starts afresh.
    if (EditorWindow() == 0) {
        Destroy();
        return false;
    }
    return true;
}

void ClapEditor::Destroy() {
    if (holder_ == 0)
        return;
    // The host's window may go right after this: the editor goes back to its own form first.
    plug_.Request(VARNEL_REQ_EDITOR, 0, 0);
    if (parent_ != 0)
        platform::ForgetForeignWindow(parent_);
    parent_ = 0;
    platform::DestroyWindow(holder_);
    holder_ = 0;
}

platform::WindowHandle ClapEditor::EditorWindow() const {
    return static_cast<platform::WindowHandle>(plug_.Raw()->EditorHandle);
}

bool ClapEditor::SetScale(double scale) const {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // A width of 349 gives 349 / 279 = 1.251, so a scale of 1.25 is taken and 1.5 refused; nothing
    // is resized.
    return Size(width, height) && std::abs(width / kDesignWidth - scale) < 0.01;
}

bool ClapEditor::Size(std::uint32_t& width, std::uint32_t& height) const {
    if (holder_ == 0 || EditorWindow() == 0)
        return false;
    const platform::Rect bounds = platform::GetWindowBounds(EditorWindow());
    width = static_cast<std::uint32_t>(bounds.Width());
    height = static_cast<std::uint32_t>(bounds.Height());
    return width > 0 && height > 0;
}

bool ClapEditor::SetParent(const clap_window_t& window) {
    if (holder_ == 0 || !window.api || std::strcmp(window.api, Api()) != 0 || window.uptr == 0)
        return false;
    const platform::WindowHandle parent = platform::AttachForeignWindow(window.uptr);
    if (parent == 0)
        return false;
    plug_.Request(VARNEL_REQ_EDITOR, 0, static_cast<std::intptr_t>(parent));
    // The old parent is let go only after the editor was asked to move, and not when both handles
    // are the same.
    if (parent_ != 0 && parent_ != parent)
        platform::ForgetForeignWindow(parent_);
    parent_ = parent;
    // Waiting messages are handled before the parent is checked. On a mismatch parent_ stays set,
    // so that Destroy still forgets it.
    platform::PumpMessages();
    return platform::GetParent(EditorWindow()) == parent_;
}

bool ClapEditor::Show(bool visible) {
    if (holder_ == 0 || EditorWindow() == 0)
        return false;
    platform::ShowWindow(EditorWindow(), visible);
    return true;
}

} // namespace varnel::clap
