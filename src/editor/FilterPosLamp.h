#pragma once

#include "graphics/Rect.h"
#include "support/DisplayMetrics.h"

#include <cstdint>

namespace varnel {

// Where one cell of the filter-position selector draws its lamp and its caption, and how lit
// the lamp is.
struct TFilterPosLamp {
    double centreX = 0;
    double centreY = 0;
    double diameter = 0;
    // 0 dark .. 256 fully lit.
    std::int32_t amount = 0;
    Rect caption;

    // cell: the cell's rectangle in the selector's client coordinates; cellValue: its level
    // (non-zero for the selected cell); fade: how far the selected lamp has faded in.
    static TFilterPosLamp For(const Rect& cell, float cellValue, float fade,
                              const support::TDispMetrics& metrics);
};

} // namespace varnel
