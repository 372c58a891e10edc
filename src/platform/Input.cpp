/*
 * Turns pointer and keyboard events into window messages and keeps the focus, capture, keyboard
 * grab and cursor state that decides where they go. A backend, or the headless controls at the
 * end, calls a Deliver function, which picks its target through MouseTarget or KeyTarget and posts
 * the message, all under the runtime's mutex. The functions for focus, capture and cursor change
 * the same state under that mutex. Messages that are sent rather than posted go out only after it
 * is released, so that a handler can call back in here.
 */
#include "platform/Input.h"
#include "platform/Cursor.h"
#include "platform/Headless.h"
#include "platform/HeadlessBackend.h"
#include "platform/InputRouting.h"
#include "platform/RuntimeState.h"
#include "platform/Window.h"

#include <cstdlib>

namespace varnel::platform {

namespace {

// These four tables are indexed by the value of MouseButton, so their order must follow that enum.
// Both X buttons share their messages; the high word of wParam tells them apart.
constexpr int ButtonKey[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2};
constexpr std::uint32_t DownMessage[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN,
                                         WM_XBUTTONDOWN, WM_XBUTTONDOWN};
constexpr std::uint32_t UpMessage[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP, WM_XBUTTONUP,
                                       WM_XBUTTONUP};
constexpr std::uint32_t DoubleMessage[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK,
                                           WM_XBUTTONDBLCLK, WM_XBUTTONDBLCLK};

// The caller holds the mutex. Shift, Ctrl and Alt are read from their side-neutral entries, which
// SetKey keeps up to date for both sides.
std::uint32_t ModifiersLocked(const Runtime& rt) {
    std::uint32_t keys = 0;
    if (rt.keyDown[VK_LBUTTON])
        keys |= MK_LBUTTON;
    if (rt.keyDown[VK_RBUTTON])
        keys |= MK_RBUTTON;
    if (rt.keyDown[VK_MBUTTON])
        keys |= MK_MBUTTON;
    if (rt.keyDown[VK_XBUTTON1])
        keys |= MK_XBUTTON1;
    if (rt.keyDown[VK_XBUTTON2])
        keys |= MK_XBUTTON2;
    if (rt.keyDown[VK_SHIFT])
        keys |= MK_SHIFT;
    if (rt.keyDown[VK_CONTROL])
        keys |= MK_CONTROL;
    if (rt.keyDown[VK_MENU])
        keys |= MK_ALT;
    return keys;
}

// The window that gets a mouse event at a screen point, and the point in its client area.
WindowHandle MouseTarget(Runtime& rt, Point screen, Point& client, WindowHandle under) {
    // The capture outranks both the hint in `under` and the enabled check, so its holder also gets
    // events from outside its area. With its origin at (100, 50), a pointer at (90, 60) becomes
    // (-10, 10).
    WindowHandle target = rt.capture;
    if (target == 0) {
        target = under != 0 ? under : WindowFromPointLocked(screen);
        const WindowData* w = FindWindow(target);
        if (w == nullptr || !w->enabled)
            return 0; // disabled windows take no mouse input
    }
    // Needed for the capture path, whose handle has not been looked up yet. When the result is 0,
    // `client` is not filled in, so callers test the target first.
    const WindowData* w = FindWindow(target);
    if (w == nullptr)
        return 0;
    const Point origin = ScreenOrigin(*w);
    client = {screen.x - origin.x, screen.y - origin.y};
    return target;
}

void ShowShapeOf(Runtime& rt, WindowHandle window) {
    if (WindowData* w = FindWindow(window))
        rt.backend->SetCursorShape(*w, w->cursorShape);
}

// Each of Shift, Ctrl and Alt has three entries: left, right and neutral. The neutral one stays
// down until both sides are up: with both Shift keys held, releasing the left clears VK_LSHIFT,
// but VK_SHIFT stays set because VK_RSHIFT is still down.
void SetKey(Runtime& rt, int vk, bool right, bool down) {
    int sided = 0;
    int other = 0;
    switch (vk) {
    case VK_SHIFT:
        sided = right ? VK_RSHIFT : VK_LSHIFT;
        other = right ? VK_LSHIFT : VK_RSHIFT;
        break;
    case VK_CONTROL:
        sided = right ? VK_RCONTROL : VK_LCONTROL;
        other = right ? VK_LCONTROL : VK_RCONTROL;
        break;
    case VK_MENU:
        sided = right ? VK_RMENU : VK_LMENU;
        other = right ? VK_LMENU : VK_RMENU;
        break;
    default:
        // The mask keeps the index within 0 to 255.
        rt.keyDown[vk & 0xFF] = down;
        return;
    }
    rt.keyDown[sided] = down;
    rt.keyDown[vk] = down || rt.keyDown[other];
}

// A popup holding the keyboard first, then the window the system chose, then the focus.
WindowHandle KeyTarget(Runtime& rt, WindowHandle to) {
    // Looked up rather than compared with 0, so a grab whose window is gone no longer swallows the
    // keys. A foreign window can still come back as the focus, which the callers check for.
    if (FindWindow(rt.keyboardGrab) != nullptr)
        return rt.keyboardGrab;
    const WindowData* w = FindWindow(to);
    return w != nullptr && !w->foreign ? to : rt.focus;
}

} // namespace

void DeliverMouseMove(Point screen, WindowHandle under) {
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.mutex);
    Point client;
    const WindowHandle target = MouseTarget(rt, screen, client, under);
    // The old window hears that the pointer left before the new one hears of the move. Moving to
    // where no window takes the mouse also counts as a change: the leave is posted and mouseWindow
    // becomes 0.
    if (target != rt.mouseWindow) {
        if (rt.mouseWindow != 0)
            PostTo(rt.mouseWindow, {rt.mouseWindow, WM_MOUSELEAVE, 0, 0});
        rt.mouseWindow = target;
        ShowShapeOf(rt, target);
    }
    if (target != 0) {
        PostTo(target, {target, WM_MOUSEMOVE, MakeMouseWParam(ModifiersLocked(rt), 0),
                        MakePointParam(client.x, client.y)});
    }
}

