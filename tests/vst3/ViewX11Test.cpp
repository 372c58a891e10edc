// The editor as a VST3 host on Linux shows it: the view attached to a window of the host's own X
// connection, driven only through the host's run loop (event handlers and timers), with real
// pointer input from xdotool arriving as the host's gestures.
#include "PngFile.h"
#include "Vst3Host.h"
#include "Vst3RunLoop.h"

#include <gtest/gtest.h>

#include "XvfbServer.h"
// After gtest: Xlib's macros would break its templates.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace varnel::vst3::test {

namespace {

using namespace std::chrono_literals;

constexpr int kEditorWidth = 279;
constexpr int kEditorHeight = 220;
// The Filter Cutoff knob's centre in the editor at 96 pixels per inch.
constexpr int kCutoffX = 133;
constexpr int kCutoffY = 101;
constexpr v3_param_id kCutoff = 6;

class Vst3ViewX11 : public testing::Test {
protected:
    static void SetUpTestSuite() {
        xvfb_ = std::make_unique<varnel::test::XvfbServer>("1024x768x24");
        // The user's settings must not change the editor's scale.
        setenv("XDG_CONFIG_HOME", "/nonexistent", 1);
        unsetenv("VARNEL_PPI");
    }
    static void TearDownTestSuite() { xvfb_.reset(); }

    void SetUp() override {
        if (!xvfb_->Started())
            GTEST_SKIP() << "no Xvfb (scripts/setup.sh installs it)";
        display_ = XOpenDisplay(xvfb_->Display().c_str());
        ASSERT_NE(display_, nullptr);
        NewWindow();
        library_ = std::make_unique<Vst3Library>(BundleBinary());
        instance_ = std::make_unique<Vst3Instance>(*library_, 44100, 512);
    }
    void TearDown() override {
        instance_.reset();
        if (display_) {
            XDestroyWindow(display_, window_);
            XCloseDisplay(display_);
        }
    }

    // The host's window, mapped, at the screen's corner.
    void NewWindow() {
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 400, 300, 0, 0,
                                      0x202020);
        XMapRaised(display_, window_);
        XSync(display_, False);
    }

    v3_plugin_view** CreateView() const {
        return instance_->ControllerTable().create_view(instance_->Controller(), "editor");
    }
    static const v3_plugin_view& View(v3_plugin_view** view) {
        return Methods<v3_plugin_view>(view);
    }

    // The host window's pixels as 0xRRGGBB, row by row.
    std::vector<unsigned long> Capture(int width, int height) const {
        XSync(display_, False);
        XImage* image = XGetImage(display_, window_, 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        std::vector<unsigned long> pixels;
        if (!image)
            return pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
        XDestroyImage(image);
        return pixels;
    }
    static void WritePng(const std::vector<unsigned long>& pixels, int width, int height,
                         const std::string& name) {
        std::vector<std::uint8_t> bgr;
        for (int y = height - 1; y >= 0; --y) {
            for (int x = 0; x < width; ++x) {
                const unsigned long p = pixels[static_cast<std::size_t>(y * width + x)];
                bgr.insert(bgr.end(),
                           {static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8),
                            static_cast<std::uint8_t>(p >> 16)});
            }
        }
        const std::vector<std::uint8_t> png = host::EncodePicturePng(bgr.data(), width, height);
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()),
                   static_cast<std::streamsize>(png.size()));
    }
    // The editor's picture as `quillon snapshot` writes it, at the editor's size; empty (and a
    // failure) where it is not.
    static std::vector<unsigned long> ExpectedPicture() {
        int width = 0;
        int height = 0;
        auto pixels = Snapshot(width, height);
        EXPECT_EQ(width, kEditorWidth);
        EXPECT_EQ(height, kEditorHeight);
        if (width != kEditorWidth || height != kEditorHeight)
            pixels.clear();
        return pixels;
    }
    // The editor's picture as `quillon snapshot` writes it (request 35 on the headless backend).
    static std::vector<unsigned long> Snapshot(int& width, int& height) {
        const std::string path = "vst3-view-x11-snapshot.png";
        const std::string command =
            std::string("VARNEL_PLATFORM=headless ") + QUILLON_COMMAND + " snapshot -q -o " + path;
        std::vector<unsigned long> pixels;
        if (std::system(command.c_str()) != 0)
            return pixels;
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str()))
            return pixels;
        image.format = PNG_FORMAT_RGB;
        std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
            return pixels;
        width = static_cast<int>(image.width);
        height = static_cast<int>(image.height);
        for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
            pixels.push_back((static_cast<unsigned long>(rgb[i]) << 16) |
                             (static_cast<unsigned long>(rgb[i + 1]) << 8) | rgb[i + 2]);
        return pixels;
    }
    static std::size_t SamePixels(const std::vector<unsigned long>& a,
                                  const std::vector<unsigned long>& b) {
        std::size_t same = 0;
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            same += a[i] == b[i];
        return same;
    }
    void Xdotool(const std::string& arguments) const {
        const std::string command = "DISPLAY=" + xvfb_->Display() + " xdotool " + arguments;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    static inline std::unique_ptr<varnel::test::XvfbServer> xvfb_;
    Display* display_ = nullptr;
    ::Window window_ = 0;
    std::unique_ptr<Vst3Library> library_;
    std::unique_ptr<Vst3Instance> instance_;
};

