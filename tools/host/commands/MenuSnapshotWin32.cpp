// The Windows menu snapshot. The module's context menu is a top-level window of this process and
// runs a modal loop of the module's own; a timer of the host's, which that loop dispatches as any
// loop does, looks at the menu from inside it, reads the menu window's pixels as they show and
// then closes the menu as a host does, with its Escape.
#include "MenuSnapshot.h"

#include "EditorSession.h"
#include "ModuleLoader.h"

#include "WindowsApi.h"

#include <cmath>

namespace varnel::host {

namespace {

constexpr int kDesignWidth = 279;
constexpr std::int32_t kEscapeCode = 11;
constexpr UINT kLookMs = 100;
// Pictures alike over this many looks in a row: the menu's effects have ended.
constexpr int kStillLooks = 5;
// The module opens the menu while it handles the click, well within this many looks; a menu
// not there by then does not open.
constexpr int kOpenLooks = 20;
constexpr wchar_t kWatchClass[] = L"QuillonMenuWatch";

HWND AsWindow(platform::WindowHandle window) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}

// The menu opens with its corner at the click, or moved into the work area, which keeps the
// click inside it: the top-level window of this process there, a top-most pop-up.
HWND MenuAt(POINT at, HWND host) {
    const HWND under = WindowFromPoint(at);
    if (under == nullptr)
        return nullptr;
    const HWND top = GetAncestor(under, GA_ROOT);
    DWORD process = 0;
    GetWindowThreadProcessId(top, &process);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(top, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(top, GWL_EXSTYLE));
    if (top == host || process != GetCurrentProcessId() || (style & WS_POPUP) == 0 ||
        (exStyle & WS_EX_TOPMOST) == 0)
        return nullptr;
    return top;
}

// The window's pixels as its device context holds them, top row first, blue in the low byte.
std::vector<std::uint32_t> ReadPixels(HWND window, int width, int height) {
    std::vector<std::uint32_t> pixels;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const HDC source = GetDC(window);
    const HDC memory = CreateCompatibleDC(source);
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr) {
        const HGDIOBJ previous = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY)) {
            GdiFlush();
            const auto* first = static_cast<const std::uint32_t*>(bits);
            pixels.assign(first, first + static_cast<std::size_t>(width) * height);
        }
        SelectObject(memory, previous);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(window, source);
    return pixels;
}

void RegisterWatchClass(WNDPROC procedure) {
    static const bool registered = [procedure] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = procedure;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kWatchClass;
        return RegisterClassExW(&wc) != 0;
    }();
    if (!registered)
        throw HostError("cannot register the menu watch's window class");
}

// Looks for the menu every kLookMs on the thread's timer, whichever loop runs the thread.
class MenuWatch {
public:
    MenuWatch(EditorSession& session, POINT opened, int settleLimitMs)
        : session_(session), opened_(opened),
          lookLimit_(settleLimitMs / static_cast<int>(kLookMs)) {
        RegisterWatchClass(&Procedure);
        window_ = CreateWindowExW(0, kWatchClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        if (window_ == nullptr)
            throw HostError("cannot make the menu watch's window");
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetTimer(window_, 1, kLookMs, nullptr);
    }
    ~MenuWatch() {
        KillTimer(window_, 1);
        DestroyWindow(window_);
    }
    MenuWatch(const MenuWatch&) = delete;
    MenuWatch& operator=(const MenuWatch&) = delete;

    bool Done() const { return done_; }
    MenuPicture Take() { return std::move(picture_); }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_TIMER) {
            if (auto* watch =
                    reinterpret_cast<MenuWatch*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
                watch->Look();
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    void Look() {
        if (done_)
            return;
        ++looks_;
        const HWND menu = MenuAt(opened_, AsWindow(session_.Window()));
        if (menu == nullptr) {
            // Not open yet, never, or closed by itself: with no menu open the key means nothing.
            if (!seen_ && looks_ < kOpenLooks)
                return;
            Finish();
            return;
        }
        seen_ = true;
        RECT bounds{};
        GetWindowRect(menu, &bounds);
        std::vector<std::uint32_t> now =
            ReadPixels(menu, bounds.right - bounds.left, bounds.bottom - bounds.top);
        const bool same = !now.empty() && now == picture_.pixels &&
                          bounds.left == picture_.bounds.left && bounds.top == picture_.bounds.top;
        still_ = same ? still_ + 1 : 0;
        picture_.pixels = std::move(now);
        picture_.bounds = {bounds.left, bounds.top, bounds.right, bounds.bottom};
        picture_.settled = still_ >= kStillLooks;
        if (picture_.settled || looks_ >= lookLimit_)
            Finish();
    }

    void Finish() {
        done_ = true;
        KillTimer(window_, 1);
        session_.Plug().Request(VARNEL_REQ_MENU_KEY, kEscapeCode, 1);
    }

    EditorSession& session_;
    const POINT opened_;
    const int lookLimit_;
    HWND window_ = nullptr;
    int looks_ = 0;
    int still_ = 0;
    bool seen_ = false;
    bool done_ = false;
    MenuPicture picture_;
};

} // namespace

MenuPicture CaptureContextMenu(EditorSession& session, int tag, int settleLimitMs) {
    const platform::Point design = DesignCentre(tag);
    const HWND panel = reinterpret_cast<HWND>(session.Plug().Raw()->EditorHandle);
    RECT client{};
    GetClientRect(panel, &client);
    // The editor scales itself to the display; its control positions scale with it.
    const double scale = static_cast<double>(client.right) / kDesignWidth;
    const POINT local{static_cast<LONG>(std::lround(design.x * scale)),
                      static_cast<LONG>(std::lround(design.y * scale))};
    POINT at = local;
    ClientToScreen(panel, &at);

    MenuWatch watch(session, at, settleLimitMs);
    // The pointer where a user's would be, so that the menu sees it where it opened.
    SetCursorPos(at.x, at.y);
    const LPARAM where = MAKELPARAM(local.x, local.y);
    PostMessageW(panel, WM_RBUTTONDOWN, MK_RBUTTON, where);
    PostMessageW(panel, WM_RBUTTONUP, 0, where);
    // The menu's loop runs inside a dispatch of this loop, and returns once the watch closed it.
    while (!watch.Done()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kLookMs, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    MenuPicture picture = watch.Take();
    if (picture.pixels.empty())
        throw HostError("no context menu opened on the control with tag " + std::to_string(tag));
    return picture;
}

} // namespace varnel::host
