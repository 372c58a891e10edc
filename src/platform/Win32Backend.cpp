#include "platform/Win32Backend.h"

#include "platform/Cursor.h"
#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/InputRouting.h"
#include "platform/ModuleFolder.h"
#include "platform/Paint.h"
#include "platform/Registry.h"
#include "platform/RuntimeState.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

// After our own headers: <windows.h> defines macros for names that the runtime uses too.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>
#include <windowsx.h>
#undef CreateWindow
#undef DispatchMessage
#undef FindWindow
#undef GetMessage
#undef MessageBox
#undef PeekMessage
#undef PostMessage
#undef PostThreadMessage
#undef SendMessage
#undef KF_EXTENDED // Win32's is the flag in the high word, ours the bit of lParam

namespace varnel::platform {

namespace {

constexpr wchar_t kWindowClass[] = L"VarnelWindow";
constexpr wchar_t kPumpClass[] = L"VarnelPump";
constexpr wchar_t kCursorProperty[] = L"VarnelCursor";
constexpr UINT kPumpMessage = WM_APP + 1;
constexpr UINT_PTR kPumpTimer = 1;
// While a host's loop rather than ours runs this thread, our queue is looked at this often.
constexpr UINT kPumpIntervalMs = 10;
// One turn of the pump handles what was queued when it began, plus this many paints and timers
// that fell due meanwhile, within this time: a thread that keeps posting must not keep the
// host's loop from running.
constexpr int kPaintsAndTimersPerTurn = 64;
constexpr auto kPumpTurn = std::chrono::milliseconds(20);

HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

std::wstring Wide(const std::string& text) {
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::string Narrow(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

// Window procedures can be entered while the runtime's lock is held (Win32 sends messages
// from inside CreateWindowEx, SetWindowPos, ShowWindow and SetCapture), so they never call
// the runtime: what they learn is kept here and handed on by PumpEvents, without the lock.
struct ThreadState {
    std::vector<std::function<void()>> pending;
    HWND pump = nullptr;
    ThreadQueue* queue = nullptr;
    bool inOwnLoop = false; // our loop is dispatching: it takes our messages itself
    bool draining = false;
    // The next PumpEvents only runs the pending steps: the pump's turn leaves the system's
    // queue to the host's loop, whose messages would otherwise be dispatched from inside ours
    // (its thread messages lost, its accelerators passed by).
    bool leaveSystemQueue = false;
    HCURSOR cursor = nullptr;
    int procedureDepth = 0; // this thread's calls of our window procedures in progress
};

// Made on a thread's first use and freed by ThreadEnding. A thread_local object with a
// destructor would make libstdc++ pin the module until the thread ends; a reference has none.
thread_local ThreadState& threadState = *new ThreadState;

// Calls of our window procedures in progress on any thread: a module unloaded while another
// thread still runs may be unmapped only once they have returned.
std::atomic<int> procedureCalls{0};

struct ProcedureCall {
    ProcedureCall() {
        procedureCalls.fetch_add(1, std::memory_order_acq_rel);
        ++threadState.procedureDepth;
    }
    ~ProcedureCall() {
        --threadState.procedureDepth;
        procedureCalls.fetch_sub(1, std::memory_order_acq_rel);
    }
    ProcedureCall(const ProcedureCall&) = delete;
    ProcedureCall& operator=(const ProcedureCall&) = delete;
};

// A window of ours whose thread goes on after the module is unloaded: the system's default
// procedure takes its messages from now on, and closes it when the thread next dispatches.
void LeaveToSystem(HWND hwnd) {
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcW));
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    RemovePropW(hwnd, kCursorProperty);
    ShowWindowAsync(hwnd, SW_HIDE);
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
}

void Later(std::function<void()> step) {
    threadState.pending.push_back(std::move(step));
    // Under a host's loop nothing else would come back for it.
    if (!threadState.inOwnLoop && threadState.pump != nullptr)
        PostMessageW(threadState.pump, kPumpMessage, 0, 0);
}

// After a turn: with messages left, the wake stays taken and the pump timer comes back for them
// (its WM_TIMER comes only when the host's messages, input and paints are done; a posted wake
// would come before those every time). Otherwise posting threads wake us again.
void SettleWake(ThreadQueue& queue) {
    if (QueuedMessageCount() > 0) {
        queue.wakePosted.store(true, std::memory_order_seq_cst);
        return;
    }
    queue.wakePosted.store(false, std::memory_order_seq_cst);
    // A message posted after the count above found the wake still taken and posted none.
    if (queue.ring.HasMessage() && !queue.wakePosted.exchange(true, std::memory_order_seq_cst))
        PostMessageW(threadState.pump, kPumpMessage, 0, 0);
}

// One turn of our queue, for a thread whose loop is the host's.
void DrainRuntime() {
    ThreadState& state = threadState;
    if (state.inOwnLoop || state.draining)
        return;
    state.draining = true;
    int left = QueuedMessageCount() + kPaintsAndTimersPerTurn;
    const auto end = std::chrono::steady_clock::now() + kPumpTurn;
    Message msg;
    while (left-- > 0 && std::chrono::steady_clock::now() < end) {
        state.leaveSystemQueue = true;
        const bool got = PeekMessage(msg, PeekRemove::Yes);
        state.leaveSystemQueue = false;
        if (!got || msg.message == WM_QUIT)
            break;
        DispatchMessage(msg);
    }
    state.draining = false;
    if (state.queue != nullptr)
        SettleWake(*state.queue);
}

LRESULT CALLBACK PumpProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const ProcedureCall call;
    if (message == kPumpMessage || (message == WM_TIMER && wParam == kPumpTimer)) {
        // A loop of ours that is running takes the messages itself; a turn that is running
        // settles the wake when it ends.
        if (threadState.inOwnLoop && message == kPumpMessage && threadState.queue != nullptr)
            threadState.queue->wakePosted.store(false, std::memory_order_seq_cst);
        DrainRuntime();
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

WindowHandle HandleOf(HWND hwnd) {
    return static_cast<WindowHandle>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

Point ScreenPoint(HWND hwnd, LPARAM lParam) {
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ::ClientToScreen(hwnd, &p);
    return {p.x, p.y};
}

void TrackLeave(HWND hwnd) {
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = hwnd;
    TrackMouseEvent(&track);
}

void Button(HWND hwnd, MouseButton button, bool down, LPARAM lParam) {
    const WindowHandle under = HandleOf(hwnd);
    const Point p = ScreenPoint(hwnd, lParam);
    Later([=] { DeliverButton(button, down, p, under); });
}

void Key(WPARAM wParam, LPARAM lParam, bool down) {
    const int vk = static_cast<int>(wParam);
    bool right = (lParam & (1 << 24)) != 0;
    if (vk == VK_SHIFT)
        right = ((lParam >> 16) & 0xFF) == 0x36; // the right Shift's scan code
    Later([=] { DeliverKey(vk, right, down); });
}

LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const ProcedureCall call;
    const WindowHandle handle = HandleOf(hwnd);
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtrW(
            hwnd, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        break;
    case WM_ERASEBKGND:
        return 1; // we paint every pixel ourselves
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        const Rect r{ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom};
        EndPaint(hwnd, &ps);
        if (handle != 0 && !r.Empty())
            Later([=] { InvalidateRect(handle, &r); });
        return 0;
    }
    case WM_MOUSEMOVE: {
        TrackLeave(hwnd);
        const Point p = ScreenPoint(hwnd, lParam);
        Later([=] { DeliverMouseMove(p, handle); });
        return 0;
    }
    case WM_MOUSELEAVE:
        Later([=] { DeliverMouseLeft(handle); });
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        Button(hwnd, MouseButton::Left, message == WM_LBUTTONDOWN, lParam);
        return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        Button(hwnd, MouseButton::Right, message == WM_RBUTTONDOWN, lParam);
        return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        Button(hwnd, MouseButton::Middle, message == WM_MBUTTONDOWN, lParam);
        return 0;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
        Button(hwnd, GET_XBUTTON_WPARAM(wParam) == XBUTTON1 ? MouseButton::X1 : MouseButton::X2,
               message == WM_XBUTTONDOWN, lParam);
        return TRUE;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
        // Wheel positions are already on the screen.
        const Point p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
        const bool horizontal = message == WM_MOUSEHWHEEL;
        Later([=] { DeliverWheel(delta, horizontal, p, handle); });
        return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        Key(wParam, lParam, true);
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        Key(wParam, lParam, false);
        return 0;
    case WM_CHAR: {
        // UTF-16: a surrogate pair arrives as two messages.
        static thread_local wchar_t high = 0;
        const auto unit = static_cast<wchar_t>(wParam);
        if (unit >= 0xD800 && unit < 0xDC00) {
            high = unit;
            return 0;
        }
        char32_t ch = unit;
        if (unit >= 0xDC00 && unit < 0xE000 && high != 0)
            ch = 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (unit - 0xDC00);
        high = 0;
        Later([=] { DeliverChar(ch); });
        return 0;
    }
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
            ::SetCursor(static_cast<HCURSOR>(GetPropW(hwnd, kCursorProperty)));
            return TRUE;
        }
        break;
    case WM_ACTIVATEAPP: {
        const bool active = wParam != 0;
        Later([=] { SetApplicationActive(active); });
        break;
    }
    case WM_CLOSE:
        Later([=] { PostMessage(handle, WM_CLOSE, 0, 0); });
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LPCWSTR CursorResource(int shape) {
    switch (shape) {
    case cursor::Cross:
        return IDC_CROSS;
    case cursor::IBeam:
        return IDC_IBEAM;
    case cursor::SizeNESW:
        return IDC_SIZENESW;
    case cursor::SizeNS:
    case cursor::ZoneUp:
    case cursor::ZoneDown:
    case 209:
        return IDC_SIZENS;
    case cursor::SizeNWSE:
        return IDC_SIZENWSE;
    case cursor::SizeWE:
    case cursor::ZoneLeft:
    case cursor::ZoneRight:
        return IDC_SIZEWE;
    case cursor::UpArrow:
        return IDC_UPARROW;
    case cursor::HourGlass:
        return IDC_WAIT;
    case cursor::No:
        return IDC_NO;
    case cursor::HandPoint:
        return IDC_HAND;
    case cursor::SizeAll:
        return IDC_SIZEALL;
    default:
        return IDC_ARROW;
    }
}

// The system's cursors, loaded once: LoadCursor takes the system loader's lock, and the shape is
// set under the runtime's lock, which an unload that holds the loader's lock waits for.
struct SystemCursors {
    static inline const LPCWSTR kResources[] = {IDC_ARROW,  IDC_CROSS,    IDC_IBEAM,  IDC_SIZENESW,
                                                IDC_SIZENS, IDC_SIZENWSE, IDC_SIZEWE, IDC_UPARROW,
                                                IDC_WAIT,   IDC_NO,       IDC_HAND,   IDC_SIZEALL};
    HCURSOR loaded[std::size(kResources)] = {};

    SystemCursors() {
        for (std::size_t i = 0; i < std::size(kResources); ++i)
            loaded[i] = LoadCursorW(nullptr, kResources[i]);
    }

    HCURSOR Of(LPCWSTR resource) const {
        for (std::size_t i = 0; i < std::size(kResources); ++i) {
            if (kResources[i] == resource)
                return loaded[i];
        }
        return loaded[0];
    }
};

struct Win32Window final : BackendWindow {
    HWND hwnd = nullptr;
};

HWND Id(const WindowData& w) {
    const auto* native = dynamic_cast<const Win32Window*>(w.native.get());
    return native != nullptr ? native->hwnd : nullptr;
}

bool OfThisThread(HWND hwnd) {
    return GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId();
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info))
        return TRUE;
    MonitorInfo m;
    m.bounds = {info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right,
                info.rcMonitor.bottom};
    m.workArea = {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
    m.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
    const HDC screen = GetDC(nullptr);
    m.pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    reinterpret_cast<std::vector<MonitorInfo>*>(data)->push_back(m);
    return TRUE;
}

// Our windows are real Win32 windows: children with WS_CHILD inside their parent (ours or the
// host's HWND), top-level ones as borderless pop-ups. Each keeps the runtime's handle in its
// user data. The runtime's own queue stays the source of messages; when a host's loop runs the
// thread instead of ours, a hidden window per thread drains it.
class Win32Backend final : public Backend {
public:
    Win32Backend()
        : module_(ThisModule()), windowClass_(RegisterOwnClass(kWindowClass, &WindowProcedure)),
          pumpClass_(RegisterOwnClass(kPumpClass, &PumpProcedure)) {}

