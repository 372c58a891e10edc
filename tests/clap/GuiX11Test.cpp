// The plug-in's GUI as a CLAP host drives it on an Xvfb of its own: embedded into a window of the
// host's own connection, run only by the host's timer, its pixels read back from the X server,
// and a real drag from xdotool arriving as a gesture in the output events.
#include "ClapHost.h"

#include <gtest/gtest.h>

#include "XvfbServer.h"
// After gtest: Xlib's macros would break its templates.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace varnel::clap::test {

namespace {

constexpr clap_id kResonance = 5;
constexpr clap_id kCutoff = 6;

class ClapGuiX11 : public testing::Test {
protected:
    static void SetUpTestSuite() {
        xvfb_ = std::make_unique<varnel::test::XvfbServer>("1024x768x24");
        // The user's settings must not change the editor's scale.
        setenv("XDG_CONFIG_HOME", "/nonexistent", 1);
    }
    static void TearDownTestSuite() { xvfb_.reset(); }

    void SetUp() override {
        if (!xvfb_->Started())
            GTEST_SKIP() << "no Xvfb (scripts/setup.sh installs it)";
        library_ = std::make_unique<ClapLibrary>();
        plugin_ = std::make_unique<ClapInstance>(*library_, host_);
        gui_ = plugin_->Extension<clap_plugin_gui_t>(CLAP_EXT_GUI);
        ASSERT_NE(gui_, nullptr);
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
        NewParent();
    }

    void NewParent() {
        parent_ =
            XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 600, 400, 0, 0, 0);
        XMapWindow(display_, parent_);
        XSync(display_, False);
    }

    void TearDown() override {
        if (gui_ && created_)
            gui_->destroy(plugin_->Raw());
        plugin_.reset();
        library_.reset();
        if (display_) {
            if (parent_)
                XDestroyWindow(display_, parent_);
            XCloseDisplay(display_);
        }
    }

    // The host's order: create, scale, size, parent, show.
    void Open() {
        ASSERT_TRUE(gui_->is_api_supported(plugin_->Raw(), CLAP_WINDOW_API_X11, false));
        ASSERT_FALSE(gui_->is_api_supported(plugin_->Raw(), CLAP_WINDOW_API_X11, true));
        ASSERT_TRUE(gui_->create(plugin_->Raw(), CLAP_WINDOW_API_X11, false));
        created_ = true;
        ShowInParent();
    }

    // Into the host's window, shown, and the timers run until it is painted.
    void ShowInParent() {
        clap_window_t window{};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = parent_;
        ASSERT_TRUE(gui_->set_parent(plugin_->Raw(), &window));
        ASSERT_TRUE(gui_->show(plugin_->Raw()));
        RunTimersFor(std::chrono::milliseconds(300));
    }

    void DestroyParent() {
        XDestroyWindow(display_, parent_);
        XSync(display_, False);
        parent_ = 0;
    }

