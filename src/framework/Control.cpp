#include "framework/Control.h"

#include "framework/Application.h"
#include "framework/PopupMenu.h"
#include "framework/ShiftState.h"
#include "framework/WinControl.h"
#include "platform/Cursor.h"
#include "platform/Gesture.h"
#include "platform/Input.h"
#include "platform/Messages.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>

namespace varnel {

namespace {

// Process-wide by design: one mouse, one context menu at a time.
TControl* captureControl = nullptr;
TControl* contextMenuOwner = nullptr;

TMouseButton ButtonOf(std::uint32_t message, std::uintptr_t wParam) {
    switch (message) {
    case platform::WM_RBUTTONDOWN:
    case platform::WM_RBUTTONUP:
    case platform::WM_RBUTTONDBLCLK:
        return TMouseButton::mbRight;
    case platform::WM_MBUTTONDOWN:
    case platform::WM_MBUTTONUP:
    case platform::WM_MBUTTONDBLCLK:
        return TMouseButton::mbMiddle;
    case platform::WM_XBUTTONDOWN:
    case platform::WM_XBUTTONUP:
    case platform::WM_XBUTTONDBLCLK:
        return (wParam >> 16) == platform::XBUTTON2 ? TMouseButton::mbX2 : TMouseButton::mbX1;
    default:
        return TMouseButton::mbLeft;
    }
}

// m * v / d, halves away from zero.
int Scale(int v, int m, int d) {
    // 5 * 3 / 2 is 7.5 and gives 8, and -5 gives -8. Going through double keeps the product from
    // overflowing int.
    return static_cast<int>(std::lround(static_cast<double>(v) * m / d));
}

} // namespace

TControl::TControl(TComponent* owner)
    : TComponent(owner), canvas_(std::make_unique<TControlCanvas>(*this)) {}

TControl::~TControl() {
    // Marked first so that InvalidateRect returns early from here on. The process-wide pointers
    // and the parent's list are cleared next, since each would otherwise keep pointing at a freed
    // control.
    BeginDestroying();
    if (captureControl == this)
        SetCaptureControl(nullptr);
    if (contextMenuOwner == this)
        contextMenuOwner = nullptr;
    SetPopupMenu(nullptr);
    if (parent_) {
        auto& siblings = parent_->controls_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        parent_->ChildLayoutChanged();
        parent_ = nullptr;
    }
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_)
        return;
    // Walks up from the new parent and throws if it meets this control, because a cycle would make
    // the walks along parent_ endless. Nothing has been changed yet at that point.
    for (const TControl* p = parent; p; p = p->parent_) {
        if (p == this)
            throw EComponentError("A control cannot be its own parent: " + Name());
    }
    if (parent_) {
        // Has to come before the unlinking, because a repaint request needs parent_ to reach the
        // area being left.
        if (Visible())
            Invalidate();
        auto& siblings = parent_->controls_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        parent_->ChildLayoutChanged();
        parent_ = nullptr;
    }
    if (parent) {
        // Linked only once it is in the list, so that a failed insertion leaves no dangling
        // parent behind.
        parent->controls_.push_back(this);
        parent_ = parent;
        parent_->ChildLayoutChanged();
        if (!Loading())
            ParentColorChanged();
        if (Visible())
            Invalidate();
    }
}

void TControl::SetParentComponent(TComponent* parent) {
    if (auto* windowed = dynamic_cast<TWinControl*>(parent))
        SetParent(windowed);
}

platform::WindowHandle TControl::InputWindow() const {
    return parent_ ? parent_->InputWindow() : 0;
}

void TControl::SetBounds(int left, int top, int width, int height) {
    const Rect next{left, top, left + width, top + height};
    if (next == bounds_)
        return;
    const bool resized = next.Width() != bounds_.Width() || next.Height() != bounds_.Height();
    // Requested once with the old bounds and once with the new, so both the area left and the area
    // taken are redrawn. A pure move skips Resize, and so does loading.
    if (Visible())
        Invalidate();
    bounds_ = next;
    LayoutChanged();
    if (Visible())
        Invalidate();
    if (resized && !Loading())
        Resize();
}

