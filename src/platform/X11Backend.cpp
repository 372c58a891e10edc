/*
 * Shows the runtime's windows as X11 windows over one connection and turns X events into the
 * runtime's input calls. The window methods run with the runtime's lock held, after the WindowData
 * has changed, and send the matching requests. The other way, PumpEvents reads events without the
 * lock, and Handle finds the window for an X id through byId_. An X window may die with a host's
 * window while the runtime's window lives on: WindowGone then clears its id, and Revive makes a
 * new one at the next re-parenting. A process-wide handler catches this connection's errors.
 */
#include "platform/X11Backend.h"

#include "platform/Cursor.h"
#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/InputRouting.h"
#include "platform/Paint.h"
#include "platform/RuntimeState.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <poll.h>
#include <unordered_map>

namespace varnel::platform {

namespace {

// Xlib has one error handler per process, shared with the host's own connections.
struct ErrorTrap {
    ::Display* ours = nullptr;
    XErrorHandler previous = nullptr;
};
// One for the process, as Xlib has one handler: TrapErrors fills it and UntrapErrors clears it, so
// it serves one connection at a time.
ErrorTrap trap;

// What a window that another program destroyed under us gives: our windows inside it die
// with it, and a call may reach them before we have read of it.
bool FromAVanishedWindow(const XErrorEvent& error) {
    if (error.error_code == BadWindow || error.error_code == BadDrawable)
        return true;
    // Focus, re-parenting and restacking need a live (and for the focus a viewable) window.
    return error.error_code == BadMatch &&
           (error.request_code == X_SetInputFocus || error.request_code == X_ReparentWindow ||
            error.request_code == X_ConfigureWindow);
}

int OnXError(::Display* display, XErrorEvent* error) {
    if (display != trap.ours) {
        // The host's own connections keep the host's handling (Xlib's exits the process).
        return trap.previous != nullptr ? trap.previous(display, error) : 0;
    }
    if (FromAVanishedWindow(*error))
        return 0;
    // Other errors are reported and dropped. It is returning at all that keeps the process
    // running; Xlib ignores the value.
    char text[128] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "varnel: X error ignored: %s (request %d)\n", text, error->request_code);
    return 0;
}

void TrapErrors(::Display* display) {
    trap.ours = display;
    trap.previous = XSetErrorHandler(&OnXError);
}

// Gives back the handler we found, unless another was installed after ours: that one stays.
void UntrapErrors() {
    // XSetErrorHandler tells the current handler only by replacing it, so the old one goes in
    // first and a newer one, if there was one, is put back.
    const XErrorHandler current = XSetErrorHandler(trap.previous);
    if (current != &OnXError)
        XSetErrorHandler(current);
    trap = {};
}

struct KeyMapping {
    KeySym sym;
    int vk;
    bool right;
};

// Read in both directions. KeySymOf takes the first row that fits, so where two keysyms share a
// code and a side the preferred one stands first: right VK_MENU gives XK_Alt_R, not
// XK_ISO_Level3_Shift. The right flag also tells the keypad's Enter from the main one.
const KeyMapping Keys[] = {
    {XK_BackSpace, VK_BACK, false},
    {XK_Tab, VK_TAB, false},
    {XK_Return, VK_RETURN, false},
    {XK_KP_Enter, VK_RETURN, true},
    {XK_Escape, VK_ESCAPE, false},
    {XK_space, VK_SPACE, false},
    {XK_Prior, VK_PRIOR, false},
    {XK_Next, VK_NEXT, false},
    {XK_End, VK_END, false},
    {XK_Home, VK_HOME, false},
    {XK_Left, VK_LEFT, false},
    {XK_Up, VK_UP, false},
    {XK_Right, VK_RIGHT, false},
    {XK_Down, VK_DOWN, false},
    {XK_Insert, VK_INSERT, false},
    {XK_Delete, VK_DELETE, false},
    {XK_Shift_L, VK_SHIFT, false},
    {XK_Shift_R, VK_SHIFT, true},
    {XK_Control_L, VK_CONTROL, false},
    {XK_Control_R, VK_CONTROL, true},
    {XK_Alt_L, VK_MENU, false},
    {XK_Alt_R, VK_MENU, true},
    {XK_ISO_Level3_Shift, VK_MENU, true},
};

// Handle passes the key's unshifted keysym. Letters fold to upper case, so XK_c gives 'A' + 2,
// which is 'C'; digits and capitals have the same values in both systems. On false, vk is left as
// it was.
bool VirtualKeyOf(KeySym sym, int& vk, bool& right) {
    right = false;
    if (sym >= XK_a && sym <= XK_z) {
        vk = static_cast<int>('A' + (sym - XK_a));
        return true;
    }
    if ((sym >= XK_A && sym <= XK_Z) || (sym >= XK_0 && sym <= XK_9)) {
        vk = static_cast<int>(sym);
        return true;
    }
    if (sym >= XK_F1 && sym <= XK_F24) {
        vk = VK_F1 + static_cast<int>(sym - XK_F1);
        return true;
    }
    for (const KeyMapping& k : Keys) {
        if (k.sym == sym) {
            vk = k.vk;
            right = k.right;
            return true;
        }
    }
    return false;
}

// The inverse of VirtualKeyOf, for ForwardToForeign. Letters come back in lower case, the symbol
// of the key without Shift. In the table both the code and the side have to match; NoSymbol means
// that no key is sent.
KeySym KeySymOf(int vk, bool right) {
    if (vk >= 'A' && vk <= 'Z')
        return XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9')
        return static_cast<KeySym>(vk);
    if (vk >= VK_F1 && vk < VK_F1 + 24)
        return XK_F1 + (vk - VK_F1);
    for (const KeyMapping& k : Keys) {
        if (k.vk == vk && k.right == right)
            return k.sym;
    }
    return NoSymbol;
}

char32_t CharOf(KeySym sym) {
    if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF))
        return static_cast<char32_t>(sym);
    // Other Unicode characters are the code point plus 0x01000000: 0x010020AC gives 0x20AC, the
    // euro sign.
    if ((sym & 0xFF000000) == 0x01000000)
        return static_cast<char32_t>(sym & 0x00FFFFFF);
    if (sym == XK_Return || sym == XK_KP_Enter)
        return U'\r';
    if (sym == XK_BackSpace)
        return U'\b';
    if (sym == XK_Tab)
        return U'\t';
    if (sym == XK_Escape)
        return 0x1B;
    // 0 stands for a key without text, for which Handle delivers no character.
    return 0;
}

