// The editor as a Windows host shows it, under wine: the view attached to an HWND of the host's,
// the host's own message loop running, and mouse messages on a knob arriving as the host's
// gestures.
#include "TestEnvironment.h"
#include "Vst3Host.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <chrono>

namespace varnel::vst3::test {

namespace {

constexpr v3_param_id kCutoff = 6;
// The Filter Cutoff knob's centre in the editor at 96 pixels per inch.
constexpr int kCutoffX = 133;
constexpr int kCutoffY = 101;

// The host's message loop for about this long.
void RunMessages(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(5);
    }
}

HWND HostWindow() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"QuillonVst3TestHost";
    RegisterClassExW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"host", WS_OVERLAPPEDWINDOW, 0, 0,
                                  500, 400, nullptr, nullptr, windowClass.hInstance, nullptr);
    ShowWindow(window, SW_SHOW);
    return window;
}

TEST(Vst3ViewWin32, EmbedsTheEditorInTheHostsWindowAndTurnsADragIntoAGesture) {
    // Real windows: the DLL's runtime takes the system's backend, whatever CTest asks for.
    varnel::test::SetEnv("VARNEL_PLATFORM", "win32");
    const Vst3Library library(BundleBinary());
    Vst3Instance instance(library, 44100, 512);
    v3_plugin_view** view = instance.ControllerTable().create_view(instance.Controller(), "editor");
    ASSERT_NE(view, nullptr);
    const auto& table = Methods<v3_plugin_view>(view);
    EXPECT_EQ(table.is_platform_type_supported(view, V3_VIEW_PLATFORM_TYPE_HWND), V3_OK);
    EXPECT_NE(table.is_platform_type_supported(view, V3_VIEW_PLATFORM_TYPE_X11), V3_OK);

    HWND host = HostWindow();
    ASSERT_NE(host, nullptr);
    // A Windows host offers no run loop: its message loop serves the editor's windows.
    ASSERT_EQ(table.attached(view, host, V3_VIEW_PLATFORM_TYPE_HWND), V3_OK);
    RunMessages(std::chrono::milliseconds(300));
    HWND editor = GetWindow(host, GW_CHILD);
    ASSERT_NE(editor, nullptr);
    RECT bounds{};
    GetClientRect(editor, &bounds);
    v3_view_rect size{};
    ASSERT_EQ(table.get_size(view, &size), V3_OK);
    EXPECT_EQ(size.right - size.left, bounds.right);
    EXPECT_EQ(size.bottom - size.top, bounds.bottom);
    EXPECT_EQ(bounds.right, 279);

    // A drag upwards on the knob with the system's pointer.
    POINT knob{kCutoffX, kCutoffY};
    ClientToScreen(editor, &knob);
    const auto press = [](DWORD flags) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = flags;
        SendInput(1, &input, sizeof input);
    };
    SetCursorPos(knob.x, knob.y);
    RunMessages(std::chrono::milliseconds(100));
    press(MOUSEEVENTF_LEFTDOWN);
    RunMessages(std::chrono::milliseconds(100));
    for (int step = 1; step <= 8; ++step) {
        SetCursorPos(knob.x, knob.y - 5 * step);
        RunMessages(std::chrono::milliseconds(40));
    }
    press(MOUSEEVENTF_LEFTUP);
    RunMessages(std::chrono::milliseconds(300));

    const auto& calls = instance.handler.calls;
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front().kind, HandlerCall::Kind::Begin);
    EXPECT_EQ(calls.front().id, kCutoff);
    EXPECT_EQ(calls.back().kind, HandlerCall::Kind::End);
    for (std::size_t i = 1; i + 1 < calls.size(); ++i)
        EXPECT_EQ(calls[i].kind, HandlerCall::Kind::Perform);

    ASSERT_EQ(table.removed(view), V3_OK);
    RunMessages(std::chrono::milliseconds(50));
    EXPECT_EQ(GetWindow(host, GW_CHILD), nullptr);
    EXPECT_EQ(Unref(view), 0u);
    DestroyWindow(host);
}

} // namespace

} // namespace varnel::vst3::test
