#include "framework/WinControl.h"

#include "framework/Application.h"
#include "framework/ShiftState.h"
#include "graphics/DIB.h"
#include "platform/Cursor.h"
#include "platform/Input.h"
#include "platform/Window.h"

#include <algorithm>

namespace varnel {

namespace {

bool IsMouseMessage(std::uint32_t message) {
    return message >= platform::WM_MOUSEFIRST && message <= platform::WM_MOUSELAST;
}

// Messages whose point is on the screen rather than in the client area.
bool IsWheelMessage(std::uint32_t message) {
    return message == platform::WM_MOUSEWHEEL || message == platform::WM_MOUSEHWHEEL ||
           message == platform::WM_GESTURE;
}

} // namespace

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
    // Must come first: from here on Handle creates no new window, and WindowProcThunk drops
    // messages other than WM_DESTROY, so the teardown below does not reach WndProc.
    BeginDestroying();
    // Children belong to their owners, not to their parent: they are only let go.
    for (TControl* child : controls_)
        child->parent_ = nullptr;
    controls_.clear();
    DestroyHandle();
}

platform::WindowHandle TWinControl::Handle() {
    if (!handle_ && !Destroying())
        CreateHandle();
    return handle_;
}

void TWinControl::CreateHandle() {
    platform::WindowCreateInfo info;
    info.proc = &TWinControl::WindowProcThunk;
    info.context = this;
    info.parent = Parent() ? Parent()->Handle() : parentWindow_;
    info.x = Left();
    info.y = Top();
    info.width = Width();
    info.height = Height();
    info.visible = Visible();
    // Runs after the defaults are filled in, so that a subclass can override any of them.
    CreateParams(info);
    handle_ = platform::CreateWindow(info);
    if (!handle_)
        return;
    // The creation info is given no enabled state here, so a disabled control passes it on
    // afterwards.
    if (!Enabled())
        platform::EnableWindow(handle_, false);
    for (TControl* child : controls_) {
        if (auto* windowed = dynamic_cast<TWinControl*>(child))
            windowed->HandleNeeded();
    }
}

void TWinControl::DestroyHandle() {
    if (!handle_)
        return;
    // handle_ is cleared before the window goes, so code reached during the destruction already
    // sees a control without one. The window may also have gone earlier, hence the IsWindow test.
    const platform::WindowHandle window = handle_;
    handle_ = 0;
    if (platform::IsWindow(window))
        platform::DestroyWindow(window);
}

void TWinControl::SetParentWindow(platform::WindowHandle window) {
    parentWindow_ = window;
    // A parent control takes precedence; the stored window then waits until SetParent is called
    // with nullptr.
    if (handle_ && !Parent())
        platform::SetParent(handle_, window);
}

bool TWinControl::Focused() const {
    return handle_ && platform::GetFocus() == handle_;
}

bool TWinControl::CanFocus() const {
    return Showing() && Enabled();
}

void TWinControl::SetFocus() {
    if (const platform::WindowHandle window = Handle())
        platform::SetFocus(window);
}

TControl* TWinControl::ControlAtPos(Point client, TFindOptions options) const {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* child = *it;
        if (!options.winControls && dynamic_cast<TWinControl*>(child))
            continue;
        if (!child->Visible() || (!options.disabled && !child->Enabled()))
            continue;
        if (!child->BoundsRect().Contains(client))
            continue;
        if (child->HitTest({client.x - child->Left(), client.y - child->Top()}))
            return child;
    }
    return nullptr;
}

TWinControl* TWinControl::FindControl(platform::WindowHandle window) {
    // The context is a TWinControl only if the window uses this procedure, so this test must
    // precede the cast.
    if (!window || platform::GetWindowProc(window) != &TWinControl::WindowProcThunk)
        return nullptr;
    return static_cast<TWinControl*>(platform::GetWindowContext(window));
}

void TWinControl::SetParent(TWinControl* parent) {
    TControl::SetParent(parent);
    // An existing window moves along, which creates the new parent's window if needed. Without
    // one, creation waits until the parent has its own.
    if (handle_)
        platform::SetParent(handle_, parent ? parent->Handle() : parentWindow_);
    else if (parent && parent->HandleAllocated())
        HandleNeeded();
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
    const Rect next{left, top, left + width, top + height};
    if (next == BoundsRect())
        return;
    // Must be worked out before bounds_ is overwritten, as a mere move does not call Resize.
    const bool resized = next.Width() != Width() || next.Height() != Height();
    bounds_ = next;
    LayoutChanged();
    if (handle_)
        platform::SetWindowBounds(handle_, next);
    if (resized && !Loading())
        Resize();
}

