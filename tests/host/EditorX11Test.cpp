// The real module's editor under an X server of the test's own: embedded into another X
// client's window, its picture, and real input from xdotool.
#include "ModuleLoader.h"
#include "PluginInstance.h"
#include "TestHost.h"
#include "platform/Messages.h"
#include "platform/Runtime.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include "XvfbServer.h"
// After gtest: Xlib's macros (None, Bool, ...) would break its templates.
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace varnel::host {
namespace {

class EditorX11 : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!test::OnPath("Xvfb"))
            return;
        xvfb = std::make_unique<test::XvfbServer>("800x600x24");
        if (!xvfb->Started())
            return;
        display = xvfb->Display();
        module = std::make_unique<ModuleLoader>(ModuleLoader::DefaultModulePath());
    }
    static void TearDownTestSuite() {
        module.reset();
        xvfb.reset();
    }

    void SetUp() override {
        if (!test::OnPath("Xvfb"))
            GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it)";
        ASSERT_TRUE(module) << "Xvfb did not start";
        ASSERT_STREQ(platform::BackendName(), "x11");
        client = XOpenDisplay(display.c_str());
        ASSERT_NE(client, nullptr);
        // The host: another X client with a window of its own.
        hostWindow =
            XCreateSimpleWindow(client, DefaultRootWindow(client), 100, 80, 300, 240, 0, 0, 0);
        XMapWindow(client, hostWindow);
        XSync(client, False);
        plug = std::make_unique<PluginInstance>(module->Entry(), host, 1);
        plug->Request(VARNEL_REQ_EDITOR, 0, static_cast<std::intptr_t>(hostWindow));
        Pump(200);
    }
    void TearDown() override {
        if (plug)
            plug->Request(VARNEL_REQ_EDITOR, 0, 0);
        plug.reset();
        if (client) {
            XDestroyWindow(client, hostWindow);
            XCloseDisplay(client);
        }
    }

    static void Pump(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            platform::PumpMessages();
            platform::WaitMessage(10);
        }
    }
    static void Xdotool(const std::string& arguments) {
        ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
    }

    static inline std::string display;
    static inline std::unique_ptr<test::XvfbServer> xvfb;
    static inline std::unique_ptr<ModuleLoader> module;

    ::Display* client = nullptr;
    ::Window hostWindow = 0;
    TestHost host;
    std::unique_ptr<PluginInstance> plug;
};

TEST_F(EditorX11, TheEditorLivesInAnotherClientsWindow) {
    const auto panel = static_cast<platform::WindowHandle>(plug->Raw()->EditorHandle);
    ASSERT_NE(panel, 0u);
    const auto panelId = static_cast<::Window>(platform::NativeWindowId(panel));
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    ASSERT_TRUE(XQueryTree(client, panelId, &root, &parent, &children, &count));
    if (children)
        XFree(children);
    EXPECT_EQ(parent, hostWindow);
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(client, panelId, &attributes));
    EXPECT_EQ(attributes.width, 279);
    EXPECT_EQ(attributes.height, 220);
    EXPECT_EQ(attributes.map_state, IsViewable);
}

// The same picture as on the headless backend (where the command tests check it).
TEST_F(EditorX11, ThePictureIsTheHeadlessOne) {
    std::vector<std::uint8_t> pixels(279 * 220 * 3);
    VarnelPictureRequest request{pixels.data(), 279, 220, 0, 0, 0};
    plug->Request(VARNEL_REQ_PICTURE, 0, reinterpret_cast<std::intptr_t>(&request));
    ASSERT_EQ(request.WidthWritten, 279);
    ASSERT_EQ(request.HeightWritten, 220);
    const auto bgr = [&](int x, int y) {
        const std::size_t at = (static_cast<std::size_t>(219 - y) * 279 + x) * 3;
        return std::vector<int>{pixels[at], pixels[at + 1], pixels[at + 2]};
    };
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{278, 219}, std::pair{106, 100}})
        EXPECT_EQ(bgr(x, y), (std::vector<int>{90, 90, 89})) << x << ", " << y;
}

