// The real module's editor under an X server of the test's own: embedded into another X
// client's window, its picture, and real input from xdotool.
#include "ModuleLoader.h"
#include "PluginInstance.h"
#include "TestHost.h"
#include "platform/Census.h"
#include "platform/Input.h"
#include "platform/Messages.h"
#include "platform/Runtime.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include "XvfbServer.h"
// After gtest: Xlib's macros (None, Bool, ...) would break its templates.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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
        if (StartServer())
            module = std::make_unique<ModuleLoader>(ModuleLoader::DefaultModulePath());
    }
    // One server for every suite: the runtime keeps its connection for the process.
    static bool StartServer() {
        if (!test::OnPath("Xvfb"))
            return false;
        if (!xvfb)
            xvfb = std::make_unique<test::XvfbServer>("800x600x24");
        if (!xvfb->Started())
            return false;
        display = xvfb->Display();
        return true;
    }
    static void TearDownTestSuite() { module.reset(); }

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
    // The editor's panel as the server shows it, and the window it sits in.
    bool PanelAsShown(::Window& parent, XWindowAttributes& attributes) const {
        const auto panel = static_cast<platform::WindowHandle>(plug->Raw()->EditorHandle);
        const auto id = static_cast<::Window>(platform::NativeWindowId(panel));
        ::Window root = 0, *children = nullptr;
        unsigned int count = 0;
        if (panel == 0 || !XQueryTree(client, id, &root, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        return XGetWindowAttributes(client, id, &attributes) != 0;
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
    ::Window parent = 0;
    XWindowAttributes attributes;
    ASSERT_TRUE(PanelAsShown(parent, attributes));
    EXPECT_EQ(parent, hostWindow);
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

// A mapped override-redirect child of the root: a top-level window that no window manager
// frames, as a menu is. 0 when there is none.
::Window FindMenu(::Display* client, XWindowAttributes* shown = nullptr) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(client, DefaultRootWindow(client), &root, &parent, &children, &count))
        return 0;
    ::Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(client, children[i], &a) && a.override_redirect &&
            a.map_state == IsViewable) {
            found = children[i];
            if (shown)
                *shown = a;
        }
    }
    if (children)
        XFree(children);
    return found;
}

// Inside the menu's own loop: waits for the menu's window to appear on the screen, then runs
// the action once (real input, with the menu's window as the server shows it). Escape
// (VARNEL_REQ_MENU_KEY) closes a menu that is still open after a while, so that the test never
// hangs.
class WhenTheMenuShows {
public:
    using Action = std::function<void(const XWindowAttributes& menu)>;

    WhenTheMenuShows(::Display* client, const PluginInstance& plug, Action action)
        : client_(client), plug_(&plug), action_(std::move(action)) {
        platform::AddIdleHandler(&Idle, this);
    }
    ~WhenTheMenuShows() { platform::RemoveIdleHandler(&Idle, this); }
    WhenTheMenuShows(const WhenTheMenuShows&) = delete;
    WhenTheMenuShows& operator=(const WhenTheMenuShows&) = delete;

    // The menu's window as the X server showed it; 0 when it never showed.
    ::Window menu = 0;
    XWindowAttributes shown{};
    bool gaveUp = false;

private:
    static constexpr auto kGiveUp = std::chrono::seconds(5);

    static void Idle(void* context) { static_cast<WhenTheMenuShows*>(context)->Step(); }

    void Step() {
        if (std::chrono::steady_clock::now() - start_ > kGiveUp) {
            gaveUp = true;
            plug_->Request(VARNEL_REQ_MENU_KEY, 11, 1);
            return;
        }
        if (menu == 0 && (menu = FindMenu(client_, &shown)) != 0)
            action_(shown);
        usleep(5000); // the loop waits for the action's events after this
    }

