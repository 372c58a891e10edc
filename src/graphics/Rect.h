#pragma once

#include "geometry/Rect.h"
#include "geometry/Region.h"

namespace varnel {

// Rectangle in fractional pixels, as the text operation takes it.
struct TRectD {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    constexpr double Width() const { return right - left; }
    constexpr double Height() const { return bottom - top; }
};

} // namespace varnel
