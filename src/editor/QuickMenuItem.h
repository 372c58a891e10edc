#pragma once

#include "framework/MenuItem.h"

#include <cstdint>
#include <string>

namespace varnel {

// How a menu item of the toolkit's menus shows and behaves, one bit each in this order.
enum class TQuickMenuItemFlag : std::uint32_t {
    qmfNormalCaption, // a caption of "-" is text, not a separator
    qmfStartEllipsis,
    qmfEndEllipsis,
    qmfClickIfInvisible,
    qmfNoAnim,
    qmfHideIfChild,
    qmfDraggable,
    qmfNoClick, // never chosen
    qmfNoClose, // a mouse click chooses it and the menu stays open
};

using TQuickMenuItemFlags = std::uint32_t;

constexpr TQuickMenuItemFlags FlagBit(TQuickMenuItemFlag flag) {
    return 1u << static_cast<std::uint32_t>(flag);
}

// A menu item with the display flags of the toolkit's menus and a shortcut text shown at its
// right ("Ctrl+R").
class TQuickMenuItem : public TMenuItem {
public:
    explicit TQuickMenuItem(TComponent* owner = nullptr);

    TQuickMenuItemFlags Flags() const { return flags_; }
    void SetFlags(TQuickMenuItemFlags flags) { flags_ = flags; }
    bool HasFlag(TQuickMenuItemFlag flag) const { return (flags_ & FlagBit(flag)) != 0; }

    const std::u16string& ShortCutText() const { return shortCut_; }
    void SetShortCutText(std::u16string text) { shortCut_ = std::move(text); }

    bool IsLine() const override;

private:
    TQuickMenuItemFlags flags_ = 0;
    std::u16string shortCut_;
};

// The flags of any item: those of a TQuickMenuItem, none for a plain one.
TQuickMenuItemFlags ItemFlags(const TMenuItem& item);
bool ItemHasFlag(const TMenuItem& item, TQuickMenuItemFlag flag);
std::u16string_view ItemShortCut(const TMenuItem& item);

} // namespace varnel
