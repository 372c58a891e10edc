/*
 * Keeps a pointer to the component that opened the menu valid through free notifications, and
 * hands a typed accelerator to the item the root finds for it.
 */
#include "framework/PopupMenu.h"

namespace varnel {

TPopupMenu::TPopupMenu(TComponent* owner)
    : TComponent(owner), items_(&TComponent::Create<TMenuItem>(*this)) {
    items_->menu_ = this;
}

void TPopupMenu::SetPopupComponent(TComponent* component) {
    if (component == popupComponent_)
        return;
    // The old component's registration is withdrawn first, so its later destruction no longer
    // concerns this menu.
    if (popupComponent_)
        popupComponent_->RemoveFreeNotification(*this);
    popupComponent_ = component;
    if (popupComponent_)
        popupComponent_->FreeNotification(*this);
}

void TPopupMenu::Popup(int x, int y) {
    popupPoint_ = {x, y};
    if (OnPopup)
        OnPopup(*this);
}

bool TPopupMenu::DispatchAccelerator(char16_t key) {
    TMenuItem* item = items_->FindByAccelerator(key);
    if (!item)
        return false;
    item->Click();
    return true;
}

void TPopupMenu::Notification(TComponent& component, Operation operation) {
    // Other components' removals pass through here too, hence the pointer comparison.
    TComponent::Notification(component, operation);
    if (operation == Operation::Remove && &component == popupComponent_)
        popupComponent_ = nullptr;
}

} // namespace varnel