TEST_F(Vst3ViewX11, ShowsTheEditorAndTurnsADragIntoAGesture) {
    if (!varnel::test::OnPath("xdotool"))
        GTEST_SKIP() << "no xdotool (scripts/setup.sh installs it)";
    v3_plugin_view** view = CreateView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(View(view).is_platform_type_supported(view, V3_VIEW_PLATFORM_TYPE_X11), V3_OK);
    EXPECT_NE(View(view).is_platform_type_supported(view, V3_VIEW_PLATFORM_TYPE_HWND), V3_OK);
    EXPECT_NE(View(view).can_resize(view), V3_OK);

    RunLoop loop;
    PlugFrame frame(loop);
    ASSERT_EQ(View(view).set_frame(view, frame.Pointer()), V3_OK);
    v3_view_rect size{};
    ASSERT_EQ(View(view).get_size(view, &size), V3_OK);
    EXPECT_EQ(size.right - size.left, kEditorWidth);
    EXPECT_EQ(size.bottom - size.top, kEditorHeight);

    ASSERT_EQ(
        View(view).attached(view, reinterpret_cast<void*>(window_), V3_VIEW_PLATFORM_TYPE_X11),
        V3_OK);
    // All of the editor's work comes through the host's loop: the runtime's descriptor and a
    // timer.
    EXPECT_EQ(loop.EventHandlers(), 1u);
    EXPECT_EQ(loop.Timers(), 1u);
    loop.RunFor(600ms);
    EXPECT_GT(loop.Calls(), 0);
    // Once settled, the descriptor is quiet: the loop does not spin on it.
    const int settled = loop.EventCalls();
    loop.RunFor(500ms);
    EXPECT_LT(loop.EventCalls() - settled, 40);

    const auto before = Capture(kEditorWidth, kEditorHeight);
    ASSERT_FALSE(before.empty());
    WritePng(before, kEditorWidth, kEditorHeight, "vst3-view-x11.png");
    // What the X server shows in the host's window is the editor's own picture.
    const auto expected = ExpectedPicture();
    ASSERT_FALSE(expected.empty());
    EXPECT_GT(SamePixels(before, expected), before.size() * 99 / 100);
    // The panel at a corner and the cutoff knob's centre, at the known spots.
    EXPECT_EQ(before[5 * kEditorWidth + 5], expected[5 * kEditorWidth + 5]);
    EXPECT_EQ(before[kCutoffY * kEditorWidth + kCutoffX],
              expected[kCutoffY * kEditorWidth + kCutoffX]);

    // A real drag upwards on the cutoff knob, its input arriving through the descriptor.
    instance_->handler.calls.clear();
    const int beforeDrag = loop.EventCalls();
    Xdotool("mousemove --window " + std::to_string(window_) + " " + std::to_string(kCutoffX) + " " +
            std::to_string(kCutoffY) + " mousedown 1");
    loop.RunFor(100ms);
    for (int step = 1; step <= 8; ++step) {
        Xdotool("mousemove --window " + std::to_string(window_) + " " + std::to_string(kCutoffX) +
                " " + std::to_string(kCutoffY - 5 * step));
        loop.RunFor(40ms);
    }
    // Still held: the gesture is open.
    ASSERT_FALSE(instance_->handler.calls.empty());
    EXPECT_NE(instance_->handler.calls.back().kind, HandlerCall::Kind::End);
    Xdotool("mouseup 1");
    loop.RunFor(300ms);
    EXPECT_GT(loop.EventCalls(), beforeDrag);

    const auto& calls = instance_->handler.calls;
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front().kind, HandlerCall::Kind::Begin);
    EXPECT_EQ(calls.back().kind, HandlerCall::Kind::End);
    int performs = 0;
    double last = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].id, kCutoff);
        if (i > 0 && i + 1 < calls.size()) {
            EXPECT_EQ(calls[i].kind, HandlerCall::Kind::Perform);
            EXPECT_GE(calls[i].value, last) << "the knob turns up as the pointer goes up";
            last = calls[i].value;
            ++performs;
        }
    }
    EXPECT_GE(performs, 2);
    EXPECT_GT(last, 0.5);
    const auto dragged = Capture(kEditorWidth, kEditorHeight);
    WritePng(dragged, kEditorWidth, kEditorHeight, "vst3-view-x11-dragged.png");
    EXPECT_NE(dragged, before);

    // The host's value moves the knob back without an echo.
    instance_->handler.calls.clear();
    ASSERT_EQ(instance_->ControllerTable().set_parameter_normalised(instance_->Controller(),
                                                                    kCutoff, 0.5),
              V3_OK);
    loop.RunFor(400ms);
    EXPECT_TRUE(instance_->handler.calls.empty());
    const auto back = Capture(kEditorWidth, kEditorHeight);
    WritePng(back, kEditorWidth, kEditorHeight, "vst3-view-x11-back.png");
    EXPECT_GT(SamePixels(back, before), back.size() * 99 / 100);

    ASSERT_EQ(View(view).removed(view), V3_OK);
    EXPECT_EQ(loop.EventHandlers(), 0u);
    EXPECT_EQ(loop.Timers(), 0u);
    EXPECT_EQ(Unref(view), 0u);
}

