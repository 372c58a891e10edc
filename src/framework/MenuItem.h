#pragma once

#include "framework/Component.h"
#include "framework/Events.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace varnel {

class TPopupMenu;

// Raised for an item inserted twice, into itself, or at a position that does not exist.
class EMenuError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// One entry of a menu, and the list of its sub-items. A caption of "-" is a separator line;
// "&" marks the next character as the accelerator ("&&" is a literal "&").
class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner = nullptr);
    ~TMenuItem() override;

    const std::u16string& Caption() const { return caption_; }
    void SetCaption(std::u16string caption) { caption_ = std::move(caption); }
    // A subclass may show a "-" caption as text instead.
    virtual bool IsLine() const { return caption_ == u"-"; }
    // The accelerator in upper case; 0 when the caption has none.
    char16_t Accelerator() const;
    // The caption as shown: accelerator marks removed, "&&" as "&".
    static std::u16string StripHotkey(std::u16string_view caption);

    bool Checked() const { return checked_; }
    // Checking a radio item unchecks the other radio items of its group under the same parent.
    void SetChecked(bool checked);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    bool Default() const { return default_; }
    void SetDefault(bool on) { default_ = on; }
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool on) { radioItem_ = on; }
    std::uint8_t GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(std::uint8_t group) { groupIndex_ = group; }

    // Raises OnClick when enabled.
    virtual void Click();
    TNotifyEvent OnClick;

    // Sub-items.
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem& Items(int index) const;
    int IndexOf(const TMenuItem& item) const;
    TMenuItem* Parent() const { return parent_; }
    void Add(TMenuItem& item) { Insert(Count(), item); }
    void Insert(int index, TMenuItem& item);
    // Takes the item out of the list; an item that this one owns is freed as well.
    void Delete(int index);
    void Remove(TMenuItem& item);
    // The visible, enabled sub-item whose accelerator is key (either case); nullptr if none.
    TMenuItem* FindByAccelerator(char16_t key) const;
    // The popup menu this item belongs to, through its parents; nullptr when none.
    TPopupMenu* ParentMenu() const;

    void SetParentComponent(TComponent* parent) override;

private:
    friend class TPopupMenu;

    std::u16string caption_;
    bool checked_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    bool default_ = false;
    bool radioItem_ = false;
    std::uint8_t groupIndex_ = 0;
    TMenuItem* parent_ = nullptr;
    std::vector<TMenuItem*> items_;
    TPopupMenu* menu_ = nullptr; // set on a menu's root item
};

} // namespace varnel
