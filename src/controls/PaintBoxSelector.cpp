/*
 * Lets handlers paint the background and the cells, and does nothing while the canvas has no
 * target.
 */
#include "controls/PaintBoxSelector.h"

namespace varnel {

TPaintBoxSelector::TPaintBoxSelector(TComponent* owner) : TNoPaintSelector(owner) {
    SetNoFlicker(true);
}

void TPaintBoxSelector::Paint() {
    if (!Canvas().Target())
        return;
    if (OnPaint)
        OnPaint(*this);
    if (!OnPaintCell)
        return;
    const auto paintCell = [this](std::int32_t index) {
        // A copy, since the handler may alter the rectangle it gets.
        Rect r = CellRect(index);
        OnPaintCell(*this, index, CellLevel(index), r);
    };
    // The selected cell waits so that it may overlap its neighbours.
    for (std::int32_t v = Min(); v <= Max(); ++v) {
        if (v != Value())
            paintCell(v);
    }
    if (Value() >= Min() && Value() <= Max())
        paintCell(Value());
}

} // namespace varnel