// Picks a glyph of the X cursor font. The font has no diagonal double arrows, so corner shapes
// stand in for them, and a shape not listed gets the ordinary pointer.
unsigned FontCursorOf(int shape) {
    switch (shape) {
    case cursor::Cross:
        return XC_crosshair;
    case cursor::IBeam:
        return XC_xterm;
    case cursor::SizeNESW:
        return XC_bottom_left_corner;
    case cursor::SizeNS:
    case 209:
        return XC_sb_v_double_arrow;
    case cursor::SizeNWSE:
        return XC_bottom_right_corner;
    case cursor::SizeWE:
        return XC_sb_h_double_arrow;
    case cursor::UpArrow:
        return XC_center_ptr;
    case cursor::HourGlass:
        return XC_watch;
    case cursor::No:
        return XC_X_cursor;
    case cursor::HandPoint:
        return XC_hand2;
    case cursor::SizeAll:
        return XC_fleur;
    case cursor::ZoneLeft:
        return XC_sb_left_arrow;
    case cursor::ZoneRight:
        return XC_sb_right_arrow;
    case cursor::ZoneUp:
        return XC_sb_up_arrow;
    case cursor::ZoneDown:
        return XC_sb_down_arrow;
    default:
        return XC_left_ptr;
    }
}

// The id is 0 once the X window has died with a host's window, while this object stays. That pair
// is how WindowReparented knows a window to revive.
struct X11Window final : BackendWindow {
    ::Window id = 0;
};

class X11Backend final : public Backend {
public:
    explicit X11Backend(::Display* display) : display_(display) {
        screen_ = DefaultScreen(display_);
        root_ = RootWindow(display_, screen_);
        visual_ = DefaultVisual(display_, screen_);
        depth_ = DefaultDepth(display_, screen_);
        wmDelete_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
        char none[1] = {0};
        // One clear bit serves as both image and mask, so the cursor draws no pixel. The server
        // keeps what it needs, and the pixmap can be freed at once.
        const Pixmap blank = XCreateBitmapFromData(display_, root_, none, 1, 1);
        XColor black{};
        blankCursor_ = XCreatePixmapCursor(display_, blank, blank, &black, &black, 0, 0);
        XFreePixmap(display_, blank);
    }
    ~X11Backend() override {
        // Closing waits for outstanding requests, whose errors must still reach our handler, so
        // the handler is taken out only afterwards.
        XCloseDisplay(display_);
        UntrapErrors();
    }

    const char* Name() const override { return "x11"; }

    std::int64_t NowMs() override { return NowUs() / 1000; }
    std::int64_t NowUs() override {
        using namespace std::chrono;
        // A steady clock, so that deadlines do not shift when the system's time is set. Wait
        // compares its deadline with this clock.
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    }

