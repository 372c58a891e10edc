/*
 * Refreshes the caption through OnGetText when the down state changes.
 */
#include "controls/QuickBtn.h"

namespace varnel {

TQuickBtn::TQuickBtn(TComponent* owner) : TCustomQuickBtn(owner) {}

void TQuickBtn::SetDown(bool down) {
    if (down == Down())
        return;
    TCustomQuickBtn::SetDown(down);
    if (OnGetText) {
        // The handler starts from the current caption, which stays if left untouched.
        std::u16string text = Caption();
        OnGetText(*this, Value(), text);
        SetCaption(std::move(text));
    }
}

void TQuickBtn::PaintExtras() {
    if (OnPaint)
        OnPaint(*this);
}

} // namespace varnel