    // The host's main loop: nothing but the plug-in's timers, about 60 times a second.
    void RunTimersFor(std::chrono::milliseconds time) {
        for (auto end = std::chrono::steady_clock::now() + time;
             std::chrono::steady_clock::now() < end;) {
            host_.RunTimers(plugin_->Raw());
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }

    // A pixel of the host's window as the X server holds it, 0xRRGGBB.
    unsigned long Pixel(int x, int y) {
        XImage* image = XGetImage(display_, parent_, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0xDEADBEEF;
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    }

    void Screenshot(const std::string& name) {
        const auto folder = std::filesystem::current_path() / "test-output";
        std::filesystem::create_directories(folder);
        const std::string command = "import -display " + xvfb_->Display() + " -window " +
                                    std::to_string(parent_) + " '" + (folder / name).string() +
                                    "' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }

    static void Xdotool(const std::string& arguments) {
        ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
    }

    static std::unique_ptr<varnel::test::XvfbServer> xvfb_;
    TestClapHost host_;
    std::unique_ptr<ClapLibrary> library_;
    std::unique_ptr<ClapInstance> plugin_;
    const clap_plugin_gui_t* gui_ = nullptr;
    bool created_ = false;
    ::Display* display_ = nullptr;
    Window parent_ = 0;
};

std::unique_ptr<varnel::test::XvfbServer> ClapGuiX11::xvfb_;

TEST_F(ClapGuiX11, TheEditorSitsInTheHostsWindowAtItsOwnSize) {
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE(gui_->get_preferred_api(plugin_->Raw(), &api, &floating));
    EXPECT_STREQ(api, CLAP_WINDOW_API_X11);
    EXPECT_FALSE(floating);
    ASSERT_TRUE(gui_->create(plugin_->Raw(), CLAP_WINDOW_API_X11, false));
    created_ = true;
    EXPECT_TRUE(gui_->set_scale(plugin_->Raw(), 1.0)) << "the editor's own scale at 96 ppi";
    EXPECT_FALSE(gui_->set_scale(plugin_->Raw(), 2.0));
    EXPECT_FALSE(gui_->can_resize(plugin_->Raw()));
    clap_gui_resize_hints_t hints{true, true, true, 4, 3};
    ASSERT_TRUE(gui_->get_resize_hints(plugin_->Raw(), &hints));
    EXPECT_FALSE(hints.can_resize_horizontally);
    EXPECT_FALSE(hints.can_resize_vertically);
    EXPECT_FALSE(hints.preserve_aspect_ratio);
    std::uint32_t width = 0, height = 0;
    ASSERT_TRUE(gui_->get_size(plugin_->Raw(), &width, &height)) << "known before set_parent";
    EXPECT_EQ(width, 279u);
    EXPECT_EQ(height, 220u);
    EXPECT_FALSE(gui_->set_size(plugin_->Raw(), 400, 300));

    ShowInParent();
    Screenshot("clap-gui-x11.png");
    EXPECT_EQ(Pixel(2, 2), 0x595A5Au) << "the panel's frame";
    EXPECT_EQ(Pixel(180, 88), 0xFFFFFFu) << "Filter Resonance's pointer, straight up";
    EXPECT_EQ(Pixel(400, 300), 0u) << "the host's window beyond the editor";
    EXPECT_GE(host_.TimerCount(), 1u);
    EXPECT_TRUE(host_.WrongThreadCalls().empty());

    ASSERT_TRUE(gui_->hide(plugin_->Raw()));
    RunTimersFor(std::chrono::milliseconds(100));
    EXPECT_EQ(Pixel(180, 88), 0u) << "hidden";
}

TEST_F(ClapGuiX11, ARealDragOnAKnobIsAGestureInTheOutputEvents) {
    if (!varnel::test::OnPath("xdotool"))
        GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh installs it)";
    Open();
    // The cutoff knob's centre: 133, 101 in the editor, which sits at the window's corner.
    Xdotool("mousemove 133 101 mousedown 1");
    RunTimersFor(std::chrono::milliseconds(50));
    for (int dy = 1; dy <= 8; ++dy) {
        Xdotool("mousemove 133 " + std::to_string(101 - 4 * dy));
        RunTimersFor(std::chrono::milliseconds(30));
    }
    // Mid-drag the host hears the begin and values, and no end yet.
    plugin_->Flush({});
    auto events = plugin_->TakeOutput();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front().type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_NE(events.back().type, CLAP_EVENT_PARAM_GESTURE_END);
    Xdotool("mouseup 1");
    RunTimersFor(std::chrono::milliseconds(100));
    plugin_->Flush({});
    const auto rest = plugin_->TakeOutput();
    events.insert(events.end(), rest.begin(), rest.end());

    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.back().type, CLAP_EVENT_PARAM_GESTURE_END);
    double last = -1;
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].param, kCutoff) << i;
        if (i > 0 && i + 1 < events.size()) {
            EXPECT_EQ(events[i].type, CLAP_EVENT_PARAM_VALUE) << i;
            EXPECT_GT(events[i].value, last) << "dragged up, the cutoff rises";
            last = events[i].value;
        }
    }
    EXPECT_GT(host_.FlushRequests(), 0) << "the plug-in asked for a flush";
    EXPECT_EQ(plugin_->Value(kCutoff), last) << "the module took the value";
}

TEST_F(ClapGuiX11, AHostValueTurnsTheKnobAndNothingComesBack) {
    Open();
    ASSERT_EQ(Pixel(180, 88), 0xFFFFFFu);
    plugin_->Flush({ParamValueEvent(0, kResonance, 0)});
    RunTimersFor(std::chrono::milliseconds(300));
    EXPECT_NE(Pixel(180, 88), 0xFFFFFFu) << "the pointer has turned";
    plugin_->Flush({});
    EXPECT_TRUE(plugin_->TakeOutput().empty());
}

