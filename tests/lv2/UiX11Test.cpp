// The adapter's X11 user interface as a host drives it: a parent window of the host's own
// connection, the host's features, port events and idle calls, and the editor's pixels read back
// from the X server.
#include "PortLayout.h"

#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include "XvfbServer.h"
// After gtest: Xlib's macros would break its templates.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <map>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace varnel::lv2 {
namespace {

// Parameter 5 is filter_resonance, counted from the first parameter port.
constexpr std::uint32_t kResonancePort = kFirstParameterPort + 5;

// What the host saw of the UI: its size requests and its port writes.
struct HostSide {
    std::vector<std::pair<int, int>> sizes;
    std::vector<std::pair<std::uint32_t, float>> writes;
    std::map<std::string, LV2_URID> urids;

    // Returning 0 tells the UI that the request was accepted.
    static int Resize(LV2UI_Feature_Handle handle, int width, int height) {
        static_cast<HostSide*>(handle)->sizes.emplace_back(width, height);
        return 0;
    }
    static void Write(LV2UI_Controller controller, std::uint32_t port, std::uint32_t size,
                      std::uint32_t format, const void* buffer) {
        // Format 0 stands for a plain float meant for a control port; writes in another format or
        // size are not recorded.
        if (format == 0 && size == sizeof(float))
            static_cast<HostSide*>(controller)
                ->writes.emplace_back(port, *static_cast<const float*>(buffer));
    }
    static LV2_URID Map(LV2_URID_Map_Handle handle, const char* uri) {
        auto& urids = static_cast<HostSide*>(handle)->urids;
        // emplace leaves a known URI's entry alone, so asking twice gives the same number. New
        // ones count up from 1, because 0 is no valid URID.
        return urids.emplace(uri, static_cast<LV2_URID>(urids.size() + 1)).first->second;
    }
};

// The suite shares one X server and one loaded UI library, while each test has its own connection,
// parent window and UI. Tests call Instantiate themselves, since scale and parent differ between
// them.
class UiX11Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        xvfb = std::make_unique<test::XvfbServer>("1024x768x24");
        if (!xvfb->Started())
            return;
        // The user's settings must not change the editor's scale.
        setenv("XDG_CONFIG_HOME", "/nonexistent", 1);
        adapter_ = dlopen(QUILLON_LV2_BUNDLE "/quillon_lv2_ui.so", RTLD_NOW | RTLD_LOCAL);
    }

    static void TearDownTestSuite() { xvfb.reset(); }

    void SetUp() override {
        if (!xvfb || !xvfb->Started())
            GTEST_SKIP() << "no Xvfb (scripts/setup.sh installs it)";
        ASSERT_NE(adapter_, nullptr) << dlerror();
        const auto entry =
            reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(adapter_, "lv2ui_descriptor"));
        ASSERT_NE(entry, nullptr);
        descriptor_ = entry(0);
        ASSERT_NE(descriptor_, nullptr);
        EXPECT_STREQ(descriptor_->URI, kUiUri);
        // Hosts ask for descriptors by rising index until they get null, so null here means that
        // the library offers a single UI.
        EXPECT_EQ(entry(1), nullptr);
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
        parent_ =
            XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 600, 400, 0, 0, 0);
        XMapWindow(display_, parent_);
        // Waits until the server has handled the requests, so that the parent exists before the UI
        // refers to it over another connection.
        XSync(display_, False);
    }

    void TearDown() override {
        // The UI goes first, because destroying the parent window would take the embedded child
        // with it. This also runs after a skipped or failed SetUp, hence the null checks.
        if (ui_)
            descriptor_->cleanup(ui_);
        if (display_) {
            XDestroyWindow(display_, parent_);
            XCloseDisplay(display_);
        }
    }

    // Instantiates the UI with the host's usual features; scale 0 sends no ui:scaleFactor.
    void Instantiate(float scale, bool withParent = true) {
        // The option passed below points at this value, so it is kept in a member, as are the map
        // and resize structures, and stays valid while the UI lives. The feature structs
        // themselves are local and last only for this call.
        scale_ = scale;
        options_.clear();
        if (scale > 0)
            options_.push_back({LV2_OPTIONS_INSTANCE, 0, HostSide::Map(&host_, LV2_UI__scaleFactor),
                                sizeof(float), HostSide::Map(&host_, LV2_ATOM__Float), &scale_});
        // An entry with key 0 and no value ends the option list.
        options_.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});
        map_ = {&host_, HostSide::Map};
        resize_ = {&host_, HostSide::Resize};
        // The window's id travels in the data pointer itself; there is no object behind it.
        const LV2_Feature parent{LV2_UI__parent,
                                 reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent_))};
        const LV2_Feature resize{LV2_UI__resize, &resize_};
        const LV2_Feature map{LV2_URID__map, &map_};
        const LV2_Feature options{LV2_OPTIONS__options, options_.data()};
        const LV2_Feature idle{LV2_UI__idleInterface, nullptr};
        std::vector<const LV2_Feature*> features{&resize, &map, &options, &idle};
        if (withParent)
            features.push_back(&parent);
        // The feature array has no count, so a null pointer ends it.
        features.push_back(nullptr);
        ui_ = descriptor_->instantiate(descriptor_, kPluginUri, QUILLON_LV2_BUNDLE "/",
                                       HostSide::Write, &host_, &widget_, features.data());
    }

    // Calls idle as a host does, 30 times a second, for about the given time.
    int IdleFor(std::chrono::milliseconds time) {
        const auto* idle = static_cast<const LV2UI_Idle_Interface*>(
            descriptor_->extension_data(LV2_UI__idleInterface));
        int result = 0;
        for (auto end = std::chrono::steady_clock::now() + time;
             std::chrono::steady_clock::now() < end;) {
            result = idle->idle(ui_);
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
        }
        // The last answer is returned; 0 means that the UI wants to stay open.
        return result;
    }

    // A pixel of the editor's window as the X server holds it, 0xRRGGBB.
    unsigned long Pixel(int x, int y) {
        XImage* image = XGetImage(display_, Widget(), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return ~0ul;
        // Only the 24 color bits are kept. The failure value above has higher bits set, so it
        // equals no color.
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    }

    ::Window Widget() const {
        return static_cast<::Window>(reinterpret_cast<std::uintptr_t>(widget_));
    }

    static inline std::unique_ptr<test::XvfbServer> xvfb;
    static inline void* adapter_ = nullptr;
    const LV2UI_Descriptor* descriptor_ = nullptr;
    Display* display_ = nullptr;
    ::Window parent_ = 0;
    HostSide host_;
    float scale_ = 0;
    std::vector<LV2_Options_Option> options_;
    LV2_URID_Map map_{};
    LV2UI_Resize resize_{};
    LV2UI_Widget widget_ = nullptr;
    LV2UI_Handle ui_ = nullptr;
};

