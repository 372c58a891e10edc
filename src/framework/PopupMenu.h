#pragma once

#include "framework/Component.h"
#include "framework/Events.h"
#include "framework/MenuItem.h"

namespace varnel {

// A menu that opens over a control. This model keeps the items and the control that opened
// the menu; a menu window subclass shows the items from Popup.
class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* owner = nullptr);

    // The root item; its sub-items are the menu's entries.
    TMenuItem& Items() const { return *items_; }

    // The control that opened the menu last; cleared when that control is freed.
    TComponent* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TComponent* component);

    bool AutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool on) { autoPopup_ = on; }

    // Where the menu was last asked to open, in screen coordinates.
    Point PopupPoint() const { return popupPoint_; }

    // Records the point and raises OnPopup, so that the items can be brought up to date
    // before they are shown.
    virtual void Popup(int x, int y);

    // Clicks the visible, enabled entry with this accelerator; false when there is none.
    bool DispatchAccelerator(char16_t key);

    TNotifyEvent OnPopup;

protected:
    void Notification(TComponent& component, Operation operation) override;

private:
    TMenuItem* items_ = nullptr; // owned as a component
    TComponent* popupComponent_ = nullptr;
    bool autoPopup_ = true;
    Point popupPoint_;
};

} // namespace varnel
