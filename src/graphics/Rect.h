#pragma once

#include "platform/Region.h"
#include "platform/Types.h"

namespace varnel {

// The runtime's geometry is the one vocabulary of every layer above it.
using platform::Intersect;
using platform::Point;
using platform::Rect;
using platform::Region;
using platform::Size;
using platform::Union;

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