Point TControl::ClientToScreen(Point p) const {
    // A window knows where it is, also inside a window of another program.
    if (const auto* windowed = dynamic_cast<const TWinControl*>(this);
        windowed && windowed->handle_)
        return platform::ClientToScreen(windowed->handle_, p);
    if (!parent_)
        return p;
    return parent_->ClientToScreen({p.x + Left(), p.y + Top()});
}

Point TControl::ScreenToClient(Point p) const {
    // The mapping is a plain offset, so the position of the client origin suffices: with the
    // origin at (100, 50), screen point (130, 70) becomes (30, 20).
    const Point origin = ClientToScreen({0, 0});
    return {p.x - origin.x, p.y - origin.y};
}

Point TControl::ClientToAncestor(Point p, const TWinControl& ancestor) const {
    // If ancestor is not on the parent chain, the loop runs to the root and adds the root's own
    // position too.
    for (const TControl* c = this; c && c != &ancestor; c = c->parent_)
        p = {p.x + c->Left(), p.y + c->Top()};
    return p;
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_)
        return;
    if (visible_)
        Invalidate();
    visible_ = visible;
    LayoutChanged();
    // A hidden control gives up the capture, or it would go on receiving mouse input that the user
    // means for something visible.
    if (!visible_ && captureControl == this)
        SetCaptureControl(nullptr);
    if (visible_)
        Invalidate();
}

bool TControl::Showing() const {
    return visible_ && (!parent_ || parent_->Showing());
}

void TControl::SetEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (!enabled_ && captureControl == this)
        SetCaptureControl(nullptr);
    EnabledChanged();
}

void TControl::SetColor(TColor color) {
    // Cleared even when the colour stays the same: an explicit colour ends the link to the
    // parent's.
    parentColor_ = false;
    if (color == color_)
        return;
    color_ = color;
    ColorChanged();
}

void TControl::SetParentColor(bool on) {
    parentColor_ = on;
    if (on && !Loading())
        ParentColorChanged();
}

void TControl::ParentColorChanged() {
    // Does nothing for a control with its own colour, so callers need not test first. Writing
    // color_ directly below keeps parentColor_ on, which SetColor would clear.
    if (!parentColor_ || !parent_ || parent_->Color() == color_)
        return;
    color_ = parent_->Color();
    ColorChanged();
}

bool TControl::ShowHint() const {
    return parentShowHint_ && parent_ ? parent_->ShowHint() : showHint_;
}

void TControl::SetShowHint(bool on) {
    showHint_ = on;
    parentShowHint_ = false;
}

void TControl::SetCursor(int shape) {
    if (shape == cursor_)
        return;
    cursor_ = shape;
    UpdateCursor();
}

void TControl::UpdateCursor() const {
    // A control that neither holds the capture nor lies under the mouse leaves the window's cursor
    // alone; its new shape is just stored.
    if (captureControl != this && TApplication::Instance().MouseControl() != this)
        return;
    const platform::WindowHandle window = InputWindow();
    if (!window)
        return;
    int shape = cursor_;
    // A default shape defers to the nearest ancestor with another one; if none has, the default
    // itself is set.
    for (const TControl* c = this; shape == platform::cursor::Default && c->parent_;) {
        c = c->parent_;
        shape = c->cursor_;
    }
    platform::SetWindowCursor(window, shape);
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
    if (menu == popupMenu_)
        return;
    // The notification first: it may run out of memory, and the menu must never be held
    // without one.
    if (menu)
        menu->FreeNotification(*this);
    if (popupMenu_)
        popupMenu_->RemoveFreeNotification(*this);
    popupMenu_ = menu;
}

void TControl::Notification(TComponent& component, Operation operation) {
    TComponent::Notification(component, operation);
    // Without this, popupMenu_ would dangle once the menu is freed.
    if (operation == Operation::Remove && &component == popupMenu_)
        popupMenu_ = nullptr;
}

void TControl::Loaded() {
    TComponent::Loaded();
    ParentColorChanged();
}

void TControl::SetPaintAlpha(int alpha) {
    alpha = std::clamp(alpha, 0, kOpaqueAlpha);
    if (alpha == paintAlpha_)
        return;
    paintAlpha_ = alpha;
    Invalidate();
}