    void Wait(ThreadQueue& queue, std::int64_t deadlineMs) override {
        // Requests still in the buffer go out before the sleep. Events that Xlib has already read
        // must be checked for as well: the socket shows nothing for them, and poll would sleep on.
        XFlush(display_);
        if (XPending(display_) > 0)
            return;
        int timeout = -1;
        // A negative deadline waits without limit. One already passed, say 1000 at time 1040,
        // gives 0 and poll returns at once.
        if (deadlineMs >= 0)
            timeout = static_cast<int>(std::max<std::int64_t>(deadlineMs - NowMs(), 0));
        pollfd fds[2] = {{static_cast<int>(queue.waker.Native()), POLLIN, 0},
                         {ConnectionNumber(display_), POLLIN, 0}};
        while (poll(fds, 2, timeout) < 0 && errno == EINTR) {
        }
        // Only the waker is emptied here; X events stay for PumpEvents to read.
        if (fds[0].revents != 0)
            queue.waker.Drain();
    }

    // Called without the runtime's lock, which the retry and the event handlers take for
    // themselves.
    void PumpEvents() override {
        RetryKeyboardGrab();
        while (XPending(display_) > 0) {
            XEvent ev;
            XNextEvent(display_, &ev);
            Handle(ev);
        }
    }

    // Makes the window unmapped; WindowShownChanged maps it. Revive calls this too, and the new
    // native object then replaces the one whose window died. StructureNotifyMask is what brings
    // the DestroyNotify that leads to WindowGone.
    void WindowCreated(WindowData& w) override {
        XSetWindowAttributes attrs{};
        attrs.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                           KeyPressMask | KeyReleaseMask | LeaveWindowMask | StructureNotifyMask |
                           FocusChangeMask;
        attrs.background_pixmap = None; // we paint every pixel ourselves
        // Keeps the old pixels at the top left when the size changes, instead of dropping them
        // until the repaint.
        attrs.bit_gravity = NorthWestGravity;
        // A popup keeps the window manager out: no frame, no focus, placed where we say.
        attrs.override_redirect = w.popup ? True : False;
        const ::Window parent = ParentId(w);
        // X refuses a width or height of 0 with an error, so an empty window is 1 by 1 on the
        // server.
        const ::Window id = XCreateWindow(
            display_, parent, w.bounds.left, w.bounds.top,
            static_cast<unsigned>(std::max(w.bounds.Width(), 1)),
            static_cast<unsigned>(std::max(w.bounds.Height(), 1)), 0, CopyFromParent, InputOutput,
            CopyFromParent, CWEventMask | CWBackPixmap | CWBitGravity | CWOverrideRedirect, &attrs);
        // Lets the window manager ask for a close with a message; without this protocol it may cut
        // the whole connection instead. Popups and windows inside others are not its to close.
        if (parent == root_ && !w.popup)
            XSetWMProtocols(display_, id, &wmDelete_, 1);
        auto native = std::make_unique<X11Window>();
        native->id = id;
        w.nativeId = id;
        w.native = std::move(native);
        byId_[id] = w.handle;
        XFlush(display_);
    }

    void WindowDestroyed(WindowData& w) override {
        if (const ::Window id = Id(w); id != 0) {
            // The id leaves the map first, so that the DestroyNotify still to come finds nothing
            // and WindowGone ignores it.
            byId_.erase(id);
            XDestroyWindow(display_, id);
            XFlush(display_);
        }
    }

    void WindowReparented(WindowData& w) override {
        if (w.native != nullptr && Id(w) == 0) {
            // Its X window died with a host's window: a new one where it goes now.
            Revive(w);
            return;
        }
        if (const ::Window id = Id(w); id != 0) {
            XReparentWindow(display_, id, ParentId(w), w.bounds.left, w.bounds.top);
            // Re-parenting unmaps a mapped window; keep what the runtime says.
            if (w.shown)
                XMapWindow(display_, id);
            XFlush(display_);
        }
    }

    void WindowBoundsChanged(WindowData& w) override {
        if (const ::Window id = Id(w); id != 0) {
            XMoveResizeWindow(display_, id, w.bounds.left, w.bounds.top,
                              static_cast<unsigned>(std::max(w.bounds.Width(), 1)),
                              static_cast<unsigned>(std::max(w.bounds.Height(), 1)));
            XFlush(display_);
        }
    }

    void WindowShownChanged(WindowData& w) override {
        if (const ::Window id = Id(w); id != 0) {
            if (!w.shown)
                XUnmapWindow(display_, id);
            else if (w.popup)
                XMapRaised(display_, id);
            else
                XMapWindow(display_, id);
            XFlush(display_);
        }
    }

