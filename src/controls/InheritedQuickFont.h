#pragma once

#include "graphics/QuickFont.h"

#include <functional>
#include <memory>

namespace varnel {

// A toolkit control's QuickFont: made on first use, and while ParentFont is set a copy of the
// parent's. Changing the font itself (not by inheriting) clears ParentFont and reports it.
class TInheritedQuickFont {
public:
    explicit TInheritedQuickFont(std::function<void()> ownChange)
        : ownChange_(std::move(ownChange)) {}

    TQuickFont& Font();
    const TQuickFont* Existing() const { return font_.get(); }
    void Assign(const TQuickFont& font) { Font().Assign(font); }

    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool on) { parentFont_ = on; }
    // Copies the parent's font when ParentFont is set; ParentFont stays set. False when nothing
    // was copied.
    bool Inherit(const TQuickFont* parent);
    // The height of a font of its own becomes |height x m / d|, within 1..1000.
    void Scale(int m, int d);
    // Only a font of its own is stored in a form resource.
    bool Stored() const { return font_ && !parentFont_; }

private:
    std::unique_ptr<TQuickFont> font_;
    bool parentFont_ = true;
    bool inheriting_ = false;
    std::function<void()> ownChange_;
};

} // namespace varnel
