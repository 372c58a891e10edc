/*
 * Implements a menu tree in which each item lists its sub-items and points back to its parent.
 * Insert, Delete and Remove change both sides together, so an item has at most one parent. Being
 * listed is separate from being owned: the list holds plain pointers, and only Delete frees an
 * item, when this one is its owner.
 */
#include "framework/MenuItem.h"

#include "framework/PopupMenu.h"

#include <algorithm>

namespace varnel {

namespace {

// Changes only a to z; other letters are compared as they are.
char16_t Upper(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

} // namespace

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

// Unlinks both ways, so neither the parent's list nor the sub-items keep a pointer to this item.
TMenuItem::~TMenuItem() {
    if (parent_)
        parent_->Remove(*this);
    for (TMenuItem* item : items_)
        item->parent_ = nullptr;
}

char16_t TMenuItem::Accelerator() const {
    // Stops one short of the end, so a lone "&" in last place marks nothing. In "A&&B&c" the pair
    // is skipped and the result is C.
    for (std::size_t i = 0; i + 1 < caption_.size(); ++i) {
        if (caption_[i] != u'&')
            continue;
        if (caption_[i + 1] != u'&')
            return Upper(caption_[i + 1]);
        ++i; // "&&" is a literal ampersand
    }
    return 0;
}

std::u16string TMenuItem::StripHotkey(std::u16string_view caption) {
    std::u16string shown;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // Drops the "&" and copies the next character unexamined, so "&&" yields one "&". A
        // trailing "&" is kept.
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        shown += caption[i];
    }
    return shown;
}

void TMenuItem::SetChecked(bool checked) {
    checked_ = checked;
    if (!checked || !radioItem_ || !parent_)
        return;
    // Writes checked_ directly, since only the item being checked has to update the group.
    for (TMenuItem* sibling : parent_->items_) {
        if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_)
            sibling->checked_ = false;
    }
}

void TMenuItem::Click() {
    if (enabled_ && OnClick)
        OnClick(*this);
}

TMenuItem& TMenuItem::Items(int index) const {
    if (index < 0 || index >= Count())
        throw EMenuError("Menu index out of range: " + std::to_string(index));
    return *items_[static_cast<std::size_t>(index)];
}

int TMenuItem::IndexOf(const TMenuItem& item) const {
    const auto it = std::find(items_.begin(), items_.end(), &item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TMenuItem::Insert(int index, TMenuItem& item) {
    if (item.parent_)
        throw EMenuError("Menu item inserted twice: " + item.Name());
    // Walks up from this item to the root; finding the new item on the way means the insertion
    // would close a loop, and ParentMenu would never end.
    for (const TMenuItem* p = this; p; p = p->parent_) {
        if (p == &item)
            throw EMenuError("Menu item inserted into itself: " + item.Name());
    }
    // An index equal to Count() is valid and appends.
    if (index < 0 || index > Count())
        throw EMenuError("Menu index out of range: " + std::to_string(index));
    items_.insert(items_.begin() + index, &item);
    item.parent_ = this;
}

void TMenuItem::Delete(int index) {
    TMenuItem& item = Items(index);
    items_.erase(items_.begin() + index);
    // Cleared before freeing, so the item's destructor does not look for it in this list again.
    item.parent_ = nullptr;
    if (item.Owner() == this)
        FreeComponent(item);
}

void TMenuItem::Remove(TMenuItem& item) {
    const auto it = std::find(items_.begin(), items_.end(), &item);
    if (it == items_.end())
        return;
    items_.erase(it);
    item.parent_ = nullptr;
}

TMenuItem* TMenuItem::FindByAccelerator(char16_t key) const {
    key = Upper(key);
    for (TMenuItem* item : items_) {
        if (item->visible_ && item->enabled_ && !item->IsLine() && item->Accelerator() == key)
            return item;
    }
    return nullptr;
}

TPopupMenu* TMenuItem::ParentMenu() const {
    const TMenuItem* root = this;
    while (root->parent_)
        root = root->parent_;
    // Only the topmost item is asked, because menu_ is set on a menu's root item.
    return root->menu_;
}

// A parent that is neither a menu item nor a popup menu leaves the item unlinked.
void TMenuItem::SetParentComponent(TComponent* parent) {
    if (auto* item = dynamic_cast<TMenuItem*>(parent))
        item->Add(*this);
    else if (auto* menu = dynamic_cast<TPopupMenu*>(parent))
        menu->Items().Add(*this);
}

} // namespace varnel
