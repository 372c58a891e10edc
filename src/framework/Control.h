#pragma once

#include "framework/Color.h"
#include "framework/Component.h"
#include "framework/ControlCanvas.h"
#include "framework/ControlMessages.h"
#include "framework/Events.h"
#include "graphics/Rect.h"
#include "platform/Gesture.h"
#include "platform/Types.h"

#include <cstdint>
#include <memory>
#include <string>

namespace varnel {

class TDIB;
class TPopupMenu;
class TWinControl;

// A visible element with bounds inside a windowed parent. A control without a window of its
// own is painted by its parent's window and gets its mouse input from it.
class TControl : public TComponent {
public:
    static constexpr int kOpaqueAlpha = 256;

    explicit TControl(TComponent* owner = nullptr);
    ~TControl() override;

    // Tree. Setting a parent appends the control at the top of the parent's z order.
    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    void SetParentComponent(TComponent* parent) override;
    // The window this control's input and painting go through: its own for a windowed
    // control, else its parent's; 0 while none exists.
    virtual platform::WindowHandle InputWindow() const;

    // Bounds in the parent's client coordinates. The hook for every bounds change.
    virtual void SetBounds(int left, int top, int width, int height);
    int Left() const { return bounds_.left; }
    int Top() const { return bounds_.top; }
    int Width() const { return bounds_.Width(); }
    int Height() const { return bounds_.Height(); }
    const Rect& BoundsRect() const { return bounds_; }
    void SetBoundsRect(const Rect& r) { SetBounds(r.left, r.top, r.Width(), r.Height()); }
    Rect ClientRect() const { return {0, 0, Width(), Height()}; }
    // Client coordinates to screen and back, through the parent chain.
    Point ClientToScreen(Point p) const;
    Point ScreenToClient(Point p) const;
    // Client coordinates of this control to those of `ancestor` (a parent, or further up).
    Point ClientToAncestor(Point p, const TWinControl& ancestor) const;

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    // Visible, and so are all its parents.
    bool Showing() const;
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);

    TColor Color() const { return color_; }
    void SetColor(TColor color);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool on);

    const std::u16string& Hint() const { return hint_; }
    void SetHint(std::u16string hint) { hint_ = std::move(hint); }
    // With ParentShowHint the parent's setting counts.
    bool ShowHint() const;
    void SetShowHint(bool on);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool on) { parentShowHint_ = on; }

    // A shape of platform::cursor; shown at once when the control holds the capture or is the
    // one under the mouse.
    int Cursor() const { return cursor_; }
    void SetCursor(int shape);

    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* menu);

    // 0..256, 256 opaque.
    int PaintAlpha() const { return paintAlpha_; }
    virtual void SetPaintAlpha(int alpha);

    std::uint32_t ControlStyle() const { return controlStyle_; }
    void SetControlStyle(std::uint32_t style) { controlStyle_ = style; }
    bool Opaque() const { return (controlStyle_ & cs::Opaque) != 0; }

    TControlCanvas& Canvas() const { return *canvas_; }

    // Z order among the parent's children.
    void BringToFront() { SetZOrder(true); }
    void SendToBack() { SetZOrder(false); }
    virtual void SetZOrder(bool topMost);

    // Painting. Paint draws on Canvas().Target(), with the origin at the control's corner.
    virtual void Paint() {}
    // The paint request of a windowless control from the window that composes it: target has
    // its origin at the control's corner and its clip on what needs painting. The default
    // makes target the canvas's for the length of Paint.
    virtual void PaintInto(TDIB& target);
    virtual void Invalidate();
    // Part of the control, in client coordinates.
    virtual void InvalidateRect(const Rect& rect);
    // What the control covers completely: the client rectangle when opaque and fully shown.
    virtual Rect GetRect_Opacity() const;
    // What the control may paint on, in client coordinates.
    virtual Rect GetRect_Outside() const;
    virtual Region GetRgn_BaseClip() const;

    // Whether a point (client coordinates) inside the bounds takes mouse input.
    virtual bool HitTest(Point) const { return true; }

    // Messages for this control: mouse input (client coordinates) and the context menu.
    virtual void WndProc(TMessage& message);

    // Scales position, size and what depends on them by m / d.
    virtual void ChangeScale(int m, int d);

    virtual void DoTouch(Point position, TShiftState shift);

    bool MouseCapture() const { return CaptureControl() == this; }
    void SetMouseCapture(bool on);

    // The control that holds the mouse (one per process); nullptr when none does.
    static TControl* CaptureControl();
    static void SetCaptureControl(TControl* control);
    // The control that took the last right-button press; only it may open a context menu.
    static TControl* ContextMenuOwner();

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TMouseWheelEvent OnMouseWheel;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TContextPopupEvent OnContextPopup;
    TTouchEvent OnTouch;

protected:
    void Notification(TComponent& component, Operation operation) override;
    void Loaded() override;

    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    // True when the wheel was handled.
    virtual bool DoMouseWheel(TShiftState shift, int delta, Point mousePos);
    // A touch gesture centred at mousePos (client coordinates); true when it was handled.
    virtual bool DoGesture(const platform::GestureInfo& gesture, Point mousePos);
    virtual void Click();
    virtual void DblClick();
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void DoContextPopup(Point mousePos, bool& handled);
    virtual void Resize();
    virtual void ColorChanged() { Invalidate(); }
    virtual void EnabledChanged() { Invalidate(); }
    // The parent's colour or hint setting changed.
    virtual void ParentColorChanged();

    void SetCanvas(std::unique_ptr<TControlCanvas> canvas) { canvas_ = std::move(canvas); }
    // Shows the cursor now when this control is the one the mouse is on or captured by.
    void UpdateCursor() const;

private:
    void BeginPress(TMouseButton button);
    friend class TWinControl;

    // Tells the parent that where or whether this control shows among its siblings changed.
    void LayoutChanged();
    void WMMouse(TMessage& message);
    void WMContextMenu(TMessage& message);

    TWinControl* parent_ = nullptr;
    Rect bounds_;
    bool visible_ = true;
    bool enabled_ = true;
    TColor color_ = clBtnFace;
    bool parentColor_ = false;
    std::u16string hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    int cursor_ = 0;
    TPopupMenu* popupMenu_ = nullptr;
    int paintAlpha_ = kOpaqueAlpha;
    std::uint32_t controlStyle_ = cs::CaptureMouse | cs::ClickEvents | cs::DoubleClicks;
    std::unique_ptr<TControlCanvas> canvas_;
    bool clicking_ = false;
};

} // namespace varnel
