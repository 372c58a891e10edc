#include "TestWindow.h"

#include <gtest/gtest.h>

#include "XvfbServer.h"
// After gtest: Xlib's macros (None, Bool, ...) would break its templates.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace varnel::platform {
namespace {

using test::TestWindow;

// An Xvfb server of this program's own for its tests.
class X11Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!varnel::test::OnPath("Xvfb"))
            return;
        xvfb = std::make_unique<varnel::test::XvfbServer>("640x480x24");
        if (!xvfb->Started())
            return;
        display = xvfb->Display();
        started = true;
        // The host's handler, there before the runtime starts (its first use, in a test).
        XSetErrorHandler(&HostsErrorHandler);
    }

    static int HostsErrorHandler(::Display* d, XErrorEvent* error) {
        hostsErrors.push_back({d, error->error_code});
        return 0;
    }
    struct HostsError {
        ::Display* display;
        int code;
    };
    static inline std::vector<HostsError> hostsErrors;

    // Destroys the server object after the suite's last test instead of leaving it to static
    // destruction.
    static void TearDownTestSuite() { xvfb.reset(); }

    // A machine without Xvfb skips the test, while an Xvfb that is there but did not start fails
    // it. Either way gtest does not go on to the test's body.
    void SetUp() override {
        if (!varnel::test::OnPath("Xvfb"))
            GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it)";
        ASSERT_TRUE(started) << "Xvfb did not start on " << display;
    }

    static inline std::string display;
    static inline std::unique_ptr<varnel::test::XvfbServer> xvfb;
    static inline bool started = false;
};

// The low 24 bits, 0x3366CC, are what the X server reports for a pixel, so comparisons mask the
// alpha byte away.
constexpr std::uint32_t Colour = 0xFF3366CC; // as the runtime's pixels: alpha, red, green, blue

// Paint handler for a test window: WM_PAINT carries a pointer to its PaintRequest in lParam, and
// the whole width and height is filled with one colour, so that any pixel can be checked.
std::intptr_t Fill(const Message& m) {
    if (m.message != WM_PAINT)
        return 0;
    const auto& r = *reinterpret_cast<const PaintRequest*>(m.lParam);
    for (int y = 0; y < r.height; ++y) {
        // The stride counts bytes, so the row's address is worked out on a byte pointer; on a
        // 32-bit pointer the same sum would step four times too far.
        auto* row = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(r.pixels) +
                                                     y * r.stride);
        std::fill(row, row + r.width, Colour);
    }
    return 0;
}

// Turns the runtime's queue until done() holds, or returns false after ten seconds. The condition
// is tested first, so one that already holds succeeds without handling a message.
template <typename Done> bool PumpUntil(Done done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        PumpMessages();
        // What done() asks about may be changed by another client or process without any message
        // reaching us, so the loop has to come back and look again.
        WaitMessage(20);
    }
    return true;
}