void DeliverButton(MouseButton button, bool down, Point screen, WindowHandle under) {
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.mutex);
    const auto b = static_cast<int>(button);
    // Recorded before the target is sought, so a release counts even when no window receives it.
    // The modifier flags built below therefore include the button on its press and no longer on
    // its release.
    rt.keyDown[ButtonKey[b]] = down;
    Point client;
    const WindowHandle target = MouseTarget(rt, screen, client, under);
    if (target == 0)
        return;
    const int high = button == MouseButton::X1   ? XBUTTON1
                     : button == MouseButton::X2 ? XBUTTON2
                                                 : 0;
    std::uint32_t message = down ? DownMessage[b] : UpMessage[b];
    if (down) {
        const std::int64_t now = rt.backend->NowMs();
        auto& last = rt.lastPress;
        // The distance is tested on each axis separately. Presses at 1000 and 1400 ms, 3 pixels
        // apart, make a double click, since 400 is within 500 and 3 within 4; at 1501 ms the
        // second would be a new single press.
        const bool isDouble = last.button == b && last.window == target &&
                              now - last.timeMs <= DoubleClickMs &&
                              std::abs(screen.x - last.at.x) <= DoubleClickDistance &&
                              std::abs(screen.y - last.at.y) <= DoubleClickDistance;
        if (isDouble) {
            message = DoubleMessage[b];
            last = {}; // a third press starts over
        } else {
            last = {b, target, now, screen};
        }
    }
    PostTo(target, {target, message, MakeMouseWParam(ModifiersLocked(rt), high),
                    MakePointParam(client.x, client.y)});
}

void DeliverMouseLeft(WindowHandle window) {
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.mutex);
    // A late report about a window the pointer has already left is dropped, so the window is not
    // told twice. During a capture the holder still gets the mouse, so nothing has been left yet.
    if (window == 0 || window != rt.mouseWindow || rt.capture != 0)
        return;
    PostTo(window, {window, WM_MOUSELEAVE, 0, 0});
    rt.mouseWindow = 0;
}

