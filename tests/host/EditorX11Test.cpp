// The real module's editor under an X server of the test's own: embedded into another X
// client's window, its picture, and real input from xdotool.
#include "ModuleLoader.h"
#include "PluginInstance.h"
#include "TestHost.h"
#include "platform/Runtime.h"
#include "platform/Window.h"

#include <gtest/gtest.h>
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

bool OnPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

class EditorX11 : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!OnPath("Xvfb"))
            return;
        int ready[2];
        if (pipe(ready) != 0)
            return;
        server = fork();
        if (server == 0) {
            close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        std::string number;
        char c = 0;
        while (read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ready[0]);
        if (number.empty())
            return;
        display = ":" + number;
        setenv("DISPLAY", display.c_str(), 1);
        setenv("VARNEL_PLATFORM", "x11", 1);
        module = std::make_unique<ModuleLoader>(ModuleLoader::DefaultModulePath());
    }
    static void TearDownTestSuite() {
        module.reset();
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
    }

    void SetUp() override {
        if (!OnPath("Xvfb"))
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
    static inline pid_t server = -1;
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

TEST_F(EditorX11, ARealRightClickOnAKnobOpensNothingHarmful) {
    if (!OnPath("xdotool"))
        GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh installs it)";
    // The cutoff knob: 113, 81 .. 153, 121 on the panel, at 100, 80 on the screen.
    Xdotool("mousemove 233 181 click 3");
    Pump(300);
    EXPECT_TRUE(platform::IsWindow(static_cast<platform::WindowHandle>(plug->Raw()->EditorHandle)));
    EXPECT_TRUE(host.Edits().empty()) << "a right click changes no value";
    // FIXME: the menu itself opens once the popup menu window lands (the menu issue).
}

TEST_F(EditorX11, ARealDragOnAKnobReachesTheHost) {
    if (!OnPath("xdotool"))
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