// Inside the menu's own loop: waits for the menu's window to appear on the screen, then clicks
// its first item. Escape (VARNEL_REQ_MENU_KEY) closes a menu that is still open after a while, so
// that the test never hangs.
class ClickFirstItem {
public:
    ClickFirstItem(::Display* client, const PluginInstance& plug) : client_(client), plug_(&plug) {
        platform::AddIdleHandler(&Idle, this);
    }
    ~ClickFirstItem() { platform::RemoveIdleHandler(&Idle, this); }
    ClickFirstItem(const ClickFirstItem&) = delete;
    ClickFirstItem& operator=(const ClickFirstItem&) = delete;

    // The menu's window as the X server showed it; 0 when it never showed.
    ::Window menu = 0;
    XWindowAttributes shown{};

private:
    static constexpr auto kGiveUp = std::chrono::seconds(5);

    static void Idle(void* context) { static_cast<ClickFirstItem*>(context)->Step(); }

    void Step() {
        if (std::chrono::steady_clock::now() - start_ > kGiveUp) {
            plug_->Request(VARNEL_REQ_MENU_KEY, 11, 1);
            return;
        }
        if (menu) {
            usleep(5000); // the loop waits for the click's events after this
            return;
        }
        menu = FindMenu();
        if (!menu) {
            usleep(5000);
            return;
        }
        // "Reset", the first row, below the border and the margin.
        const int x = shown.x + shown.width / 2;
        const int y = shown.y + 10;
        const std::string command =
            "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }

    // A mapped override-redirect child of the root: a top-level window that no window manager
    // frames, as a menu is.
    ::Window FindMenu() {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(client_, DefaultRootWindow(client_), &root, &parent, &children, &count))
            return 0;
        ::Window found = 0;
        for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(client_, children[i], &a) && a.override_redirect &&
                a.map_state == IsViewable) {
                found = children[i];
                shown = a;
            }
        }
        if (children)
            XFree(children);
        return found;
    }

    ::Display* client_;
    const PluginInstance* plug_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

TEST_F(EditorX11, ARealRightClickOpensTheMenuAndARealClickOnResetResetsTheKnob) {
    if (!test::OnPath("xdotool"))
        GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh installs it)";
    host.SetMenuEntries({{"Show automation", 0}, {"MIDI learn", 2}});
    plug->Parameter(6, 1000, VARNEL_PF_STORE | VARNEL_PF_UPDATE_CONTROL);
    Pump(100);
    host.ClearRecords();
    {
        const ClickFirstItem script(client, *plug);
        // The cutoff knob: 113, 81 .. 153, 121 on the panel, at 100, 80 on the screen.
        Xdotool("mousemove 233 181 click 3");
        Pump(500);
        ASSERT_NE(script.menu, 0u) << "no menu window showed";
        EXPECT_EQ(script.shown.x, 233) << "the menu opens at the pointer";
        EXPECT_EQ(script.shown.y, 181);
        EXPECT_GT(script.shown.height, 3 * 16) << "Reset and two host entries";
    }
    const auto edits = host.Edits();
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].index, 6);
    EXPECT_EQ(edits[0].value, 32768) << "the knob's default";
    EXPECT_EQ(plug->ReadParameter(6), 32768);
    int asked = 0;
    for (const RequestRecord& r : host.Requests())
        asked += r.code == VARNEL_HOST_MENU_ENTRY && r.index == 6;
    EXPECT_EQ(asked, 3) << "two entries, then none";
}

TEST_F(EditorX11, ARealDragOnAKnobReachesTheHost) {
    if (!test::OnPath("xdotool"))
        GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh installs it)";
    host.ClearRecords();
    Xdotool("mousemove 233 181 mousedown 1");
    Pump(50);
    for (int dy = 1; dy <= 8; ++dy) {
        Xdotool("mousemove 233 " + std::to_string(181 - 4 * dy));
        Pump(30);
    }
    Xdotool("mouseup 1");
    Pump(100);
    const auto edits = host.Edits();
    ASSERT_FALSE(edits.empty());
    for (const EditRecord& edit : edits)
        EXPECT_EQ(edit.index, 6);
}

} // namespace
} // namespace varnel::host
