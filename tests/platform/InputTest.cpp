/*
 * Feeds made-up mouse, key and activation input to the headless backend and checks which window
 * gets which message with which parameters. The input is delivered by PumpMessages, after which
 * each TestWindow holds what reached it, to be filtered by message or by message range. Capture,
 * focus, pressed buttons and keys, the cursor clip and hooks are state outside the windows, so
 * tests put back what they change or the next one would start from it. Time comes from a clock
 * that the tests move by hand.
 */
#include "TestWindow.h"

#include "platform/Headless.h"

#include <gtest/gtest.h>

#include <thread>

namespace varnel::platform {
namespace {

using test::TestWindow;

// A shown top-level window at (100, 100) with a child at (10, 10) inside it.
class InputTest : public ::testing::Test {
protected:
    // Parks the pointer outside both windows and delivers what is pending before the records are
    // cleared, so that a test sees only messages it caused.
    void SetUp() override {
        headless::MoveMouse({0, 0});
        PumpMessages();
        top.received.clear();
        child.received.clear();
    }
    void TearDown() override { ReleaseCapture(); }

    // Declared before child, which needs its handle, and so destroyed after it. Rectangles are
    // left, top, right, bottom, which puts the child at 110 to 159 on the screen in both
    // directions.
    TestWindow top{0, {100, 100, 300, 300}, true};
    TestWindow child{top.handle, {10, 10, 60, 60}, true};
};

TEST_F(InputTest, MouseGoesToTheWindowUnderThePointer) {
    headless::MoveMouse({115, 117});
    headless::MoveMouse({200, 200});
    headless::Click(MouseButton::Left, {200, 201});
    PumpMessages();
    ASSERT_EQ(child.Only(WM_MOUSEMOVE).size(), 1u);
    // Positions are relative to the receiving window: 115 - 110 = 5 and 117 - 110 = 7.
    EXPECT_EQ(PointFromParam(child.Only(WM_MOUSEMOVE)[0].lParam), (Point{5, 7}));
    EXPECT_EQ(child.Only(WM_MOUSELEAVE).size(), 1u);
    // The second move comes from the click, which is one pixel below the place the pointer had
    // reached.
    EXPECT_EQ(
        top.MessagesOf(WM_MOUSEFIRST, WM_MOUSELAST),
        (std::vector<std::uint32_t>{WM_MOUSEMOVE, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(PointFromParam(top.Only(WM_LBUTTONDOWN)[0].lParam), (Point{100, 101}));
    // The key flags include the button's own change: set in its press, already gone in its
    // release.
    EXPECT_EQ(MouseKeys(top.Only(WM_LBUTTONDOWN)[0].wParam) & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(MouseKeys(top.Only(WM_LBUTTONUP)[0].wParam) & MK_LBUTTON, 0u);

    // A disabled window takes no mouse input; nothing else gets it either.
    EnableWindow(child.handle, false);
    child.received.clear();
    top.received.clear();
    // This point is over the child, so a click falling through would show up in top.
    headless::Click(MouseButton::Left, {120, 120});
    PumpMessages();
    EXPECT_TRUE(child.MessagesOf(WM_LBUTTONDOWN, WM_LBUTTONUP).empty());
    EXPECT_TRUE(top.MessagesOf(WM_LBUTTONDOWN, WM_LBUTTONUP).empty());
}

TEST_F(InputTest, CaptureTakesEveryMouseMessageUntilReleased) {
    EXPECT_EQ(SetCapture(child.handle), 0u);
    EXPECT_EQ(GetCapture(), child.handle);
    EXPECT_TRUE(IsMouseCaptured());
    headless::MoveMouse({50, 40}); // outside both windows
    headless::PressButton(MouseButton::Left);
    PumpMessages();
    ASSERT_EQ(child.Only(WM_MOUSEMOVE).size(), 1u);
    // Under capture the pointer may be left of or above the window, which gives negative
    // coordinates: 50 - 110 = -60 and 40 - 110 = -70.
    EXPECT_EQ(PointFromParam(child.Only(WM_MOUSEMOVE)[0].lParam), (Point{-60, -70}));
    EXPECT_EQ(child.Only(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_TRUE(top.MessagesOf(WM_MOUSEFIRST, WM_MOUSELAST).empty());

    // Another thread neither sees nor takes this thread's capture.
    WindowHandle seen = 1;
    // Both start at 1, so a 0 afterwards must have been written by the thread.
    WindowHandle took = 1;
    std::thread([&] {
        seen = GetCapture();
        took = SetCapture(top.handle);
    }).join();
    EXPECT_EQ(seen, 0u);
    EXPECT_EQ(took, 0u);
    EXPECT_EQ(GetCapture(), child.handle);

    // Moving the capture tells the loser who has it now; releasing tells it nobody does.
    EXPECT_EQ(SetCapture(top.handle), child.handle);
    PumpMessages();
    ASSERT_EQ(child.Only(WM_CAPTURECHANGED).size(), 1u);
    EXPECT_EQ(child.Only(WM_CAPTURECHANGED)[0].lParam, static_cast<std::intptr_t>(top.handle));
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(top.Only(WM_CAPTURECHANGED).size(), 1u);
    EXPECT_EQ(top.Only(WM_CAPTURECHANGED)[0].lParam, 0);
    // The capture is already gone, and a release with nothing to release answers false.
    EXPECT_FALSE(ReleaseCapture());
    EXPECT_FALSE(IsMouseCaptured());
    // The press above would otherwise leave the button down for later tests.
    headless::ReleaseButton(MouseButton::Left);
}

TEST_F(InputTest, DestroyingTheCaptureWindowReleasesIt) {
    TestWindow extra(top.handle, {100, 100, 120, 120}, true);
    SetCapture(extra.handle);
    DestroyWindow(extra.handle);
    EXPECT_FALSE(IsMouseCaptured());
    // The pointer is over the child, which gets the move only if the destroyed window no longer
    // holds the capture.
    headless::MoveMouse({115, 115});
    PumpMessages();
    EXPECT_EQ(child.Only(WM_MOUSEMOVE).size(), 1u);
}

TEST_F(InputTest, ButtonsWheelAndDoubleClicks) {
    // The messages expected for one button. high is the upper half of wParam, which tells the two
    // X buttons apart, since they share their messages; it is 0 for the others.
    struct Case {
        MouseButton button;
        std::uint32_t down, up, dbl;
        int high;
    };
    const Case cases[] = {
        {MouseButton::Left, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, 0},
        {MouseButton::Right, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, 0},
        {MouseButton::Middle, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, 0},
        {MouseButton::X1, WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK, XBUTTON1},
        {MouseButton::X2, WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK, XBUTTON2},
    };
    for (const Case& c : cases) {
        top.received.clear();
        headless::AdvanceClock(1000); // no double click with the previous case
        headless::Click(c.button, {200, 200});
        // Exactly DoubleClickMs still counts as a double click; one millisecond more, further
        // down, does not.
        headless::AdvanceClock(DoubleClickMs);
        // Two and three pixels away is near enough for a double click; the ten pixels tried after
        // the loop are not.
        headless::Click(c.button, {202, 203});
        headless::Click(c.button, {202, 203}); // a third press starts over
        headless::AdvanceClock(DoubleClickMs + 1);
        headless::Click(c.button, {202, 203}); // too late for a double click
        PumpMessages();
        // The four clicks in order: a first press, its double click, a press starting over and a
        // late press. The range from down to dbl leaves out the moves in between.
        EXPECT_EQ(
            top.MessagesOf(c.down, c.dbl),
            (std::vector<std::uint32_t>{c.down, c.up, c.dbl, c.up, c.down, c.up, c.down, c.up}))
            << "button " << static_cast<int>(c.button);
        // MouseWheelDelta reads the upper half of wParam, so it serves for the X button's number
        // too.
        EXPECT_EQ(MouseWheelDelta(top.Only(c.down)[0].wParam), c.high);
    }
    top.received.clear();
    headless::AdvanceClock(1000);
    headless::Click(MouseButton::Left, {200, 200});
    headless::Click(MouseButton::Left, {210, 200}); // moved too far
    PumpMessages();
    EXPECT_TRUE(top.Only(WM_LBUTTONDBLCLK).empty());
    EXPECT_EQ(top.Only(WM_LBUTTONDOWN).size(), 2u);

    top.received.clear();
    // Held while the wheel turns, so that its flag must appear beside the wheel's distance in
    // wParam.
    headless::PressButton(MouseButton::X2);
    headless::TurnWheel(-WHEEL_DELTA);
    headless::TurnWheel(2 * WHEEL_DELTA, true);
    headless::ReleaseButton(MouseButton::X2);
    PumpMessages();
    const auto wheel = top.Only(WM_MOUSEWHEEL);
    ASSERT_EQ(wheel.size(), 1u);
    EXPECT_EQ(MouseWheelDelta(wheel[0].wParam), -WHEEL_DELTA);
    EXPECT_EQ(MouseKeys(wheel[0].wParam) & MK_XBUTTON2, MK_XBUTTON2);
    // The pointer still stands where the last click was. Relative to the window it would be (110,
    // 100).
    EXPECT_EQ(PointFromParam(wheel[0].lParam), (Point{210, 200})) << "screen coordinates";
    ASSERT_EQ(top.Only(WM_MOUSEHWHEEL).size(), 1u);
    EXPECT_EQ(MouseWheelDelta(top.Only(WM_MOUSEHWHEEL)[0].wParam), 2 * WHEEL_DELTA);
}

TEST_F(InputTest, KeysGoToTheFocusWithModifierState) {
    EXPECT_EQ(SetFocus(child.handle), 0u);
    EXPECT_EQ(child.Only(WM_SETFOCUS).size(), 1u);
    EXPECT_EQ(SetFocus(top.handle), child.handle);
    ASSERT_EQ(child.Only(WM_KILLFOCUS).size(), 1u);
    // The window losing the focus is told which one gets it.
    EXPECT_EQ(child.Only(WM_KILLFOCUS)[0].wParam, top.handle);

    headless::PressKey(VK_RCONTROL);
    EXPECT_TRUE(IsKeyDown(VK_RCONTROL));
    // VK_CONTROL stands for either side and stays down until both are up.
    EXPECT_TRUE(IsKeyDown(VK_CONTROL));
    EXPECT_FALSE(IsKeyDown(VK_LCONTROL));
    headless::PressKey(VK_LCONTROL);
    headless::ReleaseKey(VK_RCONTROL);
    EXPECT_TRUE(IsKeyDown(VK_CONTROL)) << "the left one is still down";
    EXPECT_FALSE(IsKeyDown(VK_RCONTROL));
    // Moved while only the left Ctrl is down, which is what the MK_CONTROL check below looks for.
    headless::MoveMouse({200, 200});
    headless::ReleaseKey(VK_LCONTROL);
    EXPECT_FALSE(IsKeyDown(VK_CONTROL));
    headless::PressKey('A');
    // A second press without a release in between is what a held key produces.
    headless::PressKey('A');
    headless::TypeChar(U'\u00e9');
    headless::ReleaseKey('A');
    // With Alt down, key presses arrive as WM_SYSKEYDOWN, Alt's own included.
    headless::PressKey(VK_MENU);
    headless::PressKey(VK_F3);
    headless::ReleaseKey(VK_F3);
    headless::ReleaseKey(VK_MENU);
    PumpMessages();

    const auto downs = top.Only(WM_KEYDOWN);
    // Right Ctrl, left Ctrl, A and the repeated A; Alt and F3 are counted among the system keys.
    ASSERT_EQ(downs.size(), 4u);
    // Either Ctrl arrives as the common key code; the extended flag tells the right one from the
    // left.
    EXPECT_EQ(downs[0].wParam, static_cast<std::uintptr_t>(VK_CONTROL));
    EXPECT_NE(downs[0].lParam & KF_EXTENDED, 0) << "right-hand Ctrl";
    EXPECT_EQ(downs[1].lParam & KF_EXTENDED, 0) << "left-hand Ctrl";
    EXPECT_EQ(downs[2].wParam, static_cast<std::uintptr_t>('A'));
    EXPECT_EQ(downs[2].lParam & KF_REPEAT, 0);
    EXPECT_NE(downs[3].lParam & KF_REPEAT, 0) << "auto-repeat";
    ASSERT_EQ(top.Only(WM_MOUSEMOVE).size(), 1u);
    EXPECT_EQ(MouseKeys(top.Only(WM_MOUSEMOVE)[0].wParam) & MK_CONTROL, MK_CONTROL);
    ASSERT_EQ(top.Only(WM_CHAR).size(), 1u);
    EXPECT_EQ(top.Only(WM_CHAR)[0].wParam, 0xE9u);
    const auto sys = top.Only(WM_SYSKEYDOWN);
    ASSERT_EQ(sys.size(), 2u);
    EXPECT_EQ(sys[1].wParam, static_cast<std::uintptr_t>(VK_F3));
    EXPECT_TRUE(child.MessagesOf(WM_KEYDOWN, WM_SYSKEYUP).empty());
    // The focus would otherwise carry over into tests that expect none at the start.
    SetFocus(0);
}

TEST_F(InputTest, CursorShapeVisibilityClipAndPosition) {
    SetWindowCursor(top.handle, cursor::HandPoint);
    SetWindowCursor(child.handle, cursor::ZoneUp);
    headless::MoveMouse({200, 200});
    EXPECT_EQ(headless::CursorShapeShown(), cursor::HandPoint);
    headless::MoveMouse({115, 115});
    EXPECT_EQ(headless::CursorShapeShown(), cursor::ZoneUp);
    // A change on the window under the pointer shows at once; one elsewhere waits.
    SetWindowCursor(child.handle, cursor::ZoneDown);
    EXPECT_EQ(headless::CursorShapeShown(), cursor::ZoneDown);
    SetWindowCursor(top.handle, cursor::SizeNS);
    EXPECT_EQ(headless::CursorShapeShown(), cursor::ZoneDown);
    // While captured, the capture's shape stays wherever the pointer goes.
    SetCapture(top.handle);
    // top's new shape was held back while the pointer was over the child; the capture brings it up
    // without a move.
    EXPECT_EQ(headless::CursorShapeShown(), cursor::SizeNS);
    headless::MoveMouse({116, 116});
    EXPECT_EQ(headless::CursorShapeShown(), cursor::SizeNS);
    ReleaseCapture();
    // The pointer is at (116, 116), over the child, whose shape returns without a move as well.
    EXPECT_EQ(headless::CursorShapeShown(), cursor::ZoneDown);

    // Calls are counted and the new count is returned, so two calls to hide need two to show.
    EXPECT_EQ(ShowCursor(false), -1);
    EXPECT_TRUE(headless::CursorHidden());
    EXPECT_EQ(ShowCursor(false), -2);
    EXPECT_EQ(ShowCursor(true), -1);
    EXPECT_TRUE(headless::CursorHidden()) << "hidden until the count is back to 0";
    EXPECT_EQ(ShowCursor(true), 0);
    EXPECT_FALSE(headless::CursorHidden());

    const Rect clip{100, 100, 150, 150};
    ASSERT_TRUE(ClipCursor(&clip));
    Rect got;
    EXPECT_TRUE(GetCursorClip(got) && got == clip);
    SetCursorPos({10, 500});
    // The right and bottom edges lie outside the clip: x 10 is raised to 100, and y 500 is lowered
    // to 149.
    EXPECT_EQ(GetCursorPos(), (Point{100, 149}));
    // Movement of the mouse itself is held inside the clip too, not just SetCursorPos.
    headless::MoveMouse({400, 120});
    EXPECT_EQ(GetCursorPos(), (Point{149, 120}));
    EXPECT_TRUE(ClipCursor(nullptr));
    EXPECT_FALSE(GetCursorClip(got));
    SetCursorPos({10, 500});
    EXPECT_EQ(GetCursorPos(), (Point{10, 500}));

    // Warping sends no mouse message, so a relative drag does not see its own re-centring.
    PumpMessages();
    top.received.clear();
    child.received.clear();
    SetCursorPos({200, 200});
    // The target is over top and outside the child, so a message caused by the warp would be in
    // top's record.
    PumpMessages();
    EXPECT_TRUE(top.Only(WM_MOUSEMOVE).empty());
}

TEST_F(InputTest, KeysReachAForeignParentWindow) {
    const WindowHandle host = AttachForeignWindow(0x5151);
    TestWindow embedded(host, {0, 0, 50, 50}, true);
    // Taking the messages also empties the list, so each later call returns only what was added
    // since the one before.
    headless::TakeForeignMessages();
    // The editor hands on a key it does not use; only key messages cross over.
    EXPECT_TRUE(PostMessage(host, WM_KEYDOWN, VK_SPACE, 1));
    EXPECT_EQ(SendMessage(host, WM_KEYUP, VK_SPACE, 1), 0);
    EXPECT_FALSE(PostMessage(host, WM_USER, 0, 0));
    auto forwarded = headless::TakeForeignMessages();
    // Posted and sent messages arrive in the same list, in the order of the calls.
    ASSERT_EQ(forwarded.size(), 2u);
    EXPECT_EQ(forwarded[0].window, host);
    EXPECT_EQ(forwarded[0].message, WM_KEYDOWN);
    EXPECT_EQ(forwarded[1].message, WM_KEYUP);

    // Giving the focus to the host's window takes it from ours.
    SetFocus(embedded.handle);
    EXPECT_EQ(SetFocus(host), embedded.handle);
    EXPECT_EQ(GetFocus(), host);
    EXPECT_EQ(embedded.Only(WM_KILLFOCUS).size(), 1u);
    headless::PressKey('K');
    headless::ReleaseKey('K');
    PumpMessages();
    // The range from WM_KEYDOWN to WM_SYSKEYUP spans the key messages, so neither K nor a
    // character from it reached our window.
    EXPECT_TRUE(embedded.MessagesOf(WM_KEYDOWN, WM_SYSKEYUP).empty());
    forwarded = headless::TakeForeignMessages();
    ASSERT_EQ(forwarded.size(), 2u);
    EXPECT_EQ(forwarded[0].wParam, static_cast<std::uintptr_t>('K'));
    SetFocus(0);

    ForgetForeignWindow(host);
    EXPECT_EQ(GetParent(embedded.handle), 0u) << "left without a parent";
    // Once forgotten, the handle no longer takes even the key message that it accepted before.
    EXPECT_FALSE(PostMessage(host, WM_KEYDOWN, VK_SPACE, 1));
}

TEST_F(InputTest, ActivationReachesTopLevelWindowsOnly) {
    const WindowHandle host = AttachForeignWindow(0x6161);
    // Its parent is not one of our windows, so it counts as top-level, and being hidden makes no
    // difference.
    TestWindow embedded(host, {0, 0, 10, 10}, false);
    headless::SetApplicationActive(false);
    headless::SetApplicationActive(false); // no change, no message
    headless::SetApplicationActive(true);
    PumpMessages();
    for (const TestWindow* w : {&top, &embedded}) {
        const auto activations = w->Only(WM_ACTIVATEAPP);
        // Three calls but two changes: the repeated deactivation sends nothing.
        ASSERT_EQ(activations.size(), 2u);
        EXPECT_EQ(activations[0].wParam, 0u);
        EXPECT_EQ(activations[1].wParam, 1u);
    }
    EXPECT_TRUE(child.Only(WM_ACTIVATEAPP).empty());
    ForgetForeignWindow(host);
}

TEST_F(InputTest, MouseHookCanSwallowClicks) {
    // A true answer from the hook keeps the message from its window. Only the press is matched, so
    // the release still arrives.
    const HookHandle hook = SetThreadHook(
        HookKind::Mouse, [](void*, const Message& m) { return m.message == WM_LBUTTONDOWN; },
        nullptr);
    headless::Click(MouseButton::Left, {200, 200});
    PumpMessages();
    EXPECT_TRUE(top.Only(WM_LBUTTONDOWN).empty());
    EXPECT_EQ(top.Only(WM_LBUTTONUP).size(), 1u);
    // The hook belongs to the thread, not to a window, and would go on swallowing presses after
    // this test.
    RemoveThreadHook(hook);
}

} // namespace
} // namespace varnel::platform
