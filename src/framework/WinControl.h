#pragma once

#include "framework/Control.h"
#include "platform/Messages.h"
#include "platform/Paint.h"

#include <memory>
#include <vector>

namespace varnel {

class TDIB;

namespace platform {
struct WindowCreateInfo;
}

// What a search for the control under a point may find besides the visible, enabled, windowless
// controls.
struct TFindOptions {
    bool disabled = false;
    bool winControls = false; // windowed children, which get their own input
};

// A control with a window of the runtime, created on first request on the calling thread
// (which then owns it). It holds child controls in z order, paints the windowless ones on
// its own surface and hands them their mouse input, top-most first.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner = nullptr);
    ~TWinControl() override;

    // Children in z order, bottom-most first; windowed and windowless alike.
    const std::vector<TControl*>& Controls() const { return controls_; }
    int ControlCount() const { return static_cast<int>(controls_.size()); }

    platform::WindowHandle Handle();
    bool HandleAllocated() const { return handle_ != 0; }
    void HandleNeeded() { (void)Handle(); }
    void DestroyHandle();
    platform::WindowHandle InputWindow() const override { return handle_; }

    // The window to live in while there is no parent control: any window, also one of
    // another program (see platform::AttachForeignWindow).
    platform::WindowHandle ParentWindow() const { return parentWindow_; }
    void SetParentWindow(platform::WindowHandle window);

    bool Focused() const;
    bool CanFocus() const;
    virtual void SetFocus();

    // The top-most visible child under a point of the client area that takes mouse input.
    TControl* ControlAtPos(Point client, TFindOptions options = {}) const;

    // The control behind a window of this framework; nullptr for any other window.
    static TWinControl* FindControl(platform::WindowHandle window);

    void SetParent(TWinControl* parent) override;
    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool visible) override;
    void SetEnabled(bool enabled) override;
    void SetZOrder(bool topMost) override;
    void InvalidateRect(const Rect& rect) override;
    void ChangeScale(int m, int d) override;
    void WndProc(TMessage& message) override;

    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

protected:
    virtual void CreateHandle();
    // What kind of window CreateHandle asks for; a subclass may change it (a popup, say).
    virtual void CreateParams(platform::WindowCreateInfo& /*info*/) {}
    // Paints the control itself, then its windowless children in z order.
    virtual void PaintWindow(TDIB& target);
    void PaintControls(TDIB& target);
    // While PaintWindow runs: the part of the window being painted, in client coordinates.
    const Region& PaintRegion() const { return paintRegion_; }
    // A child was added, removed, moved, resized, shown, hidden or changed its z order.
    virtual void ChildLayoutChanged() {}
    // A handler that zeroes key consumes it.
    virtual void KeyDown(std::uint16_t& key, TShiftState shift);
    virtual void KeyUp(std::uint16_t& key, TShiftState shift);
    virtual void KeyPress(char16_t& key);
    virtual void DoEnter();
    virtual void DoExit();
    void ColorChanged() override;

private:
    static std::intptr_t WindowProcThunk(void* context, platform::WindowHandle window,
                                         std::uint32_t message, std::uintptr_t wParam,
                                         std::intptr_t lParam);
    void RouteMouse(TMessage& message);
    void RouteContextMenu(TMessage& message);
    void WMPaint(const platform::PaintRequest& request);

    std::vector<TControl*> controls_;
    platform::WindowHandle handle_ = 0;
    platform::WindowHandle parentWindow_ = 0;
    std::unique_ptr<TDIB> surface_;
    Region paintRegion_;

    friend class TControl;
};

// The control under a screen point, windowed or not, disabled ones included on request.
TControl* FindDragTarget(Point screen, TFindOptions options = {});

} // namespace varnel