// A host may keep the plug-in active for a long time without processing (Qtractor, with its
// transport stopped): a state loaded then waits for the audio thread, and the editor shows it
// meanwhile, opened before or after the load.
TEST_F(ClapGuiX11, TheEditorShowsAStateLoadedWhileActiveBeforeAnyBlock) {
    TestClapHost otherHost;
    ClapInstance source(*library_, otherHost);
    source.Flush({ParamValueEvent(0, kResonance, 0)});
    const auto state = source.Save();
    ASSERT_TRUE(state);
    ASSERT_TRUE(plugin_->Activate(48000, 1, 512));
    ASSERT_TRUE(plugin_->Load(*state));
    Open();
    EXPECT_NE(Pixel(180, 88), 0xFFFFFFu) << "opened after the load: the pointer has turned";

    ClapInstance defaults(*library_, otherHost);
    const auto initial = defaults.Save();
    ASSERT_TRUE(initial);
    ASSERT_TRUE(plugin_->Load(*initial));
    RunTimersFor(std::chrono::milliseconds(300));
    EXPECT_EQ(Pixel(180, 88), 0xFFFFFFu) << "loaded while open: the pointer is back at the top";
    EXPECT_EQ(plugin_->Value(kResonance), 32768.0);
}

// A host that answers request_flush with neither flush nor process for a while (Qtractor, with
// its transport stopped) still saves and reads what the editor set.
TEST_F(ClapGuiX11, AnEditTheHostHasNotTakenYetIsInItsValueAndTheSavedState) {
    if (!varnel::test::OnPath("xdotool"))
        GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh installs it)";
    ASSERT_TRUE(plugin_->Activate(48000, 1, 512));
    Open();
    Xdotool("mousemove 133 101 mousedown 1");
    for (int dy = 1; dy <= 8; ++dy) {
        Xdotool("mousemove 133 " + std::to_string(101 - 4 * dy));
        RunTimersFor(std::chrono::milliseconds(30));
    }
    Xdotool("mouseup 1");
    RunTimersFor(std::chrono::milliseconds(100));
    ASSERT_GT(host_.FlushRequests(), 0);
    const double edited = plugin_->Value(kCutoff);
    EXPECT_GT(edited, 32768.0) << "dragged up, not yet flushed";

    const auto state = plugin_->Save();
    ASSERT_TRUE(state);
    TestClapHost otherHost;
    ClapInstance restored(*library_, otherHost);
    ASSERT_TRUE(restored.Load(*state));
    EXPECT_EQ(restored.Value(kCutoff), edited);

    // Once the host takes the edits, the module holds the same value.
    float left[64] = {}, right[64] = {};
    float* const channels[2] = {left, right};
    ASSERT_EQ(plugin_->Process(channels, channels, 64), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(plugin_->Value(kCutoff), edited);
    EXPECT_FALSE(plugin_->TakeOutput().empty()) << "the gesture went to the host";
}

// The host may close its window before it destroys the GUI: the editor goes with it, quietly,
// the plug-in lives on, and the editor can be given a new window of the host's, or be created
// again.
TEST_F(ClapGuiX11, TheHostMayDestroyItsWindowUnderTheEditor) {
    Open();
    testing::internal::CaptureStderr();
    DestroyParent();
    RunTimersFor(std::chrono::milliseconds(200));
    // The same GUI in a new window.
    NewParent();
    ShowInParent();
    Screenshot("clap-gui-x11-new-parent.png");
    EXPECT_EQ(Pixel(2, 2), 0x595A5Au) << "the panel's frame in the new window";
    EXPECT_EQ(Pixel(180, 88), 0xFFFFFFu) << "Filter Resonance's pointer";

    // Gone again, then the GUI destroyed and created anew.
    DestroyParent();
    RunTimersFor(std::chrono::milliseconds(200));
    gui_->destroy(plugin_->Raw());
    created_ = false;
    RunTimersFor(std::chrono::milliseconds(100));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no X error, nothing printed";
    plugin_->Flush({ParamValueEvent(0, kCutoff, 1234)});
    EXPECT_EQ(plugin_->Value(kCutoff), 1234);
    EXPECT_TRUE(plugin_->Save().has_value());
    NewParent();
    Open();
    EXPECT_EQ(Pixel(2, 2), 0x595A5Au) << "a GUI created again shows";
}

} // namespace

} // namespace varnel::clap::test