TEST_F(X11Test, WindowInAnotherClientsWindowShowsItsPixelsAndTakesAClick) {
    ASSERT_STREQ(BackendName(), "x11");

    // The host: another X client with a window of its own.
    ::Display* host = XOpenDisplay(display.c_str());
    ASSERT_NE(host, nullptr);
    const ::Window hostWindow =
        XCreateSimpleWindow(host, DefaultRootWindow(host), 50, 40, 200, 150, 0, 0, 0x202020);
    XMapWindow(host, hostWindow);
    // Makes the server carry out the creation and mapping now; otherwise the runtime, on its own
    // connection, could name a window the server does not know yet.
    XSync(host, False);

    // The rectangle is left, top, right, bottom, so the window is 60 by 50 pixels: its last pixel
    // in the host is (89, 69), and (90, 70) is already outside. It is shown only after it has its
    // new parent.
    TestWindow editor(0, {30, 20, 90, 70}, false);
    editor.handler = &Fill;
    const WindowHandle hostHandle = AttachForeignWindow(hostWindow);
    EXPECT_EQ(AttachForeignWindow(hostWindow), hostHandle) << "one stand-in per foreign window";
    SetParent(editor.handle, hostHandle);
    ShowWindow(editor.handle, true);
    const ::Window editorId = static_cast<::Window>(NativeWindowId(editor.handle));
    ASSERT_NE(editorId, 0u);

    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    // Asks the server, not the runtime, who the parent is, so this passes only when the
    // reparenting has really taken place there.
    ASSERT_TRUE(PumpUntil([&] {
        XSync(host, False);
        XQueryTree(host, editorId, &root, &parent, &children, &count);
        // Xlib allocates the list of children for the caller to free on each poll; a window
        // without children gives null.
        if (children != nullptr)
            XFree(children);
        return parent == hostWindow;
    }));

    // Reads one pixel of the host's window. The image includes visible child windows, so the
    // editor's pixels show in it.
    auto pixelAt = [&](int x, int y) {
        XImage* image = XGetImage(host, hostWindow, x, y, 1, 1, AllPlanes, ZPixmap);
        // A failed read gives a value wider than 24 bits, which no masked colour can equal, so it
        // never passes for a match.
        if (image == nullptr)
            return 0xFFFFFFFFul;
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    };
    EXPECT_TRUE(PumpUntil([&] { return pixelAt(40, 30) == (Colour & 0xFFFFFF); }))
        << std::hex << "inside our window: " << pixelAt(40, 30);
    EXPECT_EQ(pixelAt(89, 69), Colour & 0xFFFFFF) << "last pixel of our window";
    EXPECT_EQ(pixelAt(90, 70), 0x202020u) << "the host's own background beside it";
    EXPECT_EQ(pixelAt(5, 5), 0x202020u);

    // A click at root (50 + 30 + 10, 40 + 20 + 15) lands at (10, 15) in our window.
    ASSERT_EQ(std::system("xdotool mousemove --sync 90 75 click 1"), 0);
    // The release comes after the press, so once it has arrived the press must be recorded too,
    // and exactly once.
    ASSERT_TRUE(PumpUntil([&] { return !editor.Only(WM_LBUTTONUP).empty(); }));
    const auto downs = editor.Only(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(PointFromParam(downs[0].lParam), (Point{10, 15}));
    // The editor's origin on the screen is (50 + 30, 40 + 20) = (80, 60), so the pointer at (90,
    // 75) is again (10, 15), although a foreign window lies in between.
    EXPECT_EQ(ScreenToClient(editor.handle, GetCursorPos()), (Point{10, 15}));

    // A key the editor hands on reaches the host's window as a key press.
    XSelectInput(host, hostWindow, KeyPressMask);
    // The selection must be in force at the server before the runtime sends the key, or the event
    // would not be delivered to this client.
    XSync(host, False);
    EXPECT_EQ(SendMessage(hostHandle, WM_KEYDOWN, VK_SPACE, 1), 0);
    KeySym forwarded = NoSymbol;
    ASSERT_TRUE(PumpUntil([&] {
        XEvent ev;
        // Takes what has arrived without blocking, so PumpUntil keeps control. Index 0 looks up
        // the key's symbol without modifiers.
        while (XCheckTypedWindowEvent(host, hostWindow, KeyPress, &ev))
            forwarded = XLookupKeysym(&ev.xkey, 0);
        return forwarded != NoSymbol;
    }));
    EXPECT_EQ(forwarded, static_cast<KeySym>(XK_space));

    // Taken back out, the window no longer shows in the host's window.
    SetParent(editor.handle, 0);
    ShowWindow(editor.handle, false);
    EXPECT_TRUE(PumpUntil([&] {
        XSync(host, False);
        // Pixels the editor left behind are painted over with the background, but clearing a
        // window does not touch the area of a mapped child. The background colour therefore proves
        // that the editor is gone.
        XClearWindow(host, hostWindow);
        XSync(host, False);
        return pixelAt(40, 30) == 0x202020u;
    }));
    DestroyWindow(editor.handle);
    ForgetForeignWindow(hostHandle);
    XCloseDisplay(host);
}

// What a relative drag needs of the window system: the pointer moved, hidden, kept inside a
// rectangle and held by one window, as another client sees it.
TEST_F(X11Test, TheCursorIsWarpedHiddenClippedAndCaptured) {
    ::Display* other = XOpenDisplay(display.c_str());
    ASSERT_NE(other, nullptr);
    const ::Window root = DefaultRootWindow(other);
    const auto pointer = [&] {
        ::Window r = 0, child = 0;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(other, root, &r, &child, &x, &y, &wx, &wy, &mask);
        return Point{x, y};
    };
    // Counts the cursor as visible if any of its pixels has a non-zero alpha, so a fully
    // transparent cursor is a hidden one. Without an image the answer is true, so that a failed
    // read cannot pass for hidden.
    const auto cursorVisible = [&] {
        XFixesCursorImage* image = XFixesGetCursorImage(other);
        if (image == nullptr)
            return true;
        bool any = false;
        for (int i = 0; i < image->width * image->height; ++i)
            any = any || (image->pixels[i] >> 24) != 0;
        XFree(image);
        return any;
    };
    int eventBase = 0, errorBase = 0;
    // XFixes is an optional extension of the server, and cursorVisible cannot work without it.
    ASSERT_TRUE(XFixesQueryExtension(other, &eventBase, &errorBase));

    TestWindow w(0, {100, 100, 200, 150}, true);
    const ::Window id = static_cast<::Window>(NativeWindowId(w.handle));
    // The server refuses a pointer grab on a window that is not viewable, so the capture below
    // needs the mapping to have taken effect.
    ASSERT_TRUE(PumpUntil([&] {
        XWindowAttributes a{};
        XGetWindowAttributes(other, id, &a);
        return a.map_state == IsViewable;
    }));

    // The server moves the pointer when it gets to the request, which another client may ask
    // about a moment earlier.
    ASSERT_TRUE(SetCursorPos({150, 140}));
    EXPECT_TRUE(PumpUntil([&] {
        return pointer() == Point{150, 140};
    })) << pointer().x
        << "," << pointer().y;
    EXPECT_EQ(GetCursorPos(), (Point{150, 140}));

    EXPECT_EQ(SetCapture(w.handle), 0u);
    // An active grab belongs to one client at a time. The refusal shows that the capture is held
    // at the server and not merely noted inside the runtime.
    EXPECT_EQ(XGrabPointer(other, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                           None, CurrentTime),
              AlreadyGrabbed)
        << "the capture holds the pointer for our window";

    EXPECT_TRUE(cursorVisible());
    ShowCursor(false);
    XSync(other, False);
    EXPECT_TRUE(PumpUntil([&] { return !cursorVisible(); })) << "hidden";
    ShowCursor(true);
    EXPECT_TRUE(PumpUntil([&] { return cursorVisible(); })) << "shown again";

    // Right and bottom are exclusive: a warp to (300, 300) ends at (180 - 1, 170 - 1) = (179,
    // 169).
    const Rect clip{120, 120, 180, 170};
    ASSERT_TRUE(ClipCursor(&clip));
    SetCursorPos({300, 300});
    EXPECT_TRUE(PumpUntil([&] {
        return pointer() == Point{179, 169};
    })) << "a warp stays inside the clip: "
        << pointer().x << "," << pointer().y;
    // The user moves the pointer out: the next motion puts it back.
    ASSERT_EQ(std::system("xdotool mousemove 400 50"), 0);
    EXPECT_TRUE(PumpUntil([&] { return clip.Contains(pointer()); }))
        << pointer().x << "," << pointer().y;
    ClipCursor(nullptr);

    EXPECT_TRUE(ReleaseCapture());
    XSync(other, False);
    EXPECT_EQ(XGrabPointer(other, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                           None, CurrentTime),
              GrabSuccess)
        << "released";
    XUngrabPointer(other, CurrentTime);
    XCloseDisplay(other);
}

TEST_F(X11Test, AParentThatIsNoWindowDoesNotEndTheProcessNorPrintAnError) {
    TestWindow editor(0, {0, 0, 20, 20}, true);
    const WindowHandle bogus = AttachForeignWindow(0x3FFFFF);
    testing::internal::CaptureStderr();
    SetParent(editor.handle, bogus);
    // The server's error comes back on its own time; a round trip of another client and a few
    // turns of the loop let it arrive.
    ::Display* check = XOpenDisplay(display.c_str());
    ASSERT_NE(check, nullptr);
    XSync(check, False);
    XCloseDisplay(check);
    for (int i = 0; i < 10; ++i) {
        PumpMessages();
        WaitMessage(10);
    }
    EXPECT_TRUE(IsWindow(editor.handle));
    EXPECT_EQ(GetParent(editor.handle), bogus);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("X error"), std::string::npos) << err;
    ForgetForeignWindow(bogus);
}