    void WindowZOrderChanged(WindowData& w) override {
        // A top-level window has no parent here, so its new place stays in the runtime's list and
        // nothing is sent.
        const WindowData* parent = FindWindow(w.parent);
        if (parent == nullptr)
            return;
        // XRestackWindows takes the topmost first while children runs bottom-most first, so A, B,
        // C is sent as C, B, A. Windows whose X window is gone are left out.
        std::vector<::Window> topFirst;
        for (auto it = parent->children.rbegin(); it != parent->children.rend(); ++it) {
            if (const WindowData* c = FindWindow(*it); c != nullptr && Id(*c) != 0)
                topFirst.push_back(Id(*c));
        }
        if (!topFirst.empty())
            XRestackWindows(display_, topFirst.data(), static_cast<int>(topFirst.size()));
        XFlush(display_);
    }

    void Present(WindowData& w, const Rect& dirty) override {
        const ::Window id = Id(w);
        // The dirty rectangle may reach past the window's present size, where the buffer has no
        // pixels to send.
        const Rect r = Intersect(dirty, {0, 0, w.bounds.Width(), w.bounds.Height()});
        if (id == 0 || r.Empty() || (depth_ != 24 && depth_ != 32))
            return;
        // The image only wraps the window's buffer, with rows of width * 4 bytes (800 pixels make
        // 3200), and XPutImage sends the dirty part alone. Four bytes a pixel is the layout for
        // depths 24 and 32, hence the check above.
        XImage* image = XCreateImage(
            display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
            reinterpret_cast<char*>(w.pixels.data()), static_cast<unsigned>(w.bounds.Width()),
            static_cast<unsigned>(w.bounds.Height()), 32, w.bounds.Width() * 4);
        if (image == nullptr)
            return;
        XPutImage(display_, id, DefaultGC(display_, screen_), image, r.left, r.top, r.left, r.top,
                  static_cast<unsigned>(r.Width()), static_cast<unsigned>(r.Height()));
        image->data = nullptr; // the buffer is the window's, not the image's
        XDestroyImage(image);
        XFlush(display_);
    }

    // Asks the server where the window's corner is. This counts in the window manager's frame and
    // moves of a host's window, which the runtime's own bounds do not tell. It waits for the
    // reply.
    bool NativeScreenOrigin(const WindowData& w, Point& origin) override {
        const ::Window id = Id(w);
        if (id == 0)
            return false;
        int x = 0;
        int y = 0;
        ::Window child = 0;
        if (!XTranslateCoordinates(display_, id, root_, 0, 0, &x, &y, &child))
            return false;
        origin = {x, y};
        return true;
    }

    Point CursorPos() override {
        ::Window rootReturn = 0;
        ::Window child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(display_, root_, &rootReturn, &child, &rx, &ry, &wx, &wy, &mask);
        return {rx, ry};
    }

    void SetCursorPos(Point p) override {
        if (clipped_) {
            // The right and bottom edges lie outside the clip: with 100 to 200, x 250 becomes 199.
            p.x = std::clamp(p.x, clip_.left, clip_.right - 1);
            p.y = std::clamp(p.y, clip_.top, clip_.bottom - 1);
        }
        XWarpPointer(display_, None, root_, 0, 0, 0, 0, p.x, p.y);
        // Remembered so that Handle can drop the motion event that this warp causes.
        warpedTo_ = p;
        warped_ = true;
        XFlush(display_);
    }

    void SetCursorShape(WindowData& w, int shape) override {
        shown_ = shape;
        // While the cursor is hidden nothing is sent; SetCursorHidden(false) later takes the shape
        // from the window's cursorShape.
        if (hidden_)
            return;
        if (const ::Window id = Id(w); id != 0) {
            XDefineCursor(display_, id, FontCursor(shape));
            XFlush(display_);
        }
    }

    void SetCursorHidden(bool hidden) override {
        hidden_ = hidden;
        // X keeps a cursor for each window, so hiding means setting the blank one on all the
        // windows we have.
        for (const auto& [id, handle] : byId_) {
            const WindowData* w = FindWindow(handle);
            XDefineCursor(display_, id, hidden ? blankCursor_ : FontCursor(w ? w->cursorShape : 0));
        }
        // An active grab has a cursor of its own, which has to change as well; None lets the
        // windows' cursors show.
        if (grabbed_ != 0)
            XChangeActivePointerGrab(display_, GrabMask, hidden ? blankCursor_ : None, CurrentTime);
        XFlush(display_);
    }

    void SetCursorClip(const Rect* clip) override {
        // Set before the pointer is moved, because SetCursorPos clamps only while clipped_ is
        // true. The server is not asked to confine the pointer: Clamped pulls it back at later
        // motion events.
        clipped_ = clip != nullptr;
        if (clip != nullptr) {
            clip_ = *clip;
            const Point p = CursorPos();
            if (!clip_.Contains(p))
                SetCursorPos(p);
        }
    }

