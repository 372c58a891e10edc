// The Windows host's side of the editor: a Win32 window of its own, whose HWND request 0 hands
// to the module, and a plain Win32 message loop, which also runs the module's windows.
#include "EditorSession.h"

#include "HostSystem.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace varnel::host {

namespace {

constexpr wchar_t kWindowClass[] = L"QuillonHostWindow";
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr int kLeft = 40;
constexpr int kTop = 40;

HWND AsWindow(platform::WindowHandle window) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}

LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // Closing the host's window ends the session, as closing a plug-in window would.
    if (message == WM_CLOSE) {
        if (auto* closed = reinterpret_cast<bool*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            *closed = true;
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterHostClass() {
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

// The editor's panel, by the HWND the module reports in its record.
RECT PanelBounds(const VarnelPlug& plug) {
    RECT bounds{};
    if (plug.EditorHandle != 0)
        GetClientRect(reinterpret_cast<HWND>(plug.EditorHandle), &bounds);
    return bounds;
}

void PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT)
            continue; // Closed() tells
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

} // namespace

void EditorSession::ChooseBackend(const char*) {
    // The module's copy of the runtime reads this too: only real windows meet ours.
    SetEnvironment("VARNEL_PLATFORM", "win32");
    SetProcessDPIAware();
}

EditorSession::EditorSession(const std::string& modulePath)
    : module_(modulePath), plug_(module_.Entry(), host_, 1), catalog_(plug_, host_) {}

EditorSession::~EditorSession() {
    Hide();
}

void EditorSession::Show() {
    if (window_ == 0) {
        RegisterHostClass();
        RECT frame{0, 0, 279, 220};
        AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
        const HWND window = CreateWindowExW(0, kWindowClass, L"Quillon", kStyle, kLeft, kTop,
                                            frame.right - frame.left, frame.bottom - frame.top,
                                            nullptr, nullptr, GetModuleHandleW(nullptr), &closed_);
        if (window == nullptr)
            throw HostError("cannot create the host's window");
        window_ = static_cast<platform::WindowHandle>(reinterpret_cast<std::uintptr_t>(window));
    }
    plug_.Request(VARNEL_REQ_EDITOR, 0, reinterpret_cast<std::intptr_t>(AsWindow(window_)));
    const RECT editor = PanelBounds(*plug_.Raw());
    if (editor.right <= 0 || editor.bottom <= 0)
        throw HostError("the module shows no editor");
    // The host sizes its window to the editor, which has scaled itself to the display.
    RECT frame = editor;
    AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    SetWindowPos(AsWindow(window_), nullptr, 0, 0, frame.right - frame.left,
                 frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(AsWindow(window_), SW_SHOWNORMAL);
    PumpMessages();
}

void EditorSession::Hide() {
    if (window_ == 0)
        return;
    plug_.Request(VARNEL_REQ_EDITOR, 0, 0);
    DestroyWindow(AsWindow(window_));
    window_ = 0;
    PumpMessages();
}

std::vector<std::uint8_t> EditorSession::Picture(int& width, int& height) const {
    const RECT editor = PanelBounds(*plug_.Raw());
    if (editor.right <= 0 || editor.bottom <= 0)
        throw HostError("the module shows no editor");
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(editor.right) * editor.bottom * 3);
    VarnelPictureRequest request{pixels.data(), editor.right, editor.bottom, 0, 0, 0};
    plug_.Request(VARNEL_REQ_PICTURE, 0, reinterpret_cast<std::intptr_t>(&request));
    if (request.WidthWritten != editor.right || request.HeightWritten != editor.bottom)
        throw HostError("the module paints no editor picture");
    width = request.WidthWritten;
    height = request.HeightWritten;
    return pixels;
}

} // namespace varnel::host
