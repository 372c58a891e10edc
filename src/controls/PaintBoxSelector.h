#pragma once

#include "controls/NoPaintSelector.h"
#include "graphics/Rect.h"

#include <cstdint>
#include <functional>

namespace varnel {

// A selector whose owner paints it: OnPaint for the background, then OnPaintCell for each cell,
// the selected one last.
class TPaintBoxSelector : public TNoPaintSelector {
public:
    // cellValue is the cell's level, 0..1; r its rectangle in client coordinates.
    using TPaintCellEvent =
        std::function<void(TComponent& sender, std::int32_t cellNum, float cellValue, Rect& r)>;

    explicit TPaintBoxSelector(TComponent* owner = nullptr);

    void Paint() override;

    TPaintCellEvent OnPaintCell;
};

} // namespace varnel