void TWinControl::SetVisible(bool visible) {
    TControl::SetVisible(visible);
    if (handle_)
        platform::ShowWindow(handle_, visible);
}

void TWinControl::SetEnabled(bool enabled) {
    TControl::SetEnabled(enabled);
    if (handle_)
        platform::EnableWindow(handle_, enabled);
}

void TWinControl::SetZOrder(bool topMost) {
    TControl::SetZOrder(topMost);
    if (handle_)
        platform::SetZOrder(handle_, topMost ? platform::ZOrder::Top : platform::ZOrder::Bottom);
}

void TWinControl::InvalidateRect(const Rect& rect) {
    if (handle_ && !Destroying())
        platform::InvalidateRect(handle_, &rect);
}

void TWinControl::ChangeScale(int m, int d) {
    TControl::ChangeScale(m, d);
    // Loops over a copy, so that a child's ChangeScale may add or reorder children without
    // invalidating the iteration.
    for (TControl* child : std::vector<TControl*>(controls_))
        child->ChangeScale(m, d);
}

void TWinControl::ColorChanged() {
    TControl::ColorChanged();
    for (TControl* child : controls_)
        child->ParentColorChanged();
}

std::intptr_t TWinControl::WindowProcThunk(void* context, platform::WindowHandle window,
                                           std::uint32_t message, std::uintptr_t wParam,
                                           std::intptr_t lParam) {
    auto* self = static_cast<TWinControl*>(context);
    if (message == platform::WM_DESTROY) {
        // Also reached when a parent window takes this one with it.
        if (self->handle_ == window)
            self->handle_ = 0;
        return 0;
    }
    if (self->Destroying())
        return 0;
    TMessage msg{message, wParam, lParam, 0};
    self->WndProc(msg);
    return msg.result;
}

void TWinControl::WndProc(TMessage& message) {
    using namespace platform;
    if (IsMouseMessage(message.msg) || message.msg == WM_GESTURE) {
        RouteMouse(message);
        return;
    }
    switch (message.msg) {
    case WM_PAINT:
        if (message.lParam)
            WMPaint(*reinterpret_cast<const PaintRequest*>(message.lParam));
        return;
    case WM_CONTEXTMENU:
        RouteContextMenu(message);
        return;
    case WM_MOUSELEAVE: {
        TApplication& application = TApplication::Instance();
        const TControl* over = application.MouseControl();
        if (over == this || (over && over->Parent() == this))
            application.SetMouseControl(nullptr);
        return;
    }
    case WM_CAPTURECHANGED:
        // Another window took the mouse: a windowless child here no longer holds it.
        if (TControl* captured = CaptureControl();
            captured && captured->InputWindow() == handle_ &&
            static_cast<WindowHandle>(message.lParam) != handle_)
            SetCaptureControl(nullptr);
        return;
    case WM_SETFOCUS:
        DoEnter();
        return;
    case WM_KILLFOCUS:
        DoExit();
        return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        auto key = static_cast<std::uint16_t>(message.wParam);
        if (message.msg == WM_KEYDOWN || message.msg == WM_SYSKEYDOWN)
            KeyDown(key, CurrentKeyShift());
        else
            KeyUp(key, CurrentKeyShift());
        message.result = key == 0 ? 1 : 0;
        return;
    }
    case WM_CHAR: {
        auto key = static_cast<char16_t>(message.wParam);
        KeyPress(key);
        message.result = key == 0 ? 1 : 0;
        return;
    }
    default:
        TControl::WndProc(message);
        return;
    }
}

