// The embedding on Windows: the host's HWND handed to the DLL, which runs the runtime of its own
// and meets the host only through real windows.
#include "EditorEmbedding.h"

#include "HostSystem.h"

#include "WindowsApi.h"

#include <cstdlib>

namespace varnel::host {

namespace {

// The DLL's frame clock ticks at its default interval; its copy of the runtime keeps the clock
// to itself.
constexpr int kFrameIntervalMs = 16;

HWND AsWindow(platform::WindowHandle window) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}

RECT ClientBounds(platform::WindowHandle window) {
    RECT bounds{};
    GetClientRect(AsWindow(window), &bounds);
    return bounds;
}

} // namespace

namespace embedding {

void RequireDisplay() {}

platform::WindowHandle AttachParent(std::uint64_t nativeId) {
    return static_cast<platform::WindowHandle>(nativeId);
}

void ForgetParent(platform::WindowHandle) {}

std::uint64_t NativeId(platform::WindowHandle window) {
    return IsWindow(AsWindow(window)) ? static_cast<std::uint64_t>(window) : 0;
}

int Width(platform::WindowHandle window) {
    return ClientBounds(window).right;
}

int Height(platform::WindowHandle window) {
    return ClientBounds(window).bottom;
}

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The host's own loop has to see it.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool IsChildOf(platform::WindowHandle window, platform::WindowHandle parent) {
    return IsWindow(AsWindow(window)) && GetParent(AsWindow(window)) == AsWindow(parent);
}

int FrameIntervalMs() {
    return kFrameIntervalMs;
}

} // namespace embedding

} // namespace varnel::host
