// Editor input: random mouse, wheel and key input over the shown editor (presses, drags, right
// clicks that open menus, choices in them, releases outside), driven from the user-interface
// thread's idle time so that it goes on inside any modal loop the module runs. Every edit the
// host is told of comes from that thread, lies within its control's range and is followed by
// the parameter change; no menu stays open once the input has ended.
#include "Checks.h"
#include "EditorBench.h"
#include "EditorVerdicts.h"
#include "Workbench.h"

#include "platform/Cursor.h"
#include "platform/Headless.h"
#include "platform/Input.h"
#include "platform/Messages.h"
#include "platform/Window.h"

#include <algorithm>
#include <array>
#include <map>
#include <thread>

namespace varnel::validate {

namespace {

using platform::MouseButton;

constexpr std::array<int, 14> kKeys = {platform::VK_UP,
                                       platform::VK_DOWN,
                                       platform::VK_LEFT,
                                       platform::VK_RIGHT,
                                       platform::VK_RETURN,
                                       platform::VK_ESCAPE,
                                       platform::VK_SPACE,
                                       platform::VK_TAB,
                                       platform::VK_SHIFT,
                                       platform::VK_CONTROL,
                                       platform::VK_HOME,
                                       platform::VK_END,
                                       'R',
                                       platform::VK_DELETE};
// The host's menu keys (VARNEL_REQ_MENU_KEY): down, enter, escape, up.
constexpr std::array<int, 5> kMenuKeyCodes = {0, 10, 11, 13, 14};
// Idle turns the end of the input waits for open menus to close.
constexpr int kEndingTurns = 60;

class InputDriver {
public:
    InputDriver(CheckResult& result, const host::PluginInstance& plug, host::TestHost& host,
                const ParameterSpace& space, std::uint64_t seed, std::int64_t events,
                std::vector<platform::WindowHandle> ownWindows)
        : result_(result), plug_(plug), random_(seed), events_(events),
          ownWindows_(std::move(ownWindows)),
          edits_(result, plug, host, space, std::this_thread::get_id()) {
        wake_ = platform::CreateMessageWindow([](void*, platform::WindowHandle, std::uint32_t,
                                                 std::uintptr_t,
                                                 std::intptr_t) -> std::intptr_t { return 0; },
                                              nullptr);
        ownWindows_.push_back(wake_);
        editor_ = EditorScreenRect(plug);
    }
    ~InputDriver() { platform::DestroyWindow(wake_); }
    InputDriver(const InputDriver&) = delete;
    InputDriver& operator=(const InputDriver&) = delete;

    void Run() {
        platform::AddIdleHandler(&Idle, this);
        platform::PostMessage(wake_, platform::WM_NULL, 0, 0);
        platform::RunMessageLoop();
        platform::RemoveIdleHandler(&Idle, this);
        edits_.CheckNew(sent_);
        if (OpenMenu() != 0)
            result_.Fail("a menu is still open after the input ended");
    }

    long Edits() const { return edits_.Checked(); }
    long MenusSeen() const { return menusSeen_; }
    long Sent() const { return sent_; }

private:
    static void Idle(void* context) { static_cast<InputDriver*>(context)->Turn(); }

    // One turn of the user-interface thread's idle time: everything queued so far has been
    // dispatched, so edits can be checked against the stored values.
    void Turn() {
        edits_.CheckNew(sent_);
        const platform::WindowHandle menu = OpenMenu();
        if (menu != 0 && menu != lastMenu_)
            ++menusSeen_;
        lastMenu_ = menu;
        if (sent_ < events_ && !result_.Failed()) {
            OneEvent(menu);
            ++sent_;
        } else if (!End(menu)) {
            platform::PostQuitMessage(0);
            return;
        }
        platform::PostMessage(wake_, platform::WM_NULL, 0, 0);
    }

    // The input has ended: buttons come up, then escape and a click far outside for as long as
    // a menu stays open. False once there is nothing left to do.
    bool End(platform::WindowHandle menu) {
        for (auto& [button, down] : buttons_) {
            if (down) {
                platform::headless::ReleaseButton(button);
                down = false;
                return true;
            }
        }
        if (menu == 0)
            return false;
        if (++endingTurns_ > kEndingTurns) {
            result_.Fail(Format("a menu stays open after the input ended (escape and clicks "
                                "outside for %d turns)",
                                kEndingTurns));
            return false;
        }
        if (endingTurns_ % 2 == 1) {
            platform::headless::PressKey(platform::VK_ESCAPE);
            platform::headless::ReleaseKey(platform::VK_ESCAPE);
        } else {
            platform::headless::Click(MouseButton::Left,
                                      {editor_.right + 300, editor_.bottom + 300});
        }
        return true;
    }