    void SetCapture(WindowData* w) override {
        if (w == nullptr || Id(*w) == 0) {
            if (grabbed_ != 0)
                XUngrabPointer(display_, CurrentTime);
            grabbed_ = 0;
        } else {
            // With owner_events False, pointer events are reported for this window wherever the
            // pointer is. The async modes keep event delivery from freezing during the grab.
            grabbed_ = Id(*w);
            XGrabPointer(display_, grabbed_, False, GrabMask, GrabModeAsync, GrabModeAsync, None,
                         hidden_ ? blankCursor_ : None, CurrentTime);
        }
        XFlush(display_);
    }

    bool GrabKeyboard(WindowData* w) override {
        if (w == nullptr || Id(*w) == 0) {
            if (keyboardGrabbed_)
                XUngrabKeyboard(display_, CurrentTime);
            keyboardWanted_ = 0;
            keyboardGrabbed_ = false;
            XFlush(display_);
            return true;
        }
        // Noted even if the grab then fails, so that RetryKeyboardGrab can go on asking from
        // PumpEvents until the window is let go.
        keyboardWanted_ = Id(*w);
        return TryKeyboardGrab();
    }

    void SetFocus(WindowData* w) override {
        ::Window target = 0;
        if (w != nullptr && w->foreign)
            target = static_cast<::Window>(w->foreignId);
        else if (w != nullptr && IsShownTree(*w))
            target = Id(*w);
        // Null or a hidden window leaves the server's focus where it is, since the request needs a
        // viewable window.
        if (target != 0) {
            XSetInputFocus(display_, target, RevertToParent, CurrentTime);
            XFlush(display_);
        }
    }

    void ForwardToForeign(const WindowData& foreign, const Message& msg) override {
        const KeySym sym = KeySymOf(static_cast<int>(msg.wParam), (msg.lParam & KF_EXTENDED) != 0);
        // Events carry keycodes, so a symbol that the current keyboard lacks gives 0 and the key
        // is not sent.
        const KeyCode code = sym != NoSymbol ? XKeysymToKeycode(display_, sym) : 0;
        if (code == 0)
            return;
        const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
        const Runtime& rt = TheRuntime();
        XEvent ev{};
        ev.xkey.type = down ? KeyPress : KeyRelease;
        ev.xkey.display = display_;
        ev.xkey.window = static_cast<::Window>(foreign.foreignId);
        ev.xkey.root = root_;
        ev.xkey.time = CurrentTime;
        ev.xkey.same_screen = True;
        ev.xkey.keycode = code;
        // The server adds no modifiers to a sent event, so they are rebuilt from the runtime's key
        // state, with Alt as Mod1.
        ev.xkey.state = (rt.keyDown[VK_SHIFT] ? ShiftMask : 0) |
                        (rt.keyDown[VK_CONTROL] ? ControlMask : 0) |
                        (rt.keyDown[VK_MENU] ? Mod1Mask : 0);
        // With propagate True the event climbs to an ancestor when no client has asked for key
        // events on the window itself.
        XSendEvent(display_, ev.xkey.window, True, down ? KeyPressMask : KeyReleaseMask, &ev);
        XFlush(display_);
    }

    std::vector<MonitorInfo> Monitors() override {
        // The whole X screen counts as one monitor.
        MonitorInfo m;
        m.bounds = {0, 0, DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)};
        m.workArea = WorkArea(m.bounds);
        const int mm = DisplayWidthMM(display_, screen_);
        // 1920 pixels over 508 mm give 1920 * 25.4 / 508 = 96. A screen that reports no width in
        // millimetres gets 96 too.
        m.pixelsPerInch = mm > 0 ? static_cast<int>(std::lround(m.bounds.Width() * 25.4 / mm)) : 96;
        m.primary = true;
        return {m};
    }

    // The core protocol does not tell the refresh rate.
    int DisplayModeRefreshHz() override { return 0; }

    void ShowMessageBox(const std::string& title, const std::string& text) override;

