/*
 * Keeps one lazily made font and tells inherited changes from its own by a flag: OnChange ignores
 * changes made while inheriting_ is set, and otherwise clears parentFont_ and calls ownChange_.
 */
#include "controls/InheritedQuickFont.h"

#include <algorithm>
#include <cmath>

namespace varnel {

TQuickFont& TInheritedQuickFont::Font() {
    if (!font_) {
        font_ = std::make_unique<TQuickFont>();
        font_->OnChange = [this](TQuickFont&) {
            if (inheriting_)
                return;
            parentFont_ = false;
            if (ownChange_)
                ownChange_();
        };
    }
    return *font_;
}

bool TInheritedQuickFont::Inherit(const TQuickFont* parent) {
    if (!parentFont_ || !parent)
        return false;
    inheriting_ = true;
    Font().Assign(*parent);
    inheriting_ = false;
    return true;
}

void TInheritedQuickFont::Scale(int m, int d) {
    if (!font_ || parentFont_ || d == 0)
        return;
    // The sign is dropped: a height of -12 scaled by 3/2 becomes 18.
    const float height = std::clamp(std::fabs(font_->Height() * m / d), 1.0f, 1000.0f);
    inheriting_ = true; // a rescale is no choice of a font of its own
    font_->SetHeight(height);
    inheriting_ = false;
}

} // namespace varnel
