// The editor checks that give the editor input, on Windows. The module's runtime is inside the
// DLL, on Win32, so input reaches it as it reaches any program: Windows messages posted to the
// editor's windows at points inside them, with the system's pointer put there too (the module
// may ask where it is), while the host's loop runs in real time. The input is driven from a
// timer of the host's, which every loop of the thread dispatches, so that it goes on inside any
// modal loop the module runs (its context menu's).
#include "Checks.h"
#include "EditorBench.h"
#include "EditorVerdicts.h"
#include "Workbench.h"

#include "WindowsApi.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>

namespace varnel::validate {

namespace {

HWND AsWindow(platform::WindowHandle handle) {
    return reinterpret_cast<HWND>(handle);
}

// The editor's window: the child the module put into the host's window.
HWND EditorIn(HWND host) {
    return GetWindow(host, GW_CHILD);
}

RECT ScreenRect(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

bool OfThisThread(HWND window) {
    return window != nullptr && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
}

// The deepest shown window of this thread under a screen point, as the system finds it for real
// input; null where none of this thread's is.
HWND WindowAt(POINT screen) {
    HWND at = WindowFromPoint(screen);
    if (!OfThisThread(at))
        return nullptr;
    for (;;) {
        POINT local = screen;
        ScreenToClient(at, &local);
        const HWND child =
            ChildWindowFromPointEx(at, local, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
        if (child == nullptr || child == at)
            return at;
        at = child;
    }
}

// A mouse message as the system sends it: to the window that has captured the mouse, else to
// the one under the point, in that window's client coordinates. Over a frame or caption it would
// be a non-client message, the host window's own business (its system menu), so none is sent.
void PostMouse(UINT message, WPARAM keys, POINT screen) {
    HWND target = GetCapture();
    if (target == nullptr)
        target = WindowAt(screen);
    if (target == nullptr)
        return;
    POINT local = screen;
    ScreenToClient(target, &local);
    RECT client{};
    GetClientRect(target, &client);
    if (target != GetCapture() && !PtInRect(&client, local))
        return;
    PostMessageW(target, message, keys, MAKELPARAM(local.x, local.y));
}

// The system sends a move of its own once the pointer is put (wine does, and it is what the
// module's hover follows there, as it asks where the pointer is); the posted one says the same,
// with the buttons held.
void MovePointer(POINT screen, WPARAM keys) {
    SetCursorPos(screen.x, screen.y);
    PostMouse(WM_MOUSEMOVE, keys, screen);
}

// The module may ask the system where the pointer is rather than trust a message's point (to
// hover, or to see that it left), so input here is worth nothing where the pointer cannot be put.
// Under wine that is so in a process with no window yet.
bool PointerFollows() {
    // Where the system is a window server's client the move reaches it a little later.
    constexpr int kTries = 50;
    for (const POINT at : {POINT{11, 13}, POINT{17, 19}}) {
        SetCursorPos(at.x, at.y);
        POINT now{};
        int tries = 0;
        while (tries++ < kTries && (!GetCursorPos(&now) || now.x != at.x || now.y != at.y)) {
            Pump();
            Sleep(2);
        }
        if (now.x != at.x || now.y != at.y)
            return false;
    }
    return true;
}

CheckResult PointerStuck() {
    CheckResult result;
    result.outcome = Outcome::Skipped;
    result.reason = "the system's pointer does not go where it is put, so the editor would not "
                    "see the input where it is given";
    return result;
}

bool ExtendedKey(int key) {
    switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
    case VK_DELETE:
        return true;
    default:
        return false;
    }
}

// A key's press and release, to the window with the keyboard focus.
void PostKey(int key, HWND fallback) {
    HWND target = GetFocus();
    if (!OfThisThread(target))
        target = fallback;
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(key), 0)) << 16;
    const LPARAM extended = ExtendedKey(key) ? (1 << 24) : 0;
    PostMessageW(target, WM_KEYDOWN, static_cast<WPARAM>(key), 1 | scan | extended);
    PostMessageW(target, WM_KEYUP, static_cast<WPARAM>(key),
                 static_cast<LPARAM>(1 | scan | extended | (1 << 30) | (1U << 31)));
}

// A message-only window of the host's whose timer drives the input.
class TurnTimer {
public:
    template <typename Turn> explicit TurnTimer(Turn* owner) {
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &Procedure;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = kClass;
            return RegisterClassW(&wc) != 0;
        }();
        if (!registered)
            throw std::runtime_error("cannot register the input timer's window class");
        window_ = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        if (window_ == nullptr)
            throw std::runtime_error("cannot make the input timer's window");
        turn_ = [owner] { owner->Turn(); };
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~TurnTimer() {
        Stop();
        DestroyWindow(window_);
    }
    TurnTimer(const TurnTimer&) = delete;
    TurnTimer& operator=(const TurnTimer&) = delete;