private:
    static constexpr unsigned GrabMask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    static constexpr std::int64_t KeyboardRetryMs = 50;

    static ::Window Id(const WindowData& w) {
        // A window without a native object, such as a message-only or foreign one, casts to null
        // and so has the id 0.
        const auto* native = dynamic_cast<const X11Window*>(w.native.get());
        return native != nullptr ? native->id : 0;
    }

    ::Window ParentId(const WindowData& w) const {
        const WindowData* parent = FindWindow(w.parent);
        if (parent == nullptr)
            return root_;
        if (parent->foreign)
            return static_cast<::Window>(parent->foreignId);
        const ::Window id = Id(*parent);
        return id != 0 ? id : root_;
    }

    // Lock held.
    void Revive(WindowData& w) {
        // The window comes before its children, since ParentId needs its new id. Children are made
        // bottom-most first and X puts a new window on top, so their stacking comes back too.
        // Those that still have an X window are left alone.
        WindowCreated(w);
        if (w.shown)
            WindowShownChanged(w);
        if (w.cursorShape != 0)
            XDefineCursor(display_, Id(w), hidden_ ? blankCursor_ : FontCursor(w.cursorShape));
        for (const WindowHandle child : w.children) {
            if (WindowData* c = FindWindow(child); c != nullptr && c->native && Id(*c) == 0)
                Revive(*c);
        }
    }

    // Another program destroyed a window of ours (with its own, which held ours): forget the
    // id, so that nothing of ours reaches it; the runtime's window lives on until it is
    // destroyed or moved elsewhere, where it gets a new one.
    void WindowGone(::Window id) {
        WindowHandle h = 0;
        {
            std::lock_guard lock(TheRuntime().mutex);
            const auto it = byId_.find(id);
            if (it == byId_.end())
                return; // one we destroyed ourselves
            h = it->second;
            byId_.erase(it);
            if (WindowData* w = FindWindow(h)) {
                static_cast<X11Window&>(*w->native).id = 0;
                w->nativeId = 0;
            }
            if (grabbed_ == id)
                grabbed_ = 0; // the server ended the grab with the window
            if (keyboardWanted_ == id) {
                keyboardWanted_ = 0;
                keyboardGrabbed_ = false;
            }
        }
        // A press (a drag) on it will never see its release: end it as the release would.
        if (GetCapture() != h)
            return;
        const std::pair<int, MouseButton> buttons[] = {{VK_LBUTTON, MouseButton::Left},
                                                       {VK_RBUTTON, MouseButton::Right},
                                                       {VK_MBUTTON, MouseButton::Middle},
                                                       {VK_XBUTTON1, MouseButton::X1},
                                                       {VK_XBUTTON2, MouseButton::X2}};
        // Each button still held gets a release at the current pointer position, in place of the
        // one the server can no longer send to this window.
        for (const auto& [key, button] : buttons) {
            if (IsKeyDown(key))
                DeliverButton(button, false, GetCursorPos(), h);
        }
    }

    Cursor FontCursor(int shape) {
        // Cached by glyph, not by shape, so shapes that map to the same glyph share one cursor.
        // The cursors live until the connection closes.
        const unsigned glyph = FontCursorOf(shape);
        auto it = cursors_.find(glyph);
        if (it == cursors_.end())
            it = cursors_.emplace(glyph, XCreateFontCursor(display_, glyph)).first;
        return it->second;
    }

    Rect WorkArea(const Rect& bounds) {
        // True looks for an atom that exists already; None means that no client has named this
        // property, and the full screen is returned.
        const Atom workArea = XInternAtom(display_, "_NET_WORKAREA", True);
        if (workArea == None)
            return bounds;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        Rect r = bounds;
        if (XGetWindowProperty(display_, root_, workArea, 0, 4, False, XA_CARDINAL, &type, &format,
                               &count, &after, &data) == Success &&
            data != nullptr && format == 32 && count >= 4) {
            // Xlib hands out 32-bit items as an array of long, even where long has 64 bits. The
            // values are x, y, width and height: 0, 30, 1920, 1050 becomes the rectangle 0, 30,
            // 1920, 1080.
            const auto* v = reinterpret_cast<const long*>(data);
            r = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[0] + v[2]),
                 static_cast<int>(v[1] + v[3])};
        }
        if (data != nullptr)
            XFree(data);
        return r;
    }

    // Under the runtime's lock. A round trip: the server answers at once.
    bool TryKeyboardGrab() {
        // Stamped before the attempt, so that a refused grab also waits KeyboardRetryMs before the
        // next one.
        keyboardTriedMs_ = NowMs();
        keyboardGrabbed_ = XGrabKeyboard(display_, keyboardWanted_, False, GrabModeAsync,
                                         GrabModeAsync, CurrentTime) == GrabSuccess;
        return keyboardGrabbed_;
    }

    // A grab refused (another client held the keyboard for a moment) is asked for again, as
    // long as the popup wants it.
    void RetryKeyboardGrab() {
        std::lock_guard lock(TheRuntime().mutex);
        if (keyboardWanted_ != 0 && !keyboardGrabbed_ &&
            NowMs() - keyboardTriedMs_ >= KeyboardRetryMs)
            TryKeyboardGrab();
    }

    // Gives 0 for an id that is not ours or whose window has gone. It takes the lock itself, so
    // Handle calls it without.
    WindowHandle HandleOf(::Window id) {
        std::lock_guard lock(TheRuntime().mutex);
        const auto it = byId_.find(id);
        return it != byId_.end() ? it->second : 0;
    }

    // Applies the clip to pointer motion: a point outside becomes the nearest one inside, and the
    // pointer is warped there, so that the position delivered and the one on the screen agree.
    Point Clamped(Point p) {
        std::lock_guard lock(TheRuntime().mutex);
        if (!clipped_ || clip_.Contains(p))
            return p;
        const Point inside{std::clamp(p.x, clip_.left, clip_.right - 1),
                           std::clamp(p.y, clip_.top, clip_.bottom - 1)};
        SetCursorPos(inside);
        return inside;
    }

    void Handle(XEvent& ev) {
        switch (ev.type) {
        case Expose: {
            const WindowHandle h = HandleOf(ev.xexpose.window);
            const Rect r{ev.xexpose.x, ev.xexpose.y, ev.xexpose.x + ev.xexpose.width,
                         ev.xexpose.y + ev.xexpose.height};
            if (h != 0)
                InvalidateRect(h, &r);
            break;
        }
        case MotionNotify: {
            const Point p{ev.xmotion.x_root, ev.xmotion.y_root};
            {
                std::lock_guard lock(TheRuntime().mutex);
                // Matched by position and cleared after one hit, so a later move to the same spot
                // counts as the user's.
                if (warped_ && p == warpedTo_) {
                    warped_ = false; // our own warp, not a move of the user's
                    break;
                }
            }
            DeliverMouseMove(Clamped(p), HandleOf(ev.xmotion.window));
            break;
        }
        case ButtonPress:
        case ButtonRelease: {
            const bool down = ev.type == ButtonPress;
            const Point p{ev.xbutton.x_root, ev.xbutton.y_root};
            const WindowHandle under = HandleOf(ev.xbutton.window);
            switch (ev.xbutton.button) {
            case Button1:
                DeliverButton(MouseButton::Left, down, p, under);
                break;
            case Button2:
                DeliverButton(MouseButton::Middle, down, p, under);
                break;
            case Button3:
                DeliverButton(MouseButton::Right, down, p, under);
                break;
            // X reports wheel notches as clicks of buttons 4 to 7. Only the press counts, or each
            // notch would be delivered twice. 4 and 7 give +WHEEL_DELTA, 5 and 6 the negative; 6
            // and 7 are the horizontal wheel.
            case Button4:
            case Button5:
            case 6:
            case 7:
                if (down) {
                    const bool up = ev.xbutton.button == Button4 || ev.xbutton.button == 7;
                    DeliverWheel(up ? WHEEL_DELTA : -WHEEL_DELTA, ev.xbutton.button >= 6, p, under);
                }
                break;
            case 8:
                DeliverButton(MouseButton::X1, down, p, under);
                break;
            case 9:
                DeliverButton(MouseButton::X2, down, p, under);
                break;
            default:
                break;
            }
            break;
        }
        case KeyPress:
        case KeyRelease: {
            char text[16];
            KeySym sym = NoSymbol;
            // sym takes Shift and the like into account and feeds CharOf, while the virtual key
            // below comes from index 0, the key without them. On a US keyboard Shift with 1 gives
            // '!' as text but '1' as the key.
            XLookupString(&ev.xkey, text, sizeof text, &sym, nullptr);
            int vk = 0;
            bool right = false;
            const bool down = ev.type == KeyPress;
            // With the host holding the focus, the server gives the key to our window under
            // the pointer; with a menu holding the keyboard, to the menu.
            const WindowHandle to = HandleOf(ev.xkey.window);
            if (VirtualKeyOf(XLookupKeysym(&ev.xkey, 0), vk, right))
                DeliverKey(vk, right, down, to);
            if (down) {
                const char32_t ch = CharOf(sym);
                if (ch != 0)
                    DeliverChar(ch, to);
            }
            break;
        }
        // Grabs that start or end also produce leave events though the pointer has not moved; the
        // mode sorts those out.
        case LeaveNotify:
            // Into a child of ours the child's moves take over; anywhere else we lost the
            // pointer.
            if (ev.xcrossing.mode == NotifyNormal && ev.xcrossing.detail != NotifyInferior)
                DeliverMouseLeft(HandleOf(ev.xcrossing.window));
            break;
        case FocusIn:
            if (ev.xfocus.mode == NotifyNormal && HandleOf(ev.xfocus.window) != 0)
                SetApplicationActive(true);
            break;
        case FocusOut:
            // The focus may only be passing between our own windows, so the server is asked who
            // holds it now. The application turns inactive only if that is none of ours.
            if (ev.xfocus.mode == NotifyNormal && ev.xfocus.detail != NotifyInferior) {
                ::Window focus = 0;
                int revert = 0;
                XGetInputFocus(display_, &focus, &revert);
                if (HandleOf(focus) == 0)
                    SetApplicationActive(false);
            }
            break;
        case DestroyNotify:
            WindowGone(ev.xdestroywindow.window);
            break;
        case ClientMessage:
            // The close request is only posted on as WM_CLOSE; nothing is destroyed here.
            if (static_cast<Atom>(ev.xclient.data.l[0]) == wmDelete_) {
                if (const WindowHandle h = HandleOf(ev.xclient.window))
                    PostMessage(h, WM_CLOSE, 0, 0);
            }
            break;
        default:
            break;
        }
    }

    ::Display* display_ = nullptr;
    int screen_ = 0;
    ::Window root_ = 0;
    Visual* visual_ = nullptr;
    int depth_ = 24;
    Atom wmDelete_ = 0;
    Cursor blankCursor_ = 0;
    std::map<unsigned, Cursor> cursors_;
    std::unordered_map<::Window, WindowHandle> byId_; // under the runtime's lock
    // Under the runtime's lock.
    bool hidden_ = false;
    int shown_ = 0;
    bool clipped_ = false;
    // Holds a meaning only while clipped_ is true; right and bottom are exclusive.
    Rect clip_;
    bool warped_ = false;
    Point warpedTo_;
    ::Window grabbed_ = 0;
    ::Window keyboardWanted_ = 0;
    bool keyboardGrabbed_ = false;
    std::int64_t keyboardTriedMs_ = 0;
};