    ~Win32Backend() override {
        // Classes outlive the DLL that registered them; the next load registers them afresh.
        UnregisterClassW(windowClass_.c_str(), module_);
        UnregisterClassW(pumpClass_.c_str(), module_);
    }

    const char* Name() const override { return "win32"; }

    std::int64_t NowMs() override { return NowUs() / 1000; }
    std::int64_t NowUs() override {
        using namespace std::chrono;
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    }

    void Wait(ThreadQueue& queue, std::int64_t deadlineMs) override {
        if (!threadState.pending.empty())
            return;
        DWORD timeout = INFINITE;
        if (deadlineMs >= 0)
            timeout = static_cast<DWORD>(std::max<std::int64_t>(deadlineMs - NowMs(), 0));
        const auto event = reinterpret_cast<HANDLE>(queue.waker.Native());
        // Returns for input that was already there when the queue was last looked at, too.
        MsgWaitForMultipleObjectsEx(1, &event, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }

    void PumpEvents() override {
        ThreadState& state = threadState;
        const bool systemQueue = !state.leaveSystemQueue;
        state.leaveSystemQueue = false; // a loop that the steps start takes the system's input
        const bool outer = !state.inOwnLoop;
        state.inOwnLoop = true;
        MSG msg;
        while (systemQueue && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The host's loop asked to end: leave it for the host's loop, and end a loop of
                // ours (a menu's) that runs inside it, which would otherwise see no input while
                // the quit waits in the system's queue.
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        while (!state.pending.empty()) {
            auto steps = std::move(state.pending);
            state.pending.clear();
            for (auto& step : steps)
                step();
        }
        if (outer)
            state.inOwnLoop = false;
    }

    void Posted(ThreadQueue& queue) override {
        const auto target =
            reinterpret_cast<HWND>(queue.wakeTarget.load(std::memory_order_acquire));
        // Sequentially consistent, as the ring's push: a turn that clears the flag and then
        // finds the ring empty cannot miss this message while this finds the flag still set.
        if (target != nullptr && !queue.wakePosted.exchange(true, std::memory_order_seq_cst))
            PostMessageW(target, kPumpMessage, 0, 0);
    }

    void ThreadEnding(ThreadQueue& queue) override {
        // The thread is done with the runtime (it ends, or the module does).
        queue.wakeTarget.store(0, std::memory_order_release);
        queue.wakePosted.store(false, std::memory_order_release);
        ThreadState& state = threadState;
        if (state.pump != nullptr)
            ::DestroyWindow(state.pump);
        {
            std::lock_guard lock(statesMutex_);
            std::erase(states_, &state);
        }
        delete &state;
    }

    void AbandonWindow(WindowData& w) override {
        if (const HWND hwnd = Id(w); hwnd != nullptr)
            LeaveToSystem(hwnd);
        w.native.reset();
        w.nativeId = 0;
    }

    int AbandonOtherThreads() override {
        const ThreadState* self = &threadState;
        {
            std::lock_guard lock(statesMutex_);
            for (ThreadState* state : states_) {
                if (state != self && state->pump != nullptr) {
                    LeaveToSystem(state->pump);
                    state->pump = nullptr;
                }
            }
        }
        // No call starts any more; those under way end soon, unless their thread waits for
        // the loader, which this unload holds.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        int inside = procedureCalls.load(std::memory_order_acquire) - self->procedureDepth;
        while (inside > 0 && std::chrono::steady_clock::now() < end) {
            Sleep(1);
            inside = procedureCalls.load(std::memory_order_acquire) - self->procedureDepth;
        }
        return inside;
    }

    void WindowCreated(WindowData& w) override {
        EnsurePump(*w.owner);
        const HWND parent = ParentId(w);
        const DWORD style =
            (parent != nullptr ? WS_CHILD : WS_POPUP) | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
        DWORD exStyle = parent != nullptr ? 0 : WS_EX_TOOLWINDOW;
        // Menus and hints: above the host's windows, even its top-most ones, and never taking
        // the activation from them.
        if (w.popup)
            exStyle |= WS_EX_TOPMOST | WS_EX_NOACTIVATE;
        const HWND hwnd =
            CreateWindowExW(exStyle, windowClass_.c_str(), L"", style, w.bounds.left, w.bounds.top,
                            std::max(w.bounds.Width(), 1), std::max(w.bounds.Height(), 1), parent,
                            nullptr, module_, reinterpret_cast<LPVOID>(w.handle));
        if (hwnd == nullptr) {
            std::fprintf(stderr, "varnel: CreateWindowEx failed (%lu)\n", GetLastError());
            return;
        }
        SetPropW(hwnd, kCursorProperty, cursors_.Of(IDC_ARROW));
        auto native = std::make_unique<Win32Window>();
        native->hwnd = hwnd;
        w.nativeId = reinterpret_cast<std::uintptr_t>(hwnd);
        w.native = std::move(native);
    }

    void WindowDestroyed(WindowData& w) override {
        if (const HWND hwnd = Id(w); hwnd != nullptr) {
            RemovePropW(hwnd, kCursorProperty);
            if (OfThisThread(hwnd))
                ::DestroyWindow(hwnd);
            else
                PostMessageW(hwnd, WM_CLOSE, 0, 0);
        }
    }

    void WindowReparented(WindowData& w) override {
        const HWND hwnd = Id(w);
        if (hwnd == nullptr)
            return;
        const HWND parent = ParentId(w);
        LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
        style &= ~static_cast<LONG_PTR>(WS_CHILD | WS_POPUP);
        style |= parent != nullptr ? WS_CHILD : WS_POPUP;
        // The style first: SetParent into another window wants a child, out of it a pop-up.
        SetWindowLongPtrW(hwnd, GWL_STYLE, style);
        ::SetParent(hwnd, parent);
        Place(hwnd, w, SWP_FRAMECHANGED);
    }

    void WindowBoundsChanged(WindowData& w) override {
        if (const HWND hwnd = Id(w); hwnd != nullptr)
            Place(hwnd, w, 0);
    }

    void WindowShownChanged(WindowData& w) override {
        const HWND hwnd = Id(w);
        if (hwnd == nullptr)
            return;
        const int command = w.shown ? SW_SHOWNOACTIVATE : SW_HIDE;
        OfThisThread(hwnd) ? ::ShowWindow(hwnd, command) : ShowWindowAsync(hwnd, command);
    }

    void WindowZOrderChanged(WindowData& w) override {
        const WindowData* parent = FindWindow(w.parent);
        const std::vector<WindowHandle>& siblings =
            parent != nullptr ? parent->children : TheRuntime().topLevels;
        // Bottom-most first, each put on top of those before it.
        for (WindowHandle h : siblings) {
            if (const WindowData* s = FindWindow(h); s != nullptr && Id(*s) != nullptr)
                SetWindowPos(Id(*s), HWND_TOP, 0, 0, 0, 0,
                             SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | Async(Id(*s)));
        }
    }

    void Present(WindowData& w, const Rect& dirty) override {
        const HWND hwnd = Id(w);
        const int width = w.bounds.Width();
        const Rect r = Intersect(dirty, {0, 0, width, w.bounds.Height()});
        if (hwnd == nullptr || r.Empty())
            return;
        // A top-down DIB of just the dirty rows, so that no bottom-up row arithmetic is needed.
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -r.Height();
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        const std::uint32_t* rows = w.pixels.data() + static_cast<std::size_t>(r.top) * width;
        const HDC dc = GetDC(hwnd);
        SetDIBitsToDevice(dc, r.left, r.top, static_cast<DWORD>(r.Width()),
                          static_cast<DWORD>(r.Height()), r.left, 0, 0,
                          static_cast<UINT>(r.Height()), rows, &info, DIB_RGB_COLORS);
        ReleaseDC(hwnd, dc);
        ::ValidateRect(hwnd, nullptr);
    }

    bool NativeScreenOrigin(const WindowData& w, Point& origin) override {
        const HWND hwnd = Id(w);
        POINT p{0, 0};
        if (hwnd == nullptr || !::ClientToScreen(hwnd, &p))
            return false;
        origin = {p.x, p.y};
        return true;
    }

    Point CursorPos() override {
        POINT p{};
        ::GetCursorPos(&p);
        return {p.x, p.y};
    }

    void SetCursorPos(Point p) override { ::SetCursorPos(p.x, p.y); }

    void SetCursorShape(WindowData& w, int shape) override {
        const HWND hwnd = Id(w);
        if (hwnd == nullptr)
            return;
        const HCURSOR cursor = cursors_.Of(CursorResource(shape));
        SetPropW(hwnd, kCursorProperty, cursor);
        if (OfThisThread(hwnd))
            ::SetCursor(cursor);
    }

    void SetCursorHidden(bool hidden) override {
        // Our runtime keeps the count; the system's changes once per change of ours.
        ::ShowCursor(hidden ? FALSE : TRUE);
    }

    void SetCursorClip(const Rect* clip) override {
        if (clip == nullptr) {
            ::ClipCursor(nullptr);
            return;
        }
        const RECT r{clip->left, clip->top, clip->right, clip->bottom};
        ::ClipCursor(&r);
    }

    void SetCapture(WindowData* w) override {
        const HWND hwnd = w != nullptr ? Id(*w) : nullptr;
        if (hwnd != nullptr)
            ::SetCapture(hwnd);
        else
            ::ReleaseCapture();
    }

    void SetFocus(WindowData* w) override {
        HWND target = nullptr;
        if (w != nullptr && w->foreign)
            target = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(w->foreignId));
        else if (w != nullptr && IsShownTree(*w))
            target = Id(*w);
        if (target != nullptr)
            ::SetFocus(target);
    }

    void ForwardToForeign(const WindowData& foreign, const Message& msg) override {
        PostMessageW(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(foreign.foreignId)),
                     msg.message, msg.wParam, msg.lParam);
    }