    ::Display* client_;
    const PluginInstance* plug_;
    Action action_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

void RunXdotool(const std::string& arguments) {
    EXPECT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
}

TEST_F(EditorX11, ARealRightClickOpensTheMenuAndARealClickOnResetResetsTheKnob) {
    if (!test::OnPath("xdotool"))
        GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh installs it)";
    host.SetMenuEntries({{"Show automation", 0}, {"MIDI learn", 2}});
    plug->Parameter(6, 1000, VARNEL_PF_STORE | VARNEL_PF_UPDATE_CONTROL);
    Pump(100);
    host.ClearRecords();
    {
        // "Reset", the first row, below the border and the margin.
        const WhenTheMenuShows script(client, *plug, [](const XWindowAttributes& menu) {
            RunXdotool("mousemove " + std::to_string(menu.x + menu.width / 2) + " " +
                       std::to_string(menu.y + 10) + " click 1");
        });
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

// The editor's controls on the screen: the panel fills the host's window at 100, 80.
constexpr int kCutoffX = 233, kCutoffY = 181;      // the cutoff knob's centre (tag 6)
constexpr int kResX = 280, kResY = 181;            // the resonance knob's (tag 7)
constexpr int kFilterBtnX = 248, kFilterBtnY = 95; // the filter check box (tag 3)
constexpr int kDigitsX = 225, kDigitsY = 119;      // the filter type's digit wheel (tag 4)

std::string At(int x, int y) {
    return "mousemove " + std::to_string(x) + " " + std::to_string(y);
}

// Keys through the X server (XTest), with the host's window holding the focus as a host's
// does, the pointer over the editor.
class EditorX11Keys : public EditorX11 {
protected:
    void SetUp() override {
        EditorX11::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!test::OnPath("xdotool"))
            GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh installs it)";
        XSetInputFocus(client, hostWindow, RevertToParent, CurrentTime);
        XSync(client, False);
        host.SetMenuEntries({{"Show automation", 0}, {"Clear automation", 1}, {"MIDI learn", 2}});
        plug->Parameter(6, 1000, VARNEL_PF_STORE | VARNEL_PF_UPDATE_CONTROL);
        Pump(100);
        host.ClearRecords();
    }

    // Right-clicks the cutoff knob and, once its menu shows, types the keys; true when the
    // menu showed and closed by them.
    bool MenuWithKeys(const std::string& keys) {
        const WhenTheMenuShows script(client, *plug,
                                      [&](const XWindowAttributes&) { RunXdotool("key " + keys); });
        Xdotool(At(kCutoffX, kCutoffY) + " click 3");
        Pump(400);
        return script.menu != 0 && !script.gaveUp;
    }

    std::vector<RequestRecord> MenuCommands() const {
        std::vector<RequestRecord> found;
        for (const RequestRecord& r : host.Requests()) {
            if (r.code == VARNEL_REQ_EDITOR)
                found.push_back(r);
        }
        return found;
    }
};

TEST_F(EditorX11Keys, TheMenuTakesItsKeysWhileTheHostHoldsTheFocus) {
    struct Case {
        const char* keys;
        std::int32_t cutoff; // the knob's value afterwards
        int command;         // the host entry run (request 0 back to the host), -1 none
    };
    // Down from nothing hot is "Reset"; the disabled host entry is none here.
    for (const Case& c :
         {Case{"Escape", 1000, -1}, Case{"r", 32768, -1}, Case{"Down Return", 32768, -1},
          Case{"Down Down Return", 1000, 0}, Case{"Up Return", 1000, 2},
          Case{"End Up Return", 1000, 0}, Case{"m", 1000, 2}}) {
        SCOPED_TRACE(c.keys);
        plug->Parameter(6, 1000, VARNEL_PF_STORE | VARNEL_PF_UPDATE_CONTROL);
        Pump(50);
        host.ClearRecords();
        ASSERT_TRUE(MenuWithKeys(c.keys)) << "the menu did not show or did not close";
        EXPECT_EQ(FindMenu(client), 0u);
        EXPECT_EQ(plug->ReadParameter(6), c.cutoff);
        const auto commands = MenuCommands();
        if (c.command < 0) {
            EXPECT_TRUE(commands.empty());
        } else {
            ASSERT_EQ(commands.size(), 1u);
            EXPECT_EQ(commands[0].index, 6);
            EXPECT_EQ(commands[0].value, c.command);
        }
    }
}