// On a connection of its own, so that no other thread's loop takes the box's events.
void X11Backend::ShowMessageBox(const std::string& title, const std::string& text) {
    ::Display* d = XOpenDisplay(DisplayString(display_));
    if (d == nullptr)
        return;
    std::vector<std::string> lines{title, ""};
    // start may equal the size, so an empty text or a trailing line break still gives an empty
    // line. With "a", a line break and "b", 0 to 1 is a, 2 to 3 is b, then start is 4 and the loop
    // ends.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::size_t widest = 0;
    for (const std::string& l : lines)
        widest = std::max(widest, l.size());
    const int s = DefaultScreen(d);
    // The size is reckoned at 7 pixels a character and 16 a line, not measured: 60 characters give
    // 60 * 7 + 40 = 460, and a short text still gets 200.
    const unsigned width = static_cast<unsigned>(std::max<std::size_t>(widest * 7 + 40, 200));
    const unsigned height = static_cast<unsigned>(lines.size() * 16 + 40);
    const ::Window box =
        XCreateSimpleWindow(d, RootWindow(d, s), (DisplayWidth(d, s) - static_cast<int>(width)) / 2,
                            (DisplayHeight(d, s) - static_cast<int>(height)) / 2, width, height, 1,
                            BlackPixel(d, s), WhitePixel(d, s));
    XStoreName(d, box, title.c_str());
    Atom close = XInternAtom(d, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(d, box, &close, 1);
    XSelectInput(d, box, ExposureMask | ButtonPressMask | KeyPressMask);
    XMapRaised(d, box);
    // Blocks the calling thread until a click, one of three keys or the window manager closes the
    // box.
    for (bool open = true; open;) {
        XEvent ev;
        XNextEvent(d, &ev);
        // Expose events come in runs; the box is redrawn whole at the last one, where count is 0.
        if (ev.type == Expose && ev.xexpose.count == 0) {
            int y = 24;
            for (const std::string& l : lines) {
                XDrawString(d, box, DefaultGC(d, s), 20, y, l.c_str(), static_cast<int>(l.size()));
                y += 16;
            }
        } else if (ev.type == ButtonPress) {
            open = false;
        } else if (ev.type == KeyPress) {
            const KeySym sym = XLookupKeysym(&ev.xkey, 0);
            open = sym != XK_Return && sym != XK_Escape && sym != XK_space;
        } else if (ev.type == ClientMessage && static_cast<Atom>(ev.xclient.data.l[0]) == close) {
            open = false;
        }
    }
    XDestroyWindow(d, box);
    XCloseDisplay(d);
}

} // namespace

const char* NativeBackendName() {
    return "x11";
}

bool NativeBackendByDefault() {
    // Tests only that a display is named; whether it can be opened shows in MakeNativeBackend.
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

std::unique_ptr<Backend> MakeNativeBackend() {
    // Has to come before other Xlib calls, so that several threads can use the connection.
    XInitThreads();
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return nullptr;
    // The trap goes in before the constructor sends its first requests.
    TrapErrors(display);
    return std::make_unique<X11Backend>(display);
}

} // namespace varnel::platform