    std::vector<MonitorInfo> Monitors() override {
        std::vector<MonitorInfo> monitors;
        EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&monitors));
        if (monitors.empty()) {
            MonitorInfo m;
            m.bounds =
                m.workArea = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
            m.primary = true;
            monitors.push_back(m);
        }
        return monitors;
    }

    int DisplayModeRefreshHz() override {
        DEVMODEW mode{};
        mode.dmSize = sizeof mode;
        if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode))
            return 0;
        // 0 and 1 mean the hardware's default rate.
        return mode.dmDisplayFrequency > 1 ? static_cast<int>(mode.dmDisplayFrequency) : 0;
    }

    void ShowMessageBox(const std::string& title, const std::string& text) override {
        MessageBoxW(nullptr, Wide(text).c_str(), Wide(title).c_str(), MB_OK | MB_ICONERROR);
    }

private:
    static UINT Async(HWND hwnd) { return OfThisThread(hwnd) ? 0 : SWP_ASYNCWINDOWPOS; }

    static void Place(HWND hwnd, const WindowData& w, UINT flags) {
        SetWindowPos(hwnd, nullptr, w.bounds.left, w.bounds.top, std::max(w.bounds.Width(), 1),
                     std::max(w.bounds.Height(), 1),
                     SWP_NOZORDER | SWP_NOACTIVATE | flags | Async(hwnd));
    }

    HWND ParentId(const WindowData& w) const {
        const WindowData* parent = FindWindow(w.parent);
        if (parent == nullptr)
            return nullptr;
        if (parent->foreign)
            return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(parent->foreignId));
        return Id(*parent);
    }

    // The thread's hidden window, created with its first window; its timer keeps our queue
    // running under a host's loop.
    void EnsurePump(ThreadQueue& queue) {
        ThreadState& state = threadState;
        if (state.pump != nullptr)
            return;
        state.pump = CreateWindowExW(0, pumpClass_.c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                     nullptr, module_, nullptr);
        if (state.pump == nullptr)
            return;
        {
            std::lock_guard lock(statesMutex_);
            states_.push_back(&state);
        }
        state.queue = &queue;
        ::SetTimer(state.pump, kPumpTimer, kPumpIntervalMs, nullptr);
        queue.wakeTarget.store(reinterpret_cast<std::uintptr_t>(state.pump),
                               std::memory_order_release);
    }

    // Under its own name, or under a name with a number when a class of an earlier load of the
    // module at the same address is still registered: its windows were on a thread that had not
    // closed them yet when that load ended.
    std::wstring RegisterOwnClass(const wchar_t* base, WNDPROC procedure) const {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = module_;
        windowClass.hCursor = nullptr; // WM_SETCURSOR sets it
        std::wstring name = base;
        for (int attempt = 1; attempt <= 64; ++attempt) {
            windowClass.lpszClassName = name.c_str();
            if (RegisterClassExW(&windowClass) != 0)
                return name;
            if (GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
                break;
            if (UnregisterClassW(name.c_str(), module_) && RegisterClassExW(&windowClass) != 0)
                return name;
            name = std::wstring(base) + L"." + std::to_wstring(attempt);
        }
        std::fprintf(stderr, "varnel: RegisterClassEx failed (%lu)\n", GetLastError());
        return name;
    }

    HINSTANCE module_ = nullptr;
    SystemCursors cursors_;
    std::wstring windowClass_;
    std::wstring pumpClass_;
    std::mutex statesMutex_;
    std::vector<ThreadState*> states_; // the threads with a pump window
};

} // namespace