    void Start() { SetTimer(window_, 1, USER_TIMER_MINIMUM, nullptr); }
    void Stop() { KillTimer(window_, 1); }

private:
    static constexpr wchar_t kClass[] = L"QuillonValidateInput";

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_TIMER) {
            if (auto* timer =
                    reinterpret_cast<TurnTimer*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
                timer->turn_();
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND window_ = nullptr;
    std::function<void()> turn_;
};

enum class Button { Left, Right, Middle };

constexpr std::array<int, 14> kKeys = {VK_UP,     VK_DOWN,  VK_LEFT, VK_RIGHT, VK_RETURN,
                                       VK_ESCAPE, VK_SPACE, VK_TAB,  VK_SHIFT, VK_CONTROL,
                                       VK_HOME,   VK_END,   'R',     VK_DELETE};
// The host's menu keys (VARNEL_REQ_MENU_KEY): down, enter, escape, up.
constexpr std::array<int, 5> kMenuKeyCodes = {0, 10, 11, 13, 14};
constexpr std::int32_t kMenuEscape = 11;
// Turns the end of the input waits for open menus to close.
constexpr int kEndingTurns = 60;

class InputDriver {
public:
    InputDriver(CheckResult& result, const host::PluginInstance& plug, host::TestHost& host,
                const ParameterSpace& space, std::uint64_t seed, std::int64_t events,
                HWND hostWindow)
        : result_(result), plug_(plug), random_(seed), events_(events), host_window_(hostWindow),
          panel_(EditorIn(hostWindow)), editor_(ScreenRect(panel_)),
          edits_(result, plug, host, space, std::this_thread::get_id()), timer_(this) {}

    void Run() {
        timer_.Start();
        MSG msg;
        while (!finished_ && GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        timer_.Stop();
        Pump();
        edits_.CheckNew(sent_);
        if (OpenMenu() != nullptr)
            result_.Fail("a menu is still open after the input ended");
    }

    // One turn: the queue was empty when the timer's message came, so everything the last
    // event caused has been dispatched and edits can be checked against the stored values.
    void Turn() {
        if (finished_ || GetTickCount64() < pauseUntil_)
            return;
        edits_.CheckNew(sent_);
        const HWND menu = OpenMenu();
        if (menu != nullptr && menu != lastMenu_)
            ++menusSeen_;
        lastMenu_ = menu;
        if (sent_ < events_ && !result_.Failed()) {
            OneEvent(menu);
            ++sent_;
        } else if (!End(menu)) {
            finished_ = true;
            timer_.Stop();
            // A menu that would not close holds its loop, and so ours: a quit ends both.
            if (menu != nullptr)
                PostQuitMessage(0);
        }
    }

    long Edits() const { return edits_.Checked(); }
    long MenusSeen() const { return menusSeen_; }
    long Sent() const { return sent_; }

private:
    WPARAM Keys() const {
        WPARAM keys = 0;
        if (down_[static_cast<int>(Button::Left)])
            keys |= MK_LBUTTON;
        if (down_[static_cast<int>(Button::Right)])
            keys |= MK_RBUTTON;
        if (down_[static_cast<int>(Button::Middle)])
            keys |= MK_MBUTTON;
        return keys;
    }

    static POINT Cursor() {
        POINT p{};
        GetCursorPos(&p);
        return p;
    }

    void Press(Button button, bool down) {
        static constexpr std::array<std::array<UINT, 2>, 3> kMessages = {
            {{WM_LBUTTONUP, WM_LBUTTONDOWN},
             {WM_RBUTTONUP, WM_RBUTTONDOWN},
             {WM_MBUTTONUP, WM_MBUTTONDOWN}}};
        down_[static_cast<int>(button)] = down;
        PostMouse(kMessages[static_cast<std::size_t>(button)][down ? 1 : 0], Keys(), Cursor());
    }

    void Click(POINT at) {
        MovePointer(at, Keys());
        Press(Button::Left, true);
        Press(Button::Left, false);
    }

    // The input has ended: buttons come up, then escape (the key, and the host's menu key) and
    // a click far outside for as long as a menu stays open. False once there is nothing left.
    bool End(HWND menu) {
        for (int button = 0; button < 3; ++button) {
            if (down_[button]) {
                Press(static_cast<Button>(button), false);
                return true;
            }
        }
        if (menu == nullptr)
            return false;
        if (++endingTurns_ > kEndingTurns) {
            result_.Fail(Format("a menu stays open after the input ended (escape and clicks "
                                "outside for %d turns)",
                                kEndingTurns));
            return false;
        }
        switch (endingTurns_ % 3) {
        case 1:
            PostKey(VK_ESCAPE, menu);
            break;
        case 2:
            Click({editor_.right + 300, editor_.bottom + 300});
            break;
        default:
            plug_.Request(VARNEL_REQ_MENU_KEY, kMenuEscape, 1);
            break;
        }
        return true;
    }

    POINT Anywhere() {
        // Over the editor and a margin around it, for releases outside.
        constexpr int kMargin = 30;
        return {
            static_cast<LONG>(random_.Between(editor_.left - kMargin, editor_.right + kMargin)),
            static_cast<LONG>(random_.Between(editor_.top - kMargin, editor_.bottom + kMargin))};
    }

    void OneEvent(HWND menu) {
        if (menu != nullptr && random_.Chance(0.5)) {
            // A choice in the open menu, by pointer or by key.
            RECT bounds{};
            GetWindowRect(menu, &bounds);
            if (random_.Chance(0.6) && bounds.right > bounds.left && bounds.bottom > bounds.top) {
                const POINT at{static_cast<LONG>(random_.Between(bounds.left, bounds.right - 1)),
                               static_cast<LONG>(random_.Between(bounds.top, bounds.bottom - 1))};
                MovePointer(at, Keys());
                if (random_.Chance(0.5))
                    Click(at);
            } else {
                const int code = kMenuKeyCodes[static_cast<std::size_t>(
                    random_.Between(0, kMenuKeyCodes.size() - 1))];
                plug_.Request(VARNEL_REQ_MENU_KEY, code, random_.Chance(0.7) ? 1 : -1);
            }
            return;
        }
        const auto roll = random_.Between(0, 99);
        if (roll < 35) {
            MovePointer(Anywhere(), Keys());
        } else if (roll < 50) {
            const Button button = random_.Chance(0.7) ? Button::Left : Button::Middle;
            Press(button, !down_[static_cast<int>(button)]);
        } else if (roll < 58) {
            // A right click: the context menu, where the editor has one.
            MovePointer(Anywhere(), Keys());
            Press(Button::Right, true);
            Press(Button::Right, false);
        } else if (roll < 68) {
            // Wheel messages carry the point on the screen, and go where the pointer is.
            const POINT at = Cursor();
            if (const HWND target = WindowAt(at)) {
                const int delta = random_.Chance(0.5) ? WHEEL_DELTA : -WHEEL_DELTA;
                PostMessageW(target, WM_MOUSEWHEEL,
                             MAKEWPARAM(Keys(), static_cast<WORD>(static_cast<SHORT>(delta))),
                             MAKELPARAM(at.x, at.y));
            }
        } else if (roll < 80) {
            PostKey(kKeys[static_cast<std::size_t>(random_.Between(0, kKeys.size() - 1))], panel_);
        } else if (roll < 85) {
            SetFocus(panel_);
        } else {
            // Time passes with no input, for the module's timers and animations.
            pauseUntil_ = GetTickCount64() + static_cast<ULONGLONG>(random_.Between(1, 120));
        }
    }

    // A shown top-level window of this process that is not the host's: a menu or popup of the
    // module.
    HWND OpenMenu() const {
        struct Search {
            HWND host;
            HWND found = nullptr;
        } search{host_window_};
        EnumWindows(
            [](HWND window, LPARAM param) -> BOOL {
                auto& search = *reinterpret_cast<Search*>(param);
                DWORD process = 0;
                GetWindowThreadProcessId(window, &process);
                if (process != GetCurrentProcessId() || window == search.host ||
                    !IsWindowVisible(window))
                    return TRUE;
                search.found = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    CheckResult& result_;
    const host::PluginInstance& plug_;
    Random random_;
    std::int64_t events_;
    HWND host_window_;
    HWND panel_;
    RECT editor_;
    EditVerdict edits_;
    TurnTimer timer_;
    std::array<bool, 3> down_{};
    bool finished_ = false;
    ULONGLONG pauseUntil_ = 0;
    long sent_ = 0;
    long menusSeen_ = 0;
    HWND lastMenu_ = nullptr;
    int endingTurns_ = 0;
};

} // namespace

CheckResult CheckEditorInput(const CheckContext& context) {
    CheckResult result;
    UseEditorRuntime();
    // Events pass in real time here, one a timer turn of the host's (under wine about 18 ms):
    // fewer than on Linux, well within the check's time at every level.
    const std::int64_t events = context.Scaled(10000, 1000);
    const host::ModuleLoader module(context.modulePath);
    HostWindow window(100, 100);
    if (!PointerFollows())
        return PointerStuck();
    Rig rig(module);
    rig.host.SetMenuEntries({{"Host entry", 0}, {"Another host entry", 0}});
    const ParameterSpace space = ParameterSpace::Discover(*rig.plug);
    rig.Prepare(256, 48000);
    if (!ShowEditor(*rig.plug, window.Handle()))
        return NoEditor();
    RunFrames(2);
    SetFocus(EditorIn(AsWindow(window.Handle())));
    rig.host.ClearRecords();

    InputDriver driver(result, *rig.plug, rig.host, space, context.seed, events,
                       AsWindow(window.Handle()));
    driver.Run();
    HideEditor(*rig.plug);
    result.Figure(Format("%ld input events, %ld edits reported, %ld menus opened", driver.Sent(),
                         driver.Edits(), driver.MenusSeen()));
    return result;
}

// Three instances shown side by side, each on a host of its own; moving the pointer over each
// editor sends the hint texts of its controls to that instance's host only.
CheckResult CheckEditorHints(const CheckContext& context) {
    CheckResult result;
    UseEditorRuntime();
    Random random(context.seed);
    const int step = static_cast<int>(context.Scaled(3, 11));
    constexpr std::size_t kInstances = 3;
    // Real time: long enough for a hint that shows after a pause, or goes after the pointer left.
    constexpr int kSettleFrames = 1000 / kFrameMs;
    // A pointer that moves on every few milliseconds, as a hand's does.
    constexpr DWORD kMoveMs = 8;
    const host::ModuleLoader module(context.modulePath);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const POINT away{GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2};

    std::array<std::unique_ptr<HostWindow>, kInstances> windows;
    std::array<std::unique_ptr<Rig>, kInstances> rigs;
    int left = 0;
    int top = 0;
    int rowHeight = 0;
    for (std::size_t i = 0; i < kInstances; ++i) {
        rigs[i] = std::make_unique<Rig>(module, static_cast<std::intptr_t>(0x7100 + i));
        windows[i] = std::make_unique<HostWindow>(left, top, 200, 200);
        const HWND host = AsWindow(windows[i]->Handle());
        if (!ShowEditor(*rigs[i]->plug, windows[i]->Handle()))
            return NoEditor();
        // Side by side, apart, each host window's inside the size of its editor: the pointer
        // over one editor is over no other.
        RECT outer{};
        GetClientRect(EditorIn(host), &outer);
        AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrW(host, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(host, GWL_EXSTYLE)));
        const int width = outer.right - outer.left;
        const int height = outer.bottom - outer.top;
        if (left > 0 && left + width > screenWidth) {
            left = 0;
            top += rowHeight + 40;
            rowHeight = 0;
        }
        SetWindowPos(host, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        left += width + 40;
        rowHeight = std::max(rowHeight, height);
    }
    if (!PointerFollows())
        return PointerStuck();
    SetCursorPos(away.x, away.y);
    RunFrames(kSettleFrames);
    for (auto& rig : rigs)
        rig->host.ClearRecords();

    const auto collect = [&](std::size_t target) { return CollectHints(result, rigs, target); };

    std::array<std::size_t, kInstances> texts{};
    long moves = 0;
    for (std::size_t target = 0; target < kInstances && !result.Failed(); ++target) {
        const RECT editor = ScreenRect(EditorIn(AsWindow(windows[target]->Handle())));
        // Rows from a random start, so that each run crosses the controls at other places.
        const int offset = static_cast<int>(random.Between(0, step - 1));
        for (int y = editor.top + offset; y < editor.bottom; y += step) {
            for (int x = editor.left + offset; x < editor.right; x += step) {
                MovePointer({x, y}, 0);
                Pump();
                Sleep(kMoveMs);
                Pump();
                ++moves;
            }
        }
        RunFrames(kSettleFrames);
        texts[target] = collect(target);
        SetCursorPos(away.x, away.y);
        RunFrames(kSettleFrames);
        collect(target);
    }
    for (std::size_t i = 0; i < kInstances; ++i)
        HideEditor(*rigs[i]->plug);
    JudgeHints(result, moves, texts);
    return result;
}

} // namespace varnel::validate
