// The Windows host's side of the editor: a Win32 window of its own, whose HWND VARNEL_REQ_EDITOR
// hands to the module, and a plain Win32 message loop, which also runs the module's windows.
#include "EditorSession.h"

#include "HostSystem.h"

#include "WindowsApi.h"

namespace varnel::host {

namespace {

constexpr wchar_t kWindowClass[] = L"QuillonHostWindow";
// Without a sizing border or maximize box the user cannot resize the window away from the editor's
// size. WS_CLIPCHILDREN keeps the window from painting over the embedded editor.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr int kLeft = 40;
constexpr int kTop = 40;

HWND AsWindow(platform::WindowHandle window) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}

LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The creation message carries CreateWindowExW's last argument, the session's closed flag,
    // which is kept in the window's user data for later messages. It still goes on to
    // DefWindowProcW, whose result lets the creation continue.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // Closing the host's window ends the session, as closing a plug-in window would.
    if (message == WM_CLOSE) {
        if (auto* closed = reinterpret_cast<bool*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            *closed = true;
        // Returning here keeps WM_CLOSE from DefWindowProcW, which would destroy the window at
        // once; it stays until Hide has detached the editor.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterHostClass() {
    // Registers once per process, since a second registration of the same name would fail. A
    // failure is remembered as well, and every later call throws.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = HostWindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = kWindowClass;
        return RegisterClassExW(&wc) != 0;
    }();
    if (!registered)
        throw HostError("cannot register the host's window class");
}

} // namespace

void EditorSession::ChooseBackend(const char*) {
    // The module's copy of the runtime reads this too: only real windows meet ours.
    SetEnvironment("VARNEL_PLATFORM", "win32");
    // Without this Windows would report 96 pixels per inch and stretch the windows on a scaled
    // display.
    SetProcessDPIAware();
}

platform::WindowHandle EditorSession::CreateHostWindow(bool* closed) {
    RegisterHostClass();
    RECT frame{0, 0, 279, 220};
    // Grows the inside by caption and borders. Left and top turn negative, so the outer size is
    // the difference of the edges.
    AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    const HWND window = CreateWindowExW(0, kWindowClass, L"Quillon", kStyle, kLeft, kTop,
                                        frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                        nullptr, GetModuleHandleW(nullptr), closed);
    if (window == nullptr)
        throw HostError("cannot create the host's window");
    return static_cast<platform::WindowHandle>(reinterpret_cast<std::uintptr_t>(window));
}

void EditorSession::DestroyHostWindow(platform::WindowHandle window) {
    DestroyWindow(AsWindow(window));
    // Handles what is still queued, and drops a WM_QUIT left by a close so that no later loop ends
    // on it.
    PumpMessages();
}

platform::Rect EditorSession::InsideOf(platform::WindowHandle window) {
    // Stays zero when the call fails, so a dead window counts as 0 x 0 and Show reports no editor.
    // A client area starts at (0, 0), so right and bottom are its size.
    RECT bounds{};
    GetClientRect(AsWindow(window), &bounds);
    return {0, 0, bounds.right, bounds.bottom};
}

void EditorSession::FitAndShow(platform::WindowHandle window, int width, int height) {
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    // SWP_NOMOVE makes the two zeros meaningless: the window stays where the user left it.
    SetWindowPos(AsWindow(window), nullptr, 0, 0, frame.right - frame.left,
                 frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(AsWindow(window), SW_SHOWNORMAL);
}

void EditorSession::PumpMessages() {
    MSG message;
    // The null window takes messages for all of this thread's windows, the module's among them. A
    // WM_QUIT does not end the loop, so whatever is queued behind it is still dispatched.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT)
            continue; // Closed() tells
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

} // namespace varnel::host