const char* NativeBackendName() {
    return "win32";
}

bool NativeBackendByDefault() {
    return true;
}

std::unique_ptr<Backend> MakeNativeBackend() {
    return std::make_unique<Win32Backend>();
}

namespace {

// The module's file name, learnt at load: GetModuleFileName takes the system loader's lock, which
// an unload holds while it waits for the runtime's lock, and fonts are first looked for later, on
// whatever thread draws text first.
std::wstring ModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(ThisModule(), path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path;
}

const std::wstring modulePath = ModulePath();

} // namespace

std::string ThisModuleFolder() {
    const std::wstring& path = modulePath;
    std::string folder = Narrow(path.substr(0, path.find_last_of(L"\\/") + 1));
    std::replace(folder.begin(), folder.end(), '\\', '/');
    return folder;
}

std::vector<std::pair<std::string, std::string>> ReadUserRegistryValues(const std::string& key) {
    std::vector<std::pair<std::string, std::string>> values;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Wide(key).c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return values;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD nameLength = 256;
        DWORD type = 0;
        BYTE data[1024];
        DWORD size = sizeof data;
        const LONG status =
            RegEnumValueW(opened, index, name, &nameLength, nullptr, &type, data, &size);
        if (status == ERROR_MORE_DATA)
            continue; // a value too long for us is no setting of ours
        // Any other error stays for every further index: a key deleted while it is read (by
        // another program) answers ERROR_KEY_DELETED to each, so going on would never end.
        if (status != ERROR_SUCCESS)
            break;
        const std::string utf8Name = Narrow(std::wstring(name, nameLength));
        if (type == REG_DWORD && size == sizeof(DWORD)) {
            DWORD number = 0;
            std::memcpy(&number, data, sizeof number);
            values.emplace_back(utf8Name, std::to_string(static_cast<std::int32_t>(number)));
        } else if (type == REG_QWORD && size == sizeof(std::uint64_t)) {
            std::int64_t number = 0;
            std::memcpy(&number, data, sizeof number);
            values.emplace_back(utf8Name, std::to_string(number));
        } else if (type == REG_SZ) {
            std::wstring text(reinterpret_cast<const wchar_t*>(data), size / sizeof(wchar_t));
            while (!text.empty() && text.back() == L'\0')
                text.pop_back();
            values.emplace_back(utf8Name, Narrow(text));
        }
    }
    RegCloseKey(opened);
    return values;
}

} // namespace varnel::platform