TEST_F(UiX11Test, EmbedsTheEditorIntoTheHostsWindowAtItsSize) {
    Instantiate(0);
    ASSERT_NE(ui_, nullptr);
    ASSERT_NE(widget_, nullptr);
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    // Flushes this connection and waits for the server before the window tree is read.
    XSync(display_, False);
    ASSERT_TRUE(XQueryTree(display_, Widget(), &root, &parent, &children, &count));
    if (children)
        XFree(children);
    EXPECT_EQ(parent, parent_);
    ASSERT_EQ(host_.sizes.size(), 1u);
    // One request in total, with the unscaled size.
    EXPECT_EQ(host_.sizes[0], std::make_pair(279, 220));

    EXPECT_EQ(IdleFor(std::chrono::milliseconds(300)), 0);
    EXPECT_EQ(Pixel(2, 2), 0x595A5Au) << "the panel's frame";
    EXPECT_EQ(Pixel(180, 88), 0xFFFFFFu) << "Filter Resonance's pointer, straight up";
    // Opening and idling must not write ports: a host would take that as an edit by the user.
    EXPECT_TRUE(host_.writes.empty());
}

TEST_F(UiX11Test, APortEventTurnsTheKnobAndWritesNothingBack) {
    Instantiate(0);
    ASSERT_NE(ui_, nullptr);
    IdleFor(std::chrono::milliseconds(200));
    // Checks that the pointer starts upright, so that its absence later shows movement.
    ASSERT_EQ(Pixel(180, 88), 0xFFFFFFu);
    const float full = 65536;
    // Sent as a host sends a control value: format 0 and the size of one float.
    descriptor_->port_event(ui_, kResonancePort, sizeof full, 0, &full);
    // The knob glides to a value set from outside.
    IdleFor(std::chrono::milliseconds(800));
    EXPECT_NE(Pixel(180, 88), 0xFFFFFFu);
    EXPECT_TRUE(host_.writes.empty()) << "a port event came back to the host";
}

TEST_F(UiX11Test, TheHostsScaleFactorScalesTheEditor) {
    Instantiate(1.5f);
    ASSERT_NE(ui_, nullptr);
    ASSERT_EQ(host_.sizes.size(), 1u);
    // 279 x 220 times 1.5 is 418.5 x 330, and the half pixel goes up to 419.
    EXPECT_EQ(host_.sizes[0], std::make_pair(419, 330));
}

TEST_F(UiX11Test, WithoutAParentWindowThereIsNoUi) {
    Instantiate(0, false);
    // With no UI made, TearDown has nothing to clean up but the window and the connection.
    EXPECT_EQ(ui_, nullptr);
}

} // namespace
} // namespace varnel::lv2