// A host that holds the keyboard itself (a grab of its own) keeps it; it forwards keys with
// VARNEL_REQ_MENU_KEY, and once it lets the keyboard go the menu takes it after all.
TEST_F(EditorX11Keys, WhenTheKeyboardIsHeldElsewhereTheMenuTakesItLater) {
    ASSERT_EQ(XGrabKeyboard(client, hostWindow, False, GrabModeAsync, GrabModeAsync, CurrentTime),
              GrabSuccess);
    XSync(client, False);
    bool released = false;
    const WhenTheMenuShows script(client, *plug, [&](const XWindowAttributes&) {
        // Down through the host: "Reset" hot.
        EXPECT_EQ(plug->Request(VARNEL_REQ_MENU_KEY, 14, 1), 1);
        XUngrabKeyboard(client, CurrentTime);
        XSync(client, False);
        released = true;
    });
    // Later in the menu's loop, once the runtime has asked for the keyboard again.
    struct Later {
        const bool* released;
        std::chrono::steady_clock::time_point at{};
        bool sent = false;
        static void Idle(void* context) {
            auto& self = *static_cast<Later*>(context);
            const auto now = std::chrono::steady_clock::now();
            if (!*self.released || self.sent)
                return;
            if (self.at == std::chrono::steady_clock::time_point{})
                self.at = now + std::chrono::milliseconds(200);
            if (now < self.at) {
                usleep(5000);
                return;
            }
            self.sent = true;
            RunXdotool("key Return");
        }
    } later{&released};
    platform::AddIdleHandler(&Later::Idle, &later);
    Xdotool(At(kCutoffX, kCutoffY) + " click 3");
    Pump(800);
    platform::RemoveIdleHandler(&Later::Idle, &later);
    EXPECT_TRUE(later.sent);
    EXPECT_FALSE(script.gaveUp) << "Return did not reach the menu";
    EXPECT_EQ(plug->ReadParameter(6), 32768) << "Reset chosen";
}

TEST_F(EditorX11Keys, ADigitTypedWhileTheDigitWheelIsPressedSetsTheFilterType) {
    Xdotool(At(kDigitsX, kDigitsY) + " mousedown 1");
    Pump(100);
    Xdotool("key 3");
    Pump(100);
    Xdotool("mouseup 1");
    Pump(100);
    EXPECT_EQ(plug->ReadParameter(4), 3);
    const auto edits = host.Edits();
    ASSERT_FALSE(edits.empty());
    EXPECT_EQ(edits.back().index, 4);
    EXPECT_EQ(edits.back().value, 3);
}

// What the editor does not use goes on to the host's window: its shortcuts keep working.
TEST_F(EditorX11Keys, AKeyTheEditorDoesNotUseReachesTheHostsWindow) {
    XSelectInput(client, hostWindow, KeyPressMask | KeyReleaseMask);
    XSync(client, False);
    Xdotool(At(kCutoffX, kCutoffY) + " key space");
    Pump(200);
    bool pressed = false;
    bool released = false;
    while (XPending(client) > 0) {
        XEvent ev;
        XNextEvent(client, &ev);
        if ((ev.type == KeyPress || ev.type == KeyRelease) &&
            XLookupKeysym(&ev.xkey, 0) == XK_space) {
            EXPECT_EQ(ev.xkey.window, hostWindow);
            (ev.type == KeyPress ? pressed : released) = true;
        }
    }
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(released);
}

// The click that closes a menu reaches the control beneath as a whole click: the check box
// toggles, and nothing is left pressed (the next right click opens a menu).
TEST_F(EditorX11Keys, AClickThatClosesTheMenuIsAWholeClickOnTheControlBeneath) {
    {
        const WhenTheMenuShows script(client, *plug, [](const XWindowAttributes&) {
            RunXdotool(At(kFilterBtnX, kFilterBtnY) + " click 1");
        });
        Xdotool(At(kCutoffX, kCutoffY) + " click 3");
        Pump(400);
        ASSERT_NE(script.menu, 0u);
        EXPECT_FALSE(script.gaveUp) << "the click did not close the menu";
    }
    Pump(100);
    EXPECT_EQ(plug->ReadParameter(3), 1) << "the check box took the click";
    {
        const WhenTheMenuShows script(client, *plug,
                                      [](const XWindowAttributes&) { RunXdotool("key Escape"); });
        Xdotool(At(kResX, kResY) + " click 3");
        Pump(400);
        EXPECT_NE(script.menu, 0u) << "a right click after that opens the menu";
        EXPECT_FALSE(script.gaveUp);
    }
    host.ClearRecords();
    Xdotool(At(kResX, kResY) + " mousemove " + std::to_string(kResX + 40) + " " +
            std::to_string(kResY));
    Pump(100);
    EXPECT_TRUE(host.Edits().empty()) << "a control moves with a bare pointer: it stayed pressed";
}