    platform::Point Anywhere() {
        // Over the editor and a margin around it, for releases outside.
        constexpr int kMargin = 30;
        return {static_cast<int>(random_.Between(editor_.left - kMargin, editor_.right + kMargin)),
                static_cast<int>(random_.Between(editor_.top - kMargin, editor_.bottom + kMargin))};
    }

    void Press(MouseButton button, bool down) {
        if (down)
            platform::headless::PressButton(button);
        else
            platform::headless::ReleaseButton(button);
        buttons_[button] = down;
    }

    void OneEvent(platform::WindowHandle menu) {
        if (menu != 0 && random_.Chance(0.5)) {
            // A choice in the open menu, by pointer or by key.
            const platform::Rect bounds = platform::GetWindowBounds(menu);
            if (random_.Chance(0.6) && !bounds.Empty()) {
                platform::headless::MoveMouse(
                    {static_cast<int>(random_.Between(bounds.left, bounds.right - 1)),
                     static_cast<int>(random_.Between(bounds.top, bounds.bottom - 1))});
                if (random_.Chance(0.5))
                    platform::headless::Click(MouseButton::Left, platform::GetCursorPos());
            } else {
                const int code = kMenuKeyCodes[static_cast<std::size_t>(
                    random_.Between(0, kMenuKeyCodes.size() - 1))];
                plug_.Request(VARNEL_REQ_MENU_KEY, code, random_.Chance(0.7) ? 1 : -1);
            }
            return;
        }
        const auto roll = random_.Between(0, 99);
        if (roll < 35) {
            platform::headless::MoveMouse(Anywhere());
        } else if (roll < 50) {
            const MouseButton button =
                random_.Chance(0.7) ? MouseButton::Left : MouseButton::Middle;
            Press(button, !buttons_[button]);
        } else if (roll < 58) {
            // A right click: the context menu, where the editor has one.
            platform::headless::MoveMouse(Anywhere());
            Press(MouseButton::Right, true);
            Press(MouseButton::Right, false);
        } else if (roll < 68) {
            platform::headless::TurnWheel(random_.Chance(0.5) ? platform::WHEEL_DELTA
                                                              : -platform::WHEEL_DELTA);
        } else if (roll < 80) {
            const int key = kKeys[static_cast<std::size_t>(random_.Between(0, kKeys.size() - 1))];
            platform::headless::PressKey(key);
            platform::headless::ReleaseKey(key);
        } else if (roll < 85) {
            platform::SetFocus(EditorWindow(plug_));
        } else {
            platform::headless::AdvanceClock(random_.Between(1, 120));
        }
    }

    // A shown top-level window that is not the host's: a menu or popup of the module.
    platform::WindowHandle OpenMenu() const {
        for (platform::WindowHandle window : platform::GetTopLevelWindows()) {
            if (std::find(ownWindows_.begin(), ownWindows_.end(), window) == ownWindows_.end() &&
                platform::IsWindowVisible(window))
                return window;
        }
        return 0;
    }

    CheckResult& result_;
    const host::PluginInstance& plug_;
    Random random_;
    std::int64_t events_;
    std::vector<platform::WindowHandle> ownWindows_;
    EditVerdict edits_;
    platform::WindowHandle wake_ = 0;
    platform::Rect editor_;
    std::map<MouseButton, bool> buttons_;
    long sent_ = 0;
    long menusSeen_ = 0;
    platform::WindowHandle lastMenu_ = 0;
    int endingTurns_ = 0;
};

} // namespace

CheckResult CheckEditorInput(const CheckContext& context) {
    CheckResult result;
    UseEditorRuntime();
    const std::int64_t events = context.Scaled(50000, 3000);
    const host::ModuleLoader module(context.modulePath);
    HostWindow window(100, 100);
    Rig rig(module);
    rig.host.SetMenuEntries({{"Host entry", 0}, {"Another host entry", 0}});
    const ParameterSpace space = ParameterSpace::Discover(*rig.plug);
    rig.Prepare(256, 48000);
    if (!ShowEditor(*rig.plug, window.Handle()))
        return NoEditor();
    RunFrames(2);
    platform::SetFocus(EditorWindow(*rig.plug));
    rig.host.ClearRecords();

    InputDriver driver(result, *rig.plug, rig.host, space, context.seed, events, {window.Handle()});
    driver.Run();
    HideEditor(*rig.plug);
    result.Figure(Format("%ld input events, %ld edits reported, %ld menus opened", driver.Sent(),
                         driver.Edits(), driver.MenusSeen()));
    return result;
}

} // namespace varnel::validate
