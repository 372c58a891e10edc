/*
 * Lets callers treat plain and quick menu items alike: the free functions find the type by
 * dynamic_cast, and a plain item yields no flags and an empty shortcut.
 */
#include "editor/QuickMenuItem.h"

namespace varnel {

TQuickMenuItem::TQuickMenuItem(TComponent* owner) : TMenuItem(owner) {}

bool TQuickMenuItem::IsLine() const {
    return !HasFlag(TQuickMenuItemFlag::qmfNormalCaption) && TMenuItem::IsLine();
}

TQuickMenuItemFlags ItemFlags(const TMenuItem& item) {
    const auto* quick = dynamic_cast<const TQuickMenuItem*>(&item);
    return quick ? quick->Flags() : 0;
}

bool ItemHasFlag(const TMenuItem& item, TQuickMenuItemFlag flag) {
    return (ItemFlags(item) & FlagBit(flag)) != 0;
}

// The view points into the item's own string, so it must not outlive the item or a change of its
// shortcut text.
std::u16string_view ItemShortCut(const TMenuItem& item) {
    const auto* quick = dynamic_cast<const TQuickMenuItem*>(&item);
    return quick ? std::u16string_view(quick->ShortCutText()) : std::u16string_view();
}

} // namespace varnel
