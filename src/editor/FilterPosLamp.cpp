/*
 * Computes where a filter position cell draws its lamp and caption, and how strongly the lamp is
 * lit. Lengths are scaled by the display metrics first, so the result is in the cell's own
 * coordinates.
 */
#include "editor/FilterPosLamp.h"

#include <cmath>

namespace varnel {

TFilterPosLamp TFilterPosLamp::For(const Rect& cell, float cellValue, float fade,
                                   const support::TDispMetrics& metrics) {
    const int inset = metrics.Scaled(4);
    const int lamp = metrics.Scaled(12);
    const double left = double(cell.left) + inset;
    const double top = double(cell.top) + inset;
    const double right = double(cell.right) - inset;
    const double bottom = double(cell.bottom) - inset;

    TFilterPosLamp result;
    result.centreX = left + lamp * 0.5;
    result.centreY = (top + bottom) * 0.5;
    result.diameter = lamp;
    // Only the selected cell follows the fade; the other lamp is always dark.
    result.amount = cellValue != 0.0f ? static_cast<std::int32_t>(std::nearbyint(fade)) : 0;
    // The caption starts one gap after the lamp. If Scaled returned its argument, a cell from (0,
    // 0) to (100, 20) would get a lamp of 12 centred at (10, 10) and a caption from (20, 6) to
    // (96, 16).
    result.caption = {static_cast<int>(left) + lamp + metrics.Scaled(4),
                      static_cast<int>(top) + metrics.Scaled(2), static_cast<int>(right),
                      static_cast<int>(bottom)};
    return result;
}

} // namespace varnel