// A host that destroys its window (and so the editor's parent) before it asks the plug-in to
// close the editor. Each test loads the module itself, so that its unloading is seen too, and
// ends with the runtime holding what it held after one plain cycle of the same (the frame
// clock's window is the process's own).
class EditorX11HostGone : public EditorX11 {
protected:
    static void SetUpTestSuite() {
        if (!StartServer())
            return;
        ::Display* c = XOpenDisplay(display.c_str());
        if (!c)
            return;
        const ::Window w = XCreateSimpleWindow(c, DefaultRootWindow(c), 0, 0, 300, 240, 0, 0, 0);
        XMapWindow(c, w);
        XSync(c, False);
        {
            const ModuleLoader warmUp(ModuleLoader::DefaultModulePath());
            TestHost h;
            PluginInstance p(warmUp.Entry(), h, 1);
            p.Request(VARNEL_REQ_EDITOR, 0, static_cast<std::intptr_t>(w));
            Pump(100);
            p.Request(VARNEL_REQ_EDITOR, 0, 0);
            Pump(50);
        }
        Pump(50);
        XDestroyWindow(c, w);
        XCloseDisplay(c);
        afterOneCycle = platform::TakeCensus();
    }
    static void TearDownTestSuite() {}

    void SetUp() override {
        if (!test::OnPath("Xvfb") || !test::OnPath("xdotool"))
            GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup.sh installs them)";
        ASSERT_TRUE(xvfb && xvfb->Started()) << "Xvfb did not start";
        ASSERT_STREQ(platform::BackendName(), "x11");
        client = XOpenDisplay(display.c_str());
        ASSERT_NE(client, nullptr);
        hostWindow = NewHostWindow();
        loaded = std::make_unique<ModuleLoader>(ModuleLoader::DefaultModulePath());
        plug = std::make_unique<PluginInstance>(loaded->Entry(), host, 1);
        plug->Request(VARNEL_REQ_EDITOR, 0, static_cast<std::intptr_t>(hostWindow));
        Pump(200);
        testing::internal::CaptureStderr();
    }
    void TearDown() override {
        if (IsSkipped())
            return;
        // The host closes the editor only now, and unloads the module.
        if (plug)
            plug->Request(VARNEL_REQ_EDITOR, 0, 0);
        Pump(100);
        plug.reset();
        loaded.reset();
        Pump(100);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "") << "nothing printed, no X error";
        EXPECT_EQ(platform::TakeCensus(), afterOneCycle)
            << "windows, timers and frame callbacks as after a plain cycle";
        if (client)
            XCloseDisplay(client);
    }

    ::Window NewHostWindow() {
        const ::Window w =
            XCreateSimpleWindow(client, DefaultRootWindow(client), 100, 80, 300, 240, 0, 0, 0);
        XMapWindow(client, w);
        XSync(client, False);
        return w;
    }
    void DestroyHostWindow() {
        XDestroyWindow(client, hostWindow);
        XSync(client, False);
        hostWindow = 0;
    }

    static inline platform::Census afterOneCycle;
    std::unique_ptr<ModuleLoader> loaded;
};

TEST_F(EditorX11HostGone, WhileShownAndTheEditorShowsInTheNextWindow) {
    DestroyHostWindow();
    Pump(200);
    plug->Request(VARNEL_REQ_EDITOR, 0, 0);
    Pump(50);
    // The host opens the editor again, in a window of its own.
    hostWindow = NewHostWindow();
    plug->Request(VARNEL_REQ_EDITOR, 0, static_cast<std::intptr_t>(hostWindow));
    Pump(200);
    ::Window parent = 0;
    XWindowAttributes attributes;
    ASSERT_TRUE(PanelAsShown(parent, attributes));
    EXPECT_EQ(parent, hostWindow);
    EXPECT_EQ(attributes.map_state, IsViewable);
    // And it still works there.
    host.ClearRecords();
    Xdotool(At(kFilterBtnX, kFilterBtnY) + " click 1");
    Pump(200);
    EXPECT_EQ(plug->ReadParameter(3), 1);
}

TEST_F(EditorX11HostGone, WithAMenuOpen) {
    const WhenTheMenuShows script(client, *plug, [this](const XWindowAttributes&) {
        DestroyHostWindow();
        // The menu, a window of the screen's own, stays until it is closed.
        RunXdotool("key Escape");
    });
    Xdotool(At(kCutoffX, kCutoffY) + " click 3");
    Pump(500);
    EXPECT_NE(script.menu, 0u);
    EXPECT_FALSE(script.gaveUp) << "the menu took no Escape";
}