void DeliverWheel(int delta, bool horizontal, Point screen, WindowHandle under) {
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.mutex);
    Point client;
    // Only the target matters here; the client point is computed but not sent.
    const WindowHandle target = MouseTarget(rt, screen, client, under);
    if (target == 0)
        return;
    // Wheel messages carry screen coordinates, as they classically do.
    PostTo(target,
           {target, horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL,
            MakeMouseWParam(ModifiersLocked(rt), delta), MakePointParam(screen.x, screen.y)});
}

void DeliverGesture(const GestureInfo& gesture, Point screen, WindowHandle under) {
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.mutex);
    Point client;
    const WindowHandle target = MouseTarget(rt, screen, client, under);
    if (target != 0) {
        PostTo(target, {target, WM_GESTURE, MakeGestureWParam(gesture),
                        MakePointParam(screen.x, screen.y)});
    }
}

void DeliverKey(int virtualKey, bool right, bool down, WindowHandle to) {
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.mutex);
    // Must be read before SetKey overwrites the entry, or every press would look like a repeat.
    const bool wasDown = rt.keyDown[virtualKey & 0xFF];
    const bool isModifierPair =
        virtualKey == VK_SHIFT || virtualKey == VK_CONTROL || virtualKey == VK_MENU;
    // Done before the target is known, so the key table stays right even when no window takes the
    // key.
    SetKey(rt, virtualKey, right, down);
    const WindowHandle target = KeyTarget(rt, to);
    const WindowData* focused = FindWindow(target);
    if (focused == nullptr)
        return;
    // Ctrl together with Alt, which is how Windows reports AltGr, gives plain key messages.
    // Releasing Alt has already cleared VK_MENU here, so the choice of message below tests for
    // that key itself to keep its release a WM_SYSKEYUP.
    const bool sys = rt.keyDown[VK_MENU] && !rt.keyDown[VK_CONTROL];
    std::intptr_t flags = 1; // repeat count
    if (right && isModifierPair)
        flags |= KF_EXTENDED;
    if (down && wasDown)
        flags |= KF_REPEAT;
    // A release carries bits 30 and 31 both. For the right Ctrl the result is 0xC1000001: count 1,
    // bit 24 for the right side, then the two top bits.
    if (!down)
        flags |= KF_REPEAT | (std::intptr_t{1} << 31);
    const std::uint32_t message = down ? (sys || virtualKey == VK_MENU ? WM_SYSKEYDOWN : WM_KEYDOWN)
                                       : (sys || virtualKey == VK_MENU ? WM_SYSKEYUP : WM_KEYUP);
    const Message msg{target, message, static_cast<std::uintptr_t>(virtualKey), flags};
    // Only the focus can lead here, since KeyTarget passes over a foreign `to` and GrabKeyboard
    // refuses foreign windows.
    if (focused->foreign)
        rt.backend->ForwardToForeign(*focused, msg);
    else
        PostTo(target, msg);
}

void DeliverChar(char32_t ch, WindowHandle to) {
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.mutex);
    const WindowHandle target = KeyTarget(rt, to);
    const WindowData* w = FindWindow(target);
    // Unlike keys, characters for a foreign window are dropped, not forwarded.
    if (w != nullptr && !w->foreign)
        PostTo(target, {target, WM_CHAR, static_cast<std::uintptr_t>(ch), 1});
}

bool IsKeyDown(int virtualKey) {
    std::lock_guard lock(TheRuntime().mutex);
    return TheRuntime().keyDown[virtualKey & 0xFF];
}

std::uint32_t CurrentModifiers() {
    std::lock_guard lock(TheRuntime().mutex);
    return ModifiersLocked(TheRuntime());
}

WindowHandle SetFocus(WindowHandle window) {
    Runtime& rt = TheRuntime();
    WindowHandle old = 0;
    {
        std::lock_guard lock(rt.mutex);
        const WindowData* w = FindWindow(window);
        // Zero is a valid argument and clears the focus. A refusal also returns 0, so the result
        // alone does not tell it from there having been no focus before.
        if (window != 0 && (w == nullptr || w->messageOnly || w->popup))
            return 0;
        old = rt.focus;
        if (old == window)
            return old;
        rt.focus = window;
        // The state is complete before any message goes out, so a handler that asks for the focus
        // sees the new window.
        rt.backend->SetFocus(FindWindow(window));
    }
    // Windows of other threads hear of it through their queues.
    auto tell = [](WindowHandle to, std::uint32_t message, WindowHandle other) {
        // A window of this thread has handled the message when SetFocus returns; for one of
        // another thread the caller does not wait.
        if (IsWindowOfCurrentThread(to))
            SendMessage(to, message, other, 0);
        else
            PostMessage(to, message, other, 0);
    };
    if (old != 0)
        tell(old, WM_KILLFOCUS, window);
    if (window != 0)
        tell(window, WM_SETFOCUS, old);
    return old;
}