// The host destroys its window under the attached view before it calls removed(): nothing is
// printed, and the view attaches to the host's next window and shows the editor there.
TEST_F(Vst3ViewX11, TheHostMayDestroyItsWindowUnderTheView) {
    v3_plugin_view** view = CreateView();
    ASSERT_NE(view, nullptr);
    RunLoop loop;
    PlugFrame frame(loop);
    ASSERT_EQ(View(view).set_frame(view, frame.Pointer()), V3_OK);
    ASSERT_EQ(
        View(view).attached(view, reinterpret_cast<void*>(window_), V3_VIEW_PLATFORM_TYPE_X11),
        V3_OK);
    loop.RunFor(300ms);

    testing::internal::CaptureStderr();
    XDestroyWindow(display_, window_);
    XSync(display_, False);
    loop.RunFor(300ms);
    ASSERT_EQ(View(view).removed(view), V3_OK);
    window_ =
        XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 400, 300, 0, 0, 0x202020);
    XMapRaised(display_, window_);
    XSync(display_, False);
    ASSERT_EQ(
        View(view).attached(view, reinterpret_cast<void*>(window_), V3_VIEW_PLATFORM_TYPE_X11),
        V3_OK);
    loop.RunFor(600ms);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no X error";

    const auto shown = Capture(kEditorWidth, kEditorHeight);
    ASSERT_FALSE(shown.empty());
    WritePng(shown, kEditorWidth, kEditorHeight, "vst3-view-x11-new-window.png");
    const auto expected = ExpectedPicture();
    ASSERT_FALSE(expected.empty());
    EXPECT_GT(SamePixels(shown, expected), shown.size() * 99 / 100);

    ASSERT_EQ(View(view).removed(view), V3_OK);
    EXPECT_EQ(Unref(view), 0u);
    // The plug-in lives on.
    EXPECT_EQ(instance_->ControllerTable().set_parameter_normalised(instance_->Controller(),
                                                                    kCutoff, 0.25),
              V3_OK);
    EXPECT_FALSE(instance_->State().empty());
}

} // namespace

} // namespace varnel::vst3::test
