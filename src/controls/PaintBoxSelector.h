#pragma once

#include "controls/NoPaintSelector.h"
#include "graphics/QuickFont.h"
#include "graphics/Rect.h"

#include <cstdint>
#include <functional>

namespace varnel {

// A selector whose owner paints it: OnPaint for the background, then OnPaintCell for each cell.
// FIXME: paints nothing and calls neither event yet (the paint-box selector issue).
class TPaintBoxSelector : public TNoPaintSelector {
public:
    // cellValue is the cell's level, 0..1; r its rectangle in client coordinates.
    using TPaintCellEvent =
        std::function<void(TComponent& sender, std::int32_t cellNum, float cellValue, Rect& r)>;

    explicit TPaintBoxSelector(TComponent* owner = nullptr);

    // FIXME: NoFlicker and Transparent become the quick flags of the control base once it
    // lands.
    bool NoFlicker() const { return noFlicker_; }
    void SetNoFlicker(bool on) { noFlicker_ = on; }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on) { transparent_ = on; }

    // FIXME: moves to the font that the control base owns, once it lands.
    TQuickFont& QuickFont() { return quickFont_; }
    const TQuickFont& QuickFont() const { return quickFont_; }

    TPaintCellEvent OnPaintCell;

private:
    bool noFlicker_ = true;
    bool transparent_ = false;
    TQuickFont quickFont_;
};

} // namespace varnel