WindowHandle GetFocus() {
    std::lock_guard lock(TheRuntime().mutex);
    return TheRuntime().focus;
}

bool GrabKeyboard(WindowHandle popup) {
    Runtime& rt = TheRuntime();
    ThreadQueue* me = &CurrentQueue();
    std::lock_guard lock(rt.mutex);
    WindowData* w = FindWindow(popup);
    if (w == nullptr || w->owner != me || w->foreign)
        return false;
    // Stored before the backend is asked and kept if it refuses, because KeyTarget goes by this
    // field alone.
    rt.keyboardGrab = popup;
    return rt.backend->GrabKeyboard(w);
}

void ReleaseKeyboard() {
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.mutex);
    if (rt.keyboardGrab == 0)
        return;
    rt.keyboardGrab = 0;
    rt.backend->GrabKeyboard(nullptr);
}

WindowHandle SetCapture(WindowHandle window) {
    Runtime& rt = TheRuntime();
    ThreadQueue* me = &CurrentQueue();
    WindowHandle old = 0;
    {
        std::lock_guard lock(rt.mutex);
        WindowData* w = FindWindow(window);
        if (w == nullptr || w->owner != me || w->messageOnly)
            return 0;
        old = rt.capture;
        if (old == window)
            return old;
        rt.capture = window;
        rt.backend->SetCapture(w);
        // The holder's shape shows at once, although mouseWindow changes only with the next move.
        ShowShapeOf(rt, window);
    }
    // Posted, because the old holder may belong to another thread and the caller should not wait
    // for it.
    if (old != 0)
        PostMessage(old, WM_CAPTURECHANGED, 0, static_cast<std::intptr_t>(window));
    return old;
}

bool ReleaseCapture() {
    Runtime& rt = TheRuntime();
    ThreadQueue* me = &CurrentQueue();
    WindowHandle old = 0;
    {
        std::lock_guard lock(rt.mutex);
        const WindowData* w = FindWindow(rt.capture);
        // Only the thread that owns the holder can release the capture.
        if (w == nullptr || w->owner != me)
            return false;
        old = rt.capture;
        rt.capture = 0;
        rt.backend->SetCapture(nullptr);
        // Finds the window under the pointer now, so the right shape shows without waiting for the
        // mouse to move.
        const WindowHandle under = WindowFromPointLocked(rt.backend->CursorPos());
        rt.mouseWindow = under;
        ShowShapeOf(rt, under);
    }
    // Can be sent directly, since the holder was found to belong to this thread. The capture is
    // already cleared when its handler runs.
    SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return true;
}

WindowHandle GetCapture() {
    ThreadQueue* me = &CurrentQueue();
    std::lock_guard lock(TheRuntime().mutex);
    const WindowData* w = FindWindow(TheRuntime().capture);
    return w != nullptr && w->owner == me ? w->handle : 0;
}

bool IsMouseCaptured() {
    std::lock_guard lock(TheRuntime().mutex);
    // Looks the window up, so a handle left over from a destroyed window does not count as a
    // capture.
    return FindWindow(TheRuntime().capture) != nullptr;
}

Point GetCursorPos() {
    std::lock_guard lock(TheRuntime().mutex);
    return TheBackend().CursorPos();
}

bool SetCursorPos(Point screen) {
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.mutex);
    rt.backend->SetCursorPos(screen);
    return true;
}

