#pragma once

#include "framework/Component.h"
#include "framework/Events.h"
#include "framework/MenuItem.h"

namespace varnel {

// Whether a menu gives its items accelerators, or drops redundant separator lines, by itself.
enum class TMenuAutoFlag { maAutomatic, maManual, maParent };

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

    // FIXME: no menu assigns accelerators or drops lines by itself yet, whatever these say;
    // every menu behaves as maManual, which is what the editor's menu asks for.
    TMenuAutoFlag AutoHotkeys() const { return autoHotkeys_; }
    void SetAutoHotkeys(TMenuAutoFlag flag) { autoHotkeys_ = flag; }
    TMenuAutoFlag AutoLineReduction() const { return autoLineReduction_; }
    void SetAutoLineReduction(TMenuAutoFlag flag) { autoLineReduction_ = flag; }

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
    TMenuAutoFlag autoHotkeys_ = TMenuAutoFlag::maAutomatic;
    TMenuAutoFlag autoLineReduction_ = TMenuAutoFlag::maAutomatic;
    Point popupPoint_;
};

} // namespace varnel