// The host closes the editor from a callback of its own that the menu's loop runs (its idle
// call here): the menu goes with the editor.
TEST_F(EditorX11HostGone, WithAMenuOpenAndTheEditorClosedFromInsideIt) {
    const WhenTheMenuShows script(client, *plug, [this](const XWindowAttributes&) {
        DestroyHostWindow();
        Pump(50);
        plug->Request(VARNEL_REQ_EDITOR, 0, 0);
    });
    Xdotool(At(kCutoffX, kCutoffY) + " click 3");
    Pump(500);
    EXPECT_NE(script.menu, 0u);
    EXPECT_FALSE(script.gaveUp) << "the menu stayed open";
    EXPECT_EQ(FindMenu(client), 0u);
}

// A host that never asks: the instance ends with its editor's window already gone.
TEST_F(EditorX11HostGone, AndTheHostNeverClosesTheEditor) {
    DestroyHostWindow();
    Pump(200);
    plug.reset();
}

TEST_F(EditorX11HostGone, DuringADrag) {
    Xdotool(At(kCutoffX, kCutoffY) + " mousedown 1");
    Pump(50);
    for (int dy = 1; dy <= 4; ++dy) {
        Xdotool(At(kCutoffX, kCutoffY - 4 * dy));
        Pump(30);
    }
    DestroyHostWindow();
    Pump(200);
    Xdotool("mouseup 1");
    Pump(100);
    EXPECT_FALSE(platform::IsMouseCaptured()) << "the drag ended with its window";
}

// `quillon editor` as a user runs it, under the same server: its host window is one of the
// runtime's own, and what reaches the host is what it prints.
class QuillonEditorX11 : public EditorX11 {
protected:
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() {}

    void SetUp() override {
        if (!test::OnPath("Xvfb") || !test::OnPath("xdotool"))
            GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup.sh installs them)";
        ASSERT_TRUE(StartServer()) << "Xvfb did not start";
        client = XOpenDisplay(display.c_str());
        ASSERT_NE(client, nullptr);
        out = std::filesystem::temp_directory_path() /
              ("quillon-editor-" + std::to_string(getpid()) + ".txt");
        const std::string program =
            (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quillon").string();
        // The pointer away from where the editor opens.
        RunXdotool("mousemove 700 500");
        pid = fork();
        if (pid == 0) {
            if (!freopen(out.c_str(), "w", stdout))
                _exit(127);
            execl(program.c_str(), program.c_str(), "editor", static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(WaitFor("editor shown")) << Output();
    }
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a clean end";
        }
        if (client)
            XCloseDisplay(client);
        std::error_code ignored;
        std::filesystem::remove(out, ignored);
    }

    std::string Output() const {
        std::ifstream file(out);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    bool WaitFor(const std::string& text, int ms = 3000) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (Output().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            usleep(20000);
        }
        return true;
    }
    // Opens the menu of the control at x, y, waits for it to show and types the keys.
    bool MenuWithKeys(int x, int y, const std::string& keys) const {
        RunXdotool(At(x, y) + " click 3");
        for (int i = 0; i < 100 && !FindMenu(client); ++i)
            usleep(20000);
        if (!FindMenu(client))
            return false;
        RunXdotool("key " + keys);
        for (int i = 0; i < 100 && FindMenu(client); ++i)
            usleep(20000);
        return !FindMenu(client);
    }

    // The editor fills the host's window at 40, 40.
    static constexpr int kDigitsX = 165, kDigitsY = 79; // the filter type (tag 4)

    std::filesystem::path out;
    pid_t pid = -1;
};

TEST_F(QuillonEditorX11, TheKeysOfTheMenuAndTheDigitWheelWorkAndNoHintComesUnasked) {
    usleep(400000);
    EXPECT_EQ(Output().find("hint"), std::string::npos) << "no hint with the pointer away:\n"
                                                        << Output();

    RunXdotool(At(kDigitsX, kDigitsY) + " mousedown 1");
    usleep(100000);
    RunXdotool("key 2");
    usleep(100000);
    RunXdotool("mouseup 1");
    EXPECT_TRUE(WaitFor("edit Filter type = 2")) << Output();

    ASSERT_TRUE(MenuWithKeys(kDigitsX, kDigitsY, "Escape")) << "Escape closes the menu";
    usleep(100000);
    EXPECT_EQ(Output().find("edit Filter type = 0"), std::string::npos);
    ASSERT_TRUE(MenuWithKeys(kDigitsX, kDigitsY, "r")) << "R chooses Reset";
    EXPECT_TRUE(WaitFor("edit Filter type = 0")) << Output();
    ASSERT_TRUE(MenuWithKeys(kDigitsX, kDigitsY, "Down Down Up Return"));
    EXPECT_TRUE(WaitFor("edit Filter type = 0")) << Output();
}

} // namespace
} // namespace varnel::host