bool SetWindowCursor(WindowHandle window, int shape) {
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.mutex);
    WindowData* w = FindWindow(window);
    if (w == nullptr)
        return false;
    w->cursorShape = shape;
    // The new shape goes to the backend only if this window's shape is the one on show, the
    // capture's holder coming before the window under the pointer. Otherwise it is just stored,
    // and ShowShapeOf applies it when the pointer comes in.
    const WindowHandle showing = rt.capture != 0 ? rt.capture : rt.mouseWindow;
    if (showing == window)
        rt.backend->SetCursorShape(*w, shape);
    return true;
}

int GetWindowCursor(WindowHandle window) {
    std::lock_guard lock(TheRuntime().mutex);
    const WindowData* w = FindWindow(window);
    return w != nullptr ? w->cursorShape : cursor::Default;
}

int ShowCursor(bool show) {
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.mutex);
    // A count and not a flag, so calls nest. From 0, two hides give -2; one show gives -1, still
    // hidden, and a second gives 0, visible again.
    rt.cursorShowCount += show ? 1 : -1;
    rt.backend->SetCursorHidden(rt.cursorShowCount < 0);
    return rt.cursorShowCount;
}

bool ClipCursor(const Rect* screen) {
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.mutex);
    // An empty rectangle is refused and the present clip stays; null removes the clip.
    if (screen != nullptr && screen->Empty())
        return false;
    rt.cursorClipped = screen != nullptr;
    if (screen != nullptr)
        rt.cursorClip = *screen;
    rt.backend->SetCursorClip(screen);
    return true;
}

bool GetCursorClip(Rect& clip) {
    std::lock_guard lock(TheRuntime().mutex);
    if (!TheRuntime().cursorClipped)
        return false;
    clip = TheRuntime().cursorClip;
    return true;
}

namespace headless {

namespace {
bool Active() {
    return TheHeadless() != nullptr;
}
Point Pointer() {
    return GetCursorPos();
}
} // namespace

void MoveMouse(Point screen) {
    if (!Active())
        return;
    SetCursorPos(screen);
    // Reads the position back because a clip may have changed it: with a clip from (0, 0) to (100,
    // 100), a move to (150, 20) is delivered at (99, 20).
    DeliverMouseMove(Pointer());
}

void PressButton(MouseButton button) {
    if (Active())
        DeliverButton(button, true, Pointer());
}

void ReleaseButton(MouseButton button) {
    if (Active())
        DeliverButton(button, false, Pointer());
}

// Virtual time stands still unless advanced, so a second click with the same button on the same
// spot and window arrives as a double click.
void Click(MouseButton button, Point screen) {
    MoveMouse(screen);
    PressButton(button);
    ReleaseButton(button);
}

void TurnWheel(int delta, bool horizontal) {
    if (Active())
        DeliverWheel(delta, horizontal, Pointer());
}

namespace {

// Side-specific codes arrive as the side-neutral key with the right-hand flag.
void SendKey(int virtualKey, bool down) {
    if (!Active())
        return;
    const bool right =
        virtualKey == VK_RCONTROL || virtualKey == VK_RSHIFT || virtualKey == VK_RMENU;
    // VK_RCONTROL becomes VK_CONTROL with `right` set, and SetKey turns that back into the entry
    // for the right side. A neutral code passed in counts as the left key.
    int key = virtualKey;
    if (virtualKey == VK_LCONTROL || virtualKey == VK_RCONTROL)
        key = VK_CONTROL;
    else if (virtualKey == VK_LSHIFT || virtualKey == VK_RSHIFT)
        key = VK_SHIFT;
    else if (virtualKey == VK_LMENU || virtualKey == VK_RMENU)
        key = VK_MENU;
    DeliverKey(key, right, down);
}

} // namespace

// Pressing again without ReleaseKey between arrives as an auto-repeat. No WM_CHAR follows from
// here; TypeChar delivers characters.
void PressKey(int virtualKey) {
    SendKey(virtualKey, true);
}
void ReleaseKey(int virtualKey) {
    SendKey(virtualKey, false);
}

// The gesture is routed by its own point and leaves the cursor where it is.
void Gesture(const GestureInfo& gesture, Point screen) {
    if (Active())
        DeliverGesture(gesture, screen);
}

void TypeChar(char32_t ch) {
    if (Active())
        DeliverChar(ch);
}

} // namespace headless

} // namespace varnel::platform
