// The popup menu in a real window under an Xvfb server of its own, clicked with xdotool.
#include "MenuFixture.h"

#include <gtest/gtest.h>

#include "XvfbServer.h"
// After gtest: Xlib's macros (None, Bool, ...) would break its templates.
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace varnel::test {
namespace {

// Shows the popup menu in a window on a private X server and lets a second thread act as the user
// with xdotool. The suite starts one server, kept in static members; a test is skipped when a tool
// is missing and fails when the server did not come up. The test thread sits in Popup while its
// idle handler publishes the window's id, handle and click point through atomics. The helper
// thread waits for these, inspects the window over its own X connection, clicks, and has Escape as
// a fallback.
class QuickPopupMenuX11Test : public MenuFixture {
protected:
    static void SetUpTestSuite() {
        // Returning here leaves started false without reporting anything; SetUp repeats the check
        // and turns it into a skip.
        if (!test::OnPath("Xvfb") || !test::OnPath("xdotool"))
            return;
        xvfb = std::make_unique<test::XvfbServer>("800x600x24");
        if (!xvfb->Started())
            return;
        display = xvfb->Display();
        started = true;
    }

    static void TearDownTestSuite() { xvfb.reset(); }

    void SetUp() override {
        if (!test::OnPath("Xvfb") || !test::OnPath("xdotool"))
            GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup.sh installs them)";
        ASSERT_TRUE(started) << "Xvfb did not start on " << display;
        MenuFixture::SetUp();
    }

    // X lets one client at a time hold the pointer, so AlreadyGrabbed means that some other
    // connection has it. The connection given must not be the holder's own, for which a new grab
    // would succeed.
    static bool PointerGrabbedByAnother(::Display* d) {
        const int status = XGrabPointer(d, DefaultRootWindow(d), False, ButtonPressMask,
                                        GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime);
        if (status == GrabSuccess)
            XUngrabPointer(d, CurrentTime);
        // The ungrab is merely buffered by Xlib; without this round trip the pointer could still
        // be held when xdotool clicks.
        XSync(d, False);
        return status == AlreadyGrabbed;
    }

    static inline std::string display;
    static inline std::unique_ptr<test::XvfbServer> xvfb;
    static inline bool started = false;
};

// Facts the user-interface thread publishes for the helper thread, which stands for the user.
struct OpenMenuFacts {
    // Zero means not published yet. It is stored after the other fields, so a reader that sees
    // another value finds them filled in.
    std::atomic<std::uint64_t> nativeId{0};
    std::atomic<platform::WindowHandle> handle{0};
    std::atomic<int> x{0};
    std::atomic<int> y{0};
};

TEST_F(QuickPopupMenuX11Test, ARealClickOnAnItemOfTheOverrideRedirectWindowChoosesIt) {
    AddItem(u"Learn MIDI controller");
    AddItem(u"Forget MIDI controller");

    OpenMenuFacts facts;
    struct Publisher {
        OpenMenuFacts* facts;
        TQuickPopupMenu* menu;
        static void Idle(void* context) {
            auto* self = static_cast<Publisher*>(context);
            TQuickPopupMenuWindow* window = self->menu->Window();
            if (!window || self->facts->nativeId != 0)
                return;
            const Rect r = window->EntryRect(2);
            // xdotool moves in screen coordinates, so the middle of the entry is converted from
            // the window's own.
            const Point centre =
                window->ClientToScreen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
            self->facts->x = centre.x;
            self->facts->y = centre.y;
            self->facts->handle = window->Handle();
            self->facts->nativeId = platform::NativeWindowId(window->Handle());
        }
    } publisher{&facts, menu.get()};
    platform::AddIdleHandler(&Publisher::Idle, &publisher);

    std::atomic<bool> closed{false};
    menu->OnCloseMenu = [&](TComponent&) { closed = true; };
    bool overrideRedirect = false;
    bool mapped = false;
    bool grabbed = false;
    std::thread user([&] {
        ::Display* d = XOpenDisplay(display.c_str());
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (facts.nativeId == 0 && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (d && facts.nativeId != 0) {
            XWindowAttributes attributes{};
            while (std::chrono::steady_clock::now() < limit) {
                XGetWindowAttributes(d, static_cast<::Window>(facts.nativeId.load()), &attributes);
                if (attributes.map_state == IsViewable)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            mapped = attributes.map_state == IsViewable;
            overrideRedirect = attributes.override_redirect != 0;
            // Has to be asked before the click, which closes the menu and ends its grab.
            grabbed = PointerGrabbedByAnother(d);
            const std::string click = "xdotool mousemove --sync " + std::to_string(facts.x) + " " +
                                      std::to_string(facts.y) + " click 1";
            EXPECT_EQ(std::system(click.c_str()), 0);
        }
        // Should the click not have closed the menu, Escape does, so that the test ends.
        const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!closed && std::chrono::steady_clock::now() < patience)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (facts.handle != 0)
            platform::PostMessage(facts.handle, platform::WM_KEYDOWN, platform::VK_ESCAPE, 1);
        if (d)
            XCloseDisplay(d);
    });
    menu->Popup(100, 80);
    // Joining also makes the plain bools written by the helper thread ready to be read below.
    user.join();
    platform::RemoveIdleHandler(&Publisher::Idle, &publisher);

    EXPECT_TRUE(mapped);
    EXPECT_TRUE(overrideRedirect) << "the window manager must leave the menu alone";
    EXPECT_TRUE(grabbed) << "the menu holds the pointer while it is open";
    EXPECT_EQ(events, std::vector<std::u16string>{u"Learn MIDI controller"});
    ::Display* d = XOpenDisplay(display.c_str());
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(PointerGrabbedByAnother(d)) << "the grab ends with the menu";
    XCloseDisplay(d);
}

} // namespace
} // namespace varnel::test
