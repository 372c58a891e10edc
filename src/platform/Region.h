#pragma once

#include "platform/Export.h"
#include "platform/Types.h"

#include <vector>

namespace varnel::platform {

// A set of pixels kept as a list of rectangles that do not overlap.
class VARNEL_PLATFORM_API Region {
public:
    Region() = default;
    explicit Region(const Rect& r) { Add(r); }

    void Add(const Rect& r);
    void Subtract(const Rect& r);
    void Intersect(const Rect& r);
    void Clear() { rects_.clear(); }
    bool Empty() const { return rects_.empty(); }
    bool Contains(Point p) const;
    Rect Bounds() const;
    long long Area() const;
    const std::vector<Rect>& Rects() const { return rects_; }

private:
    std::vector<Rect> rects_;
};

} // namespace varnel::platform
