#pragma once

#include <algorithm>
#include <cstdint>

namespace varnel {

// Integer rectangle; right and bottom are exclusive.
struct TRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr int32_t Width() const { return right - left; }
    constexpr int32_t Height() const { return bottom - top; }
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    constexpr TRect Offset(int32_t dx, int32_t dy) const {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

// Intersection in the manner of the window system: an empty result is all zeros, so that a
// saved and restored empty clip compares equal however it was reached.
constexpr TRect IntersectRect(const TRect& a, const TRect& b) {
    const TRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom)};
    return r.IsEmpty() ? TRect{} : r;
}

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