void TControl::SetZOrder(bool topMost) {
    if (!parent_)
        return;
    // The position in this list is the stacking order, the last entry being topmost.
    auto& siblings = parent_->controls_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    if (topMost)
        siblings.push_back(this);
    else
        siblings.insert(siblings.begin(), this);
    parent_->ChildLayoutChanged();
    Invalidate();
}

void TControl::LayoutChanged() {
    if (parent_)
        parent_->ChildLayoutChanged();
}

// The canvas draws into target for the length of Paint and is detached again, so it keeps no
// pointer to a bitmap that the caller may free.
void TControl::PaintInto(TDIB& target) {
    canvas_->SetTarget(&target);
    Paint();
    canvas_->SetTarget(nullptr);
}

void TControl::Invalidate() {
    InvalidateRect(GetRect_Outside());
}

void TControl::InvalidateRect(const Rect& rect) {
    if (!parent_ || Destroying())
        return;
    // Clipped in own coordinates, then moved into the parent's. For a 100 by 50 control at (20,
    // 30), the rectangle 90, 40, 120, 60 is cut to 90, 40, 100, 50 and passed on as 110, 70, 120,
    // 80.
    const Rect inParent = Intersect(rect, GetRect_Outside()).Offset(Left(), Top());
    if (!inParent.Empty())
        parent_->InvalidateRect(inParent);
}

Rect TControl::GetRect_Opacity() const {
    // An alpha below full lets what lies behind show through, so such a control reports an empty
    // rectangle even if it is otherwise opaque.
    return Opaque() && paintAlpha_ >= kOpaqueAlpha ? ClientRect() : Rect{};
}

Rect TControl::GetRect_Outside() const {
    return ClientRect();
}

Region TControl::GetRgn_BaseClip() const {
    return Region(GetRect_Outside());
}

void TControl::ChangeScale(int m, int d) {
    if (m == d || d == 0)
        return;
    // Left 10 scaled by 120 / 96 is 12.5 and becomes 13. Position and size are rounded separately,
    // so the right edge may differ by a pixel from its own scaled value.
    const int left = Scale(Left(), m, d);
    const int top = Scale(Top(), m, d);
    SetBounds(left, top, Scale(Width(), m, d), Scale(Height(), m, d));
}

void TControl::DoTouch(Point position, TShiftState shift) {
    if (OnTouch)
        OnTouch(*this, position, shift);
}

void TControl::SetMouseCapture(bool on) {
    if (on)
        SetCaptureControl(this);
    else if (captureControl == this)
        SetCaptureControl(nullptr);
}

TControl* TControl::CaptureControl() {
    return captureControl;
}

void TControl::SetCaptureControl(TControl* control) {
    if (control == captureControl)
        return;
    // A control with no input window cannot take the capture; the result is then the same as
    // passing null, and a previous holder loses it.
    const platform::WindowHandle window = control ? control->InputWindow() : 0;
    // Recorded first: the window losing the capture hears of it before SetCapture returns.
    captureControl = window ? control : nullptr;
    if (captureControl)
        platform::SetCapture(window);
    else if (platform::GetCapture())
        platform::ReleaseCapture();
}

TControl* TControl::ContextMenuOwner() {
    return contextMenuOwner;
}

// What a press of any button, single or double, starts: the context-menu owner for the right
// button; the capture and the click in progress for the left one.
void TControl::BeginPress(TMouseButton button) {
    if (button == TMouseButton::mbRight)
        contextMenuOwner = this;
    if (button == TMouseButton::mbLeft) {
        if (controlStyle_ & cs::CaptureMouse)
            SetMouseCapture(true);
        // Set by the second press of a double click as well, so its release can raise Click again.
        clicking_ = (controlStyle_ & cs::ClickEvents) != 0;
    }
}