void TWinControl::RouteMouse(TMessage& message) {
    using namespace platform;
    const bool wheel = IsWheelMessage(message.msg);
    const Point screenOrClient = PointFromParam(message.lParam);
    const Point client = wheel ? TControl::ScreenToClient(screenOrClient) : screenOrClient;

    TControl* under = ControlAtPos(client);
    if (message.msg == WM_MOUSEMOVE)
        TApplication::Instance().SetMouseControl(under ? under : this);

    // A windowless child holding the capture gets everything, wherever the pointer is.
    TControl* target = under ? under : this;
    if (TControl* captured = CaptureControl();
        captured && captured->parent_ == this && !dynamic_cast<TWinControl*>(captured))
        target = captured;
    else if (captured == this)
        target = this;

    if (target == this) {
        TControl::WndProc(message);
    } else {
        TMessage local = message;
        if (!wheel)
            local.lParam = MakePointParam(client.x - target->Left(), client.y - target->Top());
        target->WndProc(local);
        message.result = local.result;
    }
    if (message.msg == WM_RBUTTONUP && handle_) {
        const Point screen = platform::ClientToScreen(handle_, client);
        SendMessage(handle_, WM_CONTEXTMENU, handle_, MakePointParam(screen.x, screen.y));
    }
}

void TWinControl::RouteContextMenu(TMessage& message) {
    const Point screen = platform::PointFromParam(message.lParam);
    TControl* under = ControlAtPos(TControl::ScreenToClient(screen));
    if (under && under != this) {
        under->WndProc(message);
        return;
    }
    TControl::WndProc(message);
}

void TWinControl::WMPaint(const platform::PaintRequest& request) {
    // The surface is 32 bits deep and is told no stride, so rows must be packed: a width of 100
    // needs a stride of 400. Other requests are ignored.
    if (!request.pixels || request.width <= 0 || request.height <= 0 ||
        request.stride != request.width * 4)
        return;
    // The surface object is kept between paints and replaced only when the size changes.
    if (!surface_ || surface_->Width() != request.width || surface_->Height() != request.height)
        surface_ = std::make_unique<TDIB>(request.width, request.height, 32, DIBMemory::MemoryOnly);
    surface_->UseExternalBits(reinterpret_cast<std::uint8_t*>(request.pixels));
    surface_->SetClipRect(request.bounds);
    paintRegion_.Clear();
    for (int i = 0; i < request.rectCount; ++i)
        paintRegion_.Add(request.rects[i]);
    // A request without a rectangle list means that all of its bounds are to be painted.
    if (request.rectCount == 0)
        paintRegion_.Add(request.bounds);
    PaintWindow(*surface_);
    paintRegion_.Clear();
    // The pixels belong to the request, so the surface must not hold on to them after painting.
    surface_->UseExternalBits(nullptr);
}

void TWinControl::PaintWindow(TDIB& target) {
    Canvas().SetTarget(&target);
    Paint();
    // The canvas is released before the children are painted, which then draw over this control's
    // own picture.
    Canvas().SetTarget(nullptr);
    PaintControls(target);
}

void TWinControl::PaintControls(TDIB& target) {
    for (TControl* child : controls_) {
        // Windowed children are left out because they paint through their own windows.
        if (!child->Visible() || dynamic_cast<TWinControl*>(child))
            continue;
        // The clip is saved before the origin moves and restored after it has moved back, so each
        // child starts from the same origin and clip and cannot affect its siblings.
        const Rect saved = target.GetClipRect();
        target.MoveOrigin(child->Left(), child->Top());
        if (target.IntersectClip(child->GetRect_Outside()))
            child->PaintInto(target);
        target.MoveOrigin(-child->Left(), -child->Top());
        target.SetClipRect(saved);
    }
}

void TWinControl::KeyDown(std::uint16_t& key, TShiftState shift) {
    if (OnKeyDown)
        OnKeyDown(*this, key, shift);
}

void TWinControl::KeyUp(std::uint16_t& key, TShiftState shift) {
    if (OnKeyUp)
        OnKeyUp(*this, key, shift);
}

void TWinControl::KeyPress(char16_t& key) {
    if (OnKeyPress)
        OnKeyPress(*this, key);
}

void TWinControl::DoEnter() {
    if (OnEnter)
        OnEnter(*this);
}

void TWinControl::DoExit() {
    if (OnExit)
        OnExit(*this);
}

TControl* FindDragTarget(Point screen, TFindOptions options) {
    platform::WindowHandle window = platform::WindowFromPoint(screen);
    TWinControl* windowed = nullptr;
    while (window && !(windowed = TWinControl::FindControl(window)))
        window = platform::GetParent(window);
    if (!windowed)
        return nullptr;
    const Point client = platform::ScreenToClient(window, screen);
    TControl* control = windowed->ControlAtPos(client, options);
    return control ? control : windowed;
}

} // namespace varnel
