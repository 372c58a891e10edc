#pragma once

#include "geometry/Rect.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace varnel {

// A set of pixels kept as a list of rectangles that do not overlap.
class Region {
public:
    Region() = default;
    explicit Region(const Rect& r) { Add(r); }

    void Add(const Rect& r) {
        if (r.Empty())
            return;
        // Keep the rectangles disjoint: add only the parts of r not yet covered.
        std::vector<Rect> pieces{r};
        for (const Rect& have : rects_) {
            std::vector<Rect> next;
            for (const Rect& p : pieces)
                AppendDifference(p, have, next);
            pieces = std::move(next);
            if (pieces.empty())
                return;
        }
        rects_.insert(rects_.end(), pieces.begin(), pieces.end());
    }

    void Subtract(const Rect& r) {
        std::vector<Rect> next;
        for (const Rect& p : rects_)
            AppendDifference(p, r, next);
        rects_ = std::move(next);
    }

    void Intersect(const Rect& r) {
        std::vector<Rect> next;
        for (const Rect& p : rects_) {
            const Rect i = varnel::Intersect(p, r);
            if (!i.Empty())
                next.push_back(i);
        }
        rects_ = std::move(next);
    }

    void Clear() { rects_.clear(); }
    bool Empty() const { return rects_.empty(); }

    bool Contains(Point p) const {
        return std::any_of(rects_.begin(), rects_.end(),
                           [&](const Rect& r) { return r.Contains(p); });
    }

    Rect Bounds() const {
        Rect b;
        for (const Rect& r : rects_)
            b = Union(b, r);
        return b;
    }

    long long Area() const {
        long long area = 0;
        for (const Rect& r : rects_)
            area += static_cast<long long>(r.Width()) * r.Height();
        return area;
    }

    const std::vector<Rect>& Rects() const { return rects_; }

private:
    // The parts of p outside r, as up to four disjoint rectangles appended to out.
    static void AppendDifference(const Rect& p, const Rect& r, std::vector<Rect>& out) {
        const Rect i = varnel::Intersect(p, r);
        if (i.Empty()) {
            out.push_back(p);
            return;
        }
        if (p.top < i.top)
            out.push_back({p.left, p.top, p.right, i.top});
        if (i.bottom < p.bottom)
            out.push_back({p.left, i.bottom, p.right, p.bottom});
        if (p.left < i.left)
            out.push_back({p.left, i.top, i.left, i.bottom});
        if (i.right < p.right)
            out.push_back({i.right, i.top, p.right, i.bottom});
    }

    std::vector<Rect> rects_;
};

} // namespace varnel