void TControl::WndProc(TMessage& message) {
    using namespace platform;
    switch (message.msg) {
    case WM_CONTEXTMENU:
        WMContextMenu(message);
        return;
    case CM_MOUSEENTER:
        MouseEnter();
        return;
    case CM_MOUSELEAVE:
        MouseLeave();
        return;
    // The position arrives in screen coordinates, unlike that of button and move messages, hence
    // the conversion. Result 1 reports the gesture as handled.
    case WM_GESTURE:
        message.result = DoGesture(GestureFromWParam(message.wParam),
                                   ScreenToClient(PointFromParam(message.lParam)))
                             ? 1
                             : 0;
        return;
    default:
        if (message.msg >= WM_MOUSEFIRST && message.msg <= WM_MOUSELAST)
            WMMouse(message);
        return;
    }
}

void TControl::WMMouse(TMessage& message) {
    using namespace platform;
    const TShiftState shift = ShiftFromKeys(MouseKeys(message.wParam));
    const Point p = PointFromParam(message.lParam);
    const TMouseButton button = ButtonOf(message.msg, message.wParam);
    switch (message.msg) {
    case WM_MOUSEMOVE:
        MouseMove(shift, p.x, p.y);
        return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
        BeginPress(button);
        MouseDown(button, shift, p.x, p.y);
        return;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDBLCLK:
        BeginPress(button);
        // DblClick runs before MouseDown, which still follows, with ss::Double added.
        if (button == TMouseButton::mbLeft && (controlStyle_ & cs::DoubleClicks))
            DblClick();
        MouseDown(button, shift | ss::Double, p.x, p.y);
        return;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_XBUTTONUP:
        if (button == TMouseButton::mbLeft) {
            // The capture ends and clicking_ is cleared before Click runs, so a handler starts
            // with the press finished. A release outside the client area, which the capture can
            // deliver, is no click. MouseUp comes last, whether there was a click or not.
            if (controlStyle_ & cs::CaptureMouse)
                SetMouseCapture(false);
            const bool click = clicking_ && ClientRect().Contains(p);
            clicking_ = false;
            if (click)
                Click();
        }
        MouseUp(button, shift, p.x, p.y);
        return;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
        TShiftState wheelShift = shift;
        if (message.msg == WM_MOUSEHWHEEL)
            wheelShift |= ss::Horizontal;
        message.result =
            DoMouseWheel(wheelShift, MouseWheelDelta(message.wParam), ScreenToClient(p)) ? 1 : 0;
        return;
    }
    default:
        return;
    }
}

void TControl::WMContextMenu(TMessage& message) {
    // Honoured only by the control that took the right-button press; another one swallows
    // the message so that no menu opens for a control that was not clicked.
    message.result = 1;
    if (contextMenuOwner != this)
        return;
    const Point screen = platform::PointFromParam(message.lParam);
    bool handled = false;
    DoContextPopup(ScreenToClient(screen), handled);
    if (handled)
        return;
    // Reached when no handler has taken the request. The menu is told which control it serves
    // before it opens, and it opens at the screen position, not the client one.
    if (popupMenu_ && popupMenu_->AutoPopup()) {
        popupMenu_->SetPopupComponent(this);
        popupMenu_->Popup(screen.x, screen.y);
    }
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown)
        OnMouseDown(*this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
    if (OnMouseMove)
        OnMouseMove(*this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp)
        OnMouseUp(*this, button, shift, x, y);
}

bool TControl::DoMouseWheel(TShiftState shift, int delta, Point mousePos) {
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(*this, shift, delta, mousePos, handled);
    return handled;
}

// The base control takes no gesture; an override returns true to have WndProc report result 1.
bool TControl::DoGesture(const platform::GestureInfo&, Point) {
    return false;
}

void TControl::Click() {
    if (OnClick)
        OnClick(*this);
}

void TControl::DblClick() {
    if (OnDblClick)
        OnDblClick(*this);
}

void TControl::MouseEnter() {
    if (OnMouseEnter)
        OnMouseEnter(*this);
}

void TControl::MouseLeave() {
    if (OnMouseLeave)
        OnMouseLeave(*this);
}

void TControl::DoContextPopup(Point mousePos, bool& handled) {
    if (OnContextPopup)
        OnContextPopup(*this, mousePos, handled);
}

// SetBounds calls this after the new bounds are in place, so a handler reads the new size.
void TControl::Resize() {
    if (OnResize)
        OnResize(*this);
}

} // namespace varnel
