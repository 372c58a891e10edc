// The plug-in's GUI as a Windows host drives it: set into an HWND of the host's own, run only by
// the host's timer, its pixels read back from the window.
#include "ClapHost.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <chrono>
#include <memory>
#include <thread>

namespace varnel::clap::test {

namespace {

LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

class ClapGuiWin32 : public testing::Test {
protected:
    // Real windows: the DLL's runtime takes the system's backend, whatever CTest asks for. Before
    // the library loads, which the fixture's members do.
    static void SetUpTestSuite() { varnel::test::SetEnv("VARNEL_PLATFORM", "win32"); }

    void SetUp() override {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = HostWindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"QuillonClapTestHost";
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        RegisterClassW(&windowClass);
        // WS_POPUP has no border or caption, so the client area is the full 600 by 400. A failed
        // class registration shows up here as a null window.
        parent_ =
            CreateWindowExW(0, L"QuillonClapTestHost", L"CLAP host", WS_POPUP | WS_VISIBLE, 0, 0,
                            600, 400, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        // A failed ASSERT only returns from SetUp and TearDown still runs, so TearDown tests gui_
        // and parent_ before using them.
        ASSERT_NE(parent_, nullptr);
        plugin_ = std::make_unique<ClapInstance>(library_, host_);
        gui_ = plugin_->Extension<clap_plugin_gui_t>(CLAP_EXT_GUI);
        ASSERT_NE(gui_, nullptr);
    }

    void TearDown() override {
        if (gui_)
            gui_->destroy(plugin_->Raw());
        // The plug-in goes while the host's window still exists. In the other order, DestroyWindow
        // would take a child editor down with its parent first.
        plugin_.reset();
        if (parent_)
            DestroyWindow(parent_);
    }

    // The host's main loop: its own messages and the plug-in's timers.
    void RunFor(std::chrono::milliseconds time) {
        for (auto end = std::chrono::steady_clock::now() + time;
             std::chrono::steady_clock::now() < end;) {
            MSG message;
            // The null window takes messages for every window of this thread, not just parent_.
            // The queue is emptied before each timer round.
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            host_.RunTimers(plugin_->Raw());
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }

    // The order of these members matters: library_ is built first and destroyed last, so the
    // plug-in's code stays loaded while plugin_ and host_ go.
    ClapLibrary library_;
    TestClapHost host_;
    std::unique_ptr<ClapInstance> plugin_;
    const clap_plugin_gui_t* gui_ = nullptr;
    HWND parent_ = nullptr;
};

TEST_F(ClapGuiWin32, TheEditorIsAChildOfTheHostsWindow) {
    ASSERT_TRUE(gui_->is_api_supported(plugin_->Raw(), CLAP_WINDOW_API_WIN32, false));
    ASSERT_FALSE(gui_->is_api_supported(plugin_->Raw(), CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE(gui_->create(plugin_->Raw(), CLAP_WINDOW_API_WIN32, false));
    std::uint32_t width = 0, height = 0;
    ASSERT_TRUE(gui_->get_size(plugin_->Raw(), &width, &height));
    EXPECT_GE(width, 279u);
    // Cross-multiplied to compare the ratio without rounding: 279 by 220 gives 61380 on both
    // sides, and a doubled 558 by 440 gives 122760.
    EXPECT_EQ(width * 220, height * 279) << "the design's proportions";

    clap_window_t window{};
    window.api = CLAP_WINDOW_API_WIN32;
    window.win32 = parent_;
    ASSERT_TRUE(gui_->set_parent(plugin_->Raw(), &window));
    ASSERT_TRUE(gui_->show(plugin_->Raw()));
    RunFor(std::chrono::milliseconds(500));

    HWND editor = GetWindow(parent_, GW_CHILD);
    ASSERT_NE(editor, nullptr) << "nothing in the host's window";
    RECT client{};
    GetClientRect(editor, &client);
    EXPECT_EQ(static_cast<std::uint32_t>(client.right), width);
    EXPECT_EQ(static_cast<std::uint32_t>(client.bottom), height);
    HDC dc = GetDC(parent_);
    // The parent has no WS_CLIPCHILDREN, so its DC also covers the child's area and this reads
    // what the editor painted. Unpainted, the spot would show the class's black brush.
    const COLORREF frame = GetPixel(dc, 2, 2);
    ReleaseDC(parent_, dc);
    EXPECT_EQ(frame, RGB(0x59, 0x5A, 0x5A)) << "the panel's frame";

    gui_->destroy(plugin_->Raw());
    // Messages and timers still pending after destroy get their turn before the window is checked
    // for leftovers.
    RunFor(std::chrono::milliseconds(100));
    EXPECT_EQ(GetWindow(parent_, GW_CHILD), nullptr) << "nothing of ours stays in the host's";
    EXPECT_TRUE(host_.WrongThreadCalls().empty());
}

} // namespace

} // namespace varnel::clap::test