// The runtime's handler keeps errors of our own windows quiet and hands those of the host's
// connections to the handler that was there before.
TEST_F(X11Test, AnXErrorOnTheHostsConnectionReachesTheHostsHandler) {
    TestWindow ours(0, {0, 0, 20, 20}, true);
    ::Display* host = XOpenDisplay(display.c_str());
    ASSERT_NE(host, nullptr);
    hostsErrors.clear();
    XMapWindow(host, 0x3FFFFE); // no such window
    XSync(host, False);
    ASSERT_EQ(hostsErrors.size(), 1u);
    EXPECT_EQ(hostsErrors[0].display, host);
    EXPECT_EQ(hostsErrors[0].code, BadWindow);
    XCloseDisplay(host);
}

// Under x11 the clock is the real one: timers must wake a sleeping loop by themselves.
TEST_F(X11Test, TimersRunOnTheRealClock) {
    TestWindow w;
    // Before SetTimer: the timer is due 15 ms after it was set, not after a later reading.
    const std::int64_t start = NowMs();
    ASSERT_TRUE(SetTimer(w.handle, 1, 15));
    Message msg;
    // Other messages of the new window may come first; only the timer's ends the loop.
    do {
        ASSERT_TRUE(GetMessage(msg)) << "nothing but the timer would wake this loop";
    } while (msg.message != WM_TIMER);
    EXPECT_EQ(msg.window, w.handle);
    EXPECT_GE(NowMs() - start, 15);
    KillTimer(w.handle, 1);

    // Atomic because the callback runs on another thread: this one merely sleeps below and handles
    // no messages, yet the count must rise.
    std::atomic<int> calls{0};
    const TimerQueueHandle t =
        CreateTimerQueueTimer([](void* c) { ++*static_cast<std::atomic<int>*>(c); }, &calls, 5, 5);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (calls < 5 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(DeleteTimerQueueTimer(t));
    EXPECT_GE(calls, 5);
    // Read after the deletion has returned, so a call finishing before that is allowed. The 30 ms
    // that follow would hold six more periods of 5 ms.
    const int after = calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(calls, after) << "ran after it was deleted";
}

TEST_F(X11Test, MessageBoxWaitsForTheUser) {
    std::atomic<bool> closed{false};
    testing::internal::CaptureStderr();
    // MessageBox returns only when the box is closed, so it gets its own thread while this one
    // plays the user. The thread is detached, since joining it would hang if the box never closed.
    std::thread([&] {
        MessageBox(0, "Quillon box test", "Something to read.");
        closed = true;
    }).detach();
    // With --sync the search waits until a window of that name exists, and %1 is the first one
    // found; the click lands at (20, 20) inside it.
    ASSERT_EQ(std::system("xdotool search --sync --name 'Quillon box test' "
                          "mousemove --window %1 20 20 click 1"),
              0);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!closed && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(closed);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Quillon box test: Something to read."),
              std::string::npos);
}

} // namespace
} // namespace varnel::platform
