/*
 * Draws filled and outlined rectangles, bevels, rounded shapes, rings and thick lines into a
 * bitmap. Each routine cuts its bounds to what may be drawn and then writes pixel by pixel, with
 * an integer coverage where 256 means fully covered. Rounded shapes are put together from
 * rectangle fills and, in each corner, a Ring drawn under a clip narrowed to that corner's square.
 * The pieces are laid side by side so that translucent colours are not blended twice where they
 * meet. Bitmaps below 24 bits are left untouched.
 */
#include "graphics/DIB.h"
#include "graphics/PixelStore.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace varnel {

namespace {

// Pixel coordinates of a shape's bounds. A huge radius or end point lies far outside any
// bitmap, and converting it to an integer unclamped is undefined, so it is clamped first.
constexpr float kPixelLimit = 1073741824.0f; // 2^30: room left for the +1 of an exclusive edge

int32_t ClampedPixel(float v) {
    // std::clamp lets a NaN through, and converting that to an integer is undefined as well.
    if (std::isnan(v))
        return 0;
    return static_cast<int32_t>(std::clamp(v, -kPixelLimit, kPixelLimit));
}
int32_t RoundToInt(float v) {
    return ClampedPixel(std::nearbyint(v));
}
int32_t FloorToInt(float v) {
    return ClampedPixel(std::floor(v));
}
int32_t CeilToInt(float v) {
    return ClampedPixel(std::ceil(v));
}

// Restores a bitmap's clip when a corner or band routine is done with its narrowed one.
class ClipGuard {
public:
    // Only saves the clip; the caller narrows it afterwards with IntersectClip. The destructor
    // puts it back on every way out of the scope, including a continue in a corner loop.
    explicit ClipGuard(TDIB& dib) : dib_(dib), saved_(dib.GetClipRect()) {}
    ~ClipGuard() { dib_.SetClipRect(saved_); }
    ClipGuard(const ClipGuard&) = delete;
    ClipGuard& operator=(const ClipGuard&) = delete;

private:
    TDIB& dib_;
    Rect saved_;
};

// The four corner squares of radius r inside rect, each with whether it is rounded and the
// centre of its quarter circle.
struct CornerSquare {
    bool rounded;
    Rect square;
    // Centres are given in pixel indexes, and the last pixel is right - 1, hence the extra -1 on
    // the far sides. For left 0, right 20 and r 5 the centres lie at 5 and 14, each 5 pixels from
    // its outermost pixel, so the corners mirror each other.
    float cx, cy;
};

std::array<CornerSquare, 4> CornerSquares(const Rect& rect, int32_t r, const Corners& corners) {
    const auto [left, top, right, bottom] = rect;
    return {{
        {corners.topLeft, {left, top, left + r, top + r}, float(left + r), float(top + r)},
        {corners.topRight, {right - r, top, right, top + r}, float(right - r - 1), float(top + r)},
        {corners.bottomLeft,
         {left, bottom - r, left + r, bottom},
         float(left + r),
         float(bottom - r - 1)},
        {corners.bottomRight,
         {right - r, bottom - r, right, bottom},
         float(right - r - 1),
         float(bottom - r - 1)},
    }};
}

} // namespace

// Calls store with the address and coordinates of each pixel left after clipping, row by row. The
// address advances by the bitmap's own pixel size, so the callback must write no more than one
// pixel.
template <class Store> void TDIB::ForEachPixel(const Rect& rect, Store store) {
    Rect r = rect;
    if (Empty() || !ClipToRect(r)) {
        return;
    }
    const int bytes = BytesPerPixel();
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint8_t* p = PixelAddress(r.left, y);
        for (int32_t x = r.left; x < r.right; ++x, p += bytes) {
            store(p, x, y);
        }
    }
}

void TDIB::FillRect(const Rect& rect, uint32_t colour, int32_t alpha) {
    if (alpha <= 0 || bitCount_ < 24) {
        return;
    }
    // The direct copy needs full alpha, normal mode and 32 bits all at once. Full alpha in another
    // mode or at 24 bits goes through StorePlain, and anything lower is blended by StoreCovered.
    if (alpha >= 256 && pixelMode_ == PixelMode::Normal && bitCount_ == 32) {
        Rect r = rect;
        if (!ClipToRect(r)) {
            return;
        }
        for (int32_t y = r.top; y < r.bottom; ++y) {
            uint8_t* p = PixelAddress(r.left, y);
            for (int32_t x = r.left; x < r.right; ++x, p += 4) {
                pixel::Store32(p, colour);
            }
        }
    } else if (alpha >= 256) {
        ForEachPixel(rect, [&](uint8_t* p, int32_t, int32_t) { StorePlain(p, colour); });
    } else {
        ForEachPixel(rect, [&](uint8_t* p, int32_t, int32_t) { StoreCovered(p, colour, alpha); });
    }
}

void TDIB::FillRectF(float x1, float y1, float x2, float y2, uint32_t colour, float opacity) {
    // Written as negated comparisons so that a NaN in any of the values also ends here.
    if (!(x2 > x1) || !(y2 > y1) || !(opacity > 0.0f) || Empty() || bitCount_ < 24) {
        return;
    }
    Rect box{FloorToInt(x1), FloorToInt(y1), CeilToInt(x2), CeilToInt(y2)};
    if (!ClipToRect(box)) {
        return;
    }
    const float scale = std::min(opacity, 1.0f) * 256.0f;
    const int bytes = BytesPerPixel();
    for (int32_t y = box.top; y < box.bottom; ++y) {
        // Pixel y spans y to y + 1, and this is the part of it inside the shape; columns does the
        // same across. With x1 = 1.25, x2 = 3, whole rows and opacity 1, pixel 1 is covered by
        // 0.75 and gets 192, while pixel 2 gets 256.
        const float rows = std::min(y2, float(y + 1)) - std::max(y1, float(y));
        uint8_t* p = PixelAddress(box.left, y);
        for (int32_t x = box.left; x < box.right; ++x, p += bytes) {
            const float columns = std::min(x2, float(x + 1)) - std::max(x1, float(x));
            const int32_t a = pixel::RoundNonNegative(std::max(rows * columns, 0.0f) * scale);
            if (a > 0) {
                StoreCovered(p, colour, a);
            }
        }
    }
}

void TDIB::RectOutline(const Rect& rect, uint32_t colour, int32_t alpha, int32_t t) {
    const auto [left, top, right, bottom] = rect;
    FillRect({left, top, right, std::min(bottom, top + t)}, colour, alpha);
    FillRect({left, std::max(top, bottom - t), right, bottom}, colour, alpha);
    // The sides run only between the top and bottom bands, so the corners are blended once. A
    // frame 10 high with t = 2 has bands on rows 0-1 and 8-9 and sides on rows 2-7.
    FillRect({left, top + t, std::min(right, left + t), bottom - t}, colour, alpha);
    FillRect({std::max(left, right - t), top + t, right, bottom - t}, colour, alpha);
}

void TDIB::FramedFill(const Rect& rect, uint32_t frameColour, uint32_t fillColour, int32_t alpha,
                      int32_t t) {
    RectOutline(rect, frameColour, alpha, t);
    // Inset by exactly the frame thickness, so fill and frame touch without overlapping.
    FillRect({rect.left + t, rect.top + t, rect.right - t, rect.bottom - t}, fillColour, alpha);
}

// The dark edges own the top right and bottom left corners. In a 10 by 10 rectangle light covers
// columns 0-8 of the top row and rows 1-8 of the left column; dark covers the whole bottom row and
// rows 0-8 of the right column.
void TDIB::Bevel(const Rect& rect, uint32_t light, uint32_t dark, int32_t alpha) {
    const auto [left, top, right, bottom] = rect;
    FillRect({left, top, right - 1, top + 1}, light, alpha);
    FillRect({left, top + 1, left + 1, bottom - 1}, light, alpha);
    FillRect({left, bottom - 1, right, bottom}, dark, alpha);
    FillRect({right - 1, top, right, bottom - 1}, dark, alpha);
}

void TDIB::RoundedFrame(const Rect& rect, int32_t radius, int32_t t, uint32_t colour, int32_t alpha,
                        Corners corners) {
    const int32_t v = std::min(rect.Width(), rect.Height());
    if (v <= 1) {
        if (v == 1) {
            FillRect(rect, colour, alpha);
        }
        return;
    }
    const auto [left, top, right, bottom] = rect;
    // Half the shorter side at most, so the corner squares cannot overlap.
    radius = std::clamp(radius, 0, v / 2);
    // The sides start below whichever is larger, the corner square or the band. If the radius is
    // smaller than t, the band is drawn in two parts: with radius 2 and t 4, rows 0-1 run only
    // between the corner squares, rows 2-3 run the full width, and the sides start at row 4.
    const int32_t big = std::max(radius, t);
    const int32_t small = std::min(radius, t);
    FillRect({left, top + big, std::min(right, left + t), bottom - big}, colour, alpha);
    FillRect({std::max(left, right - t), top + big, right, bottom - big}, colour, alpha);
    FillRect({left + radius, top, right - radius, std::min(bottom, top + small)}, colour, alpha);
    if (small < t) {
        FillRect({left, top + small, right, std::min(bottom, top + t)}, colour, alpha);
    }
    FillRect({left + radius, std::max(top, bottom - small), right - radius, bottom}, colour, alpha);
    if (small < t) {
        FillRect({left, std::max(top, bottom - t), right, bottom - small}, colour, alpha);
    }
    if (radius == 0) {
        return;
    }
    const int32_t r = radius;
    const std::array<CornerSquare, 4> cornerList = CornerSquares(rect, r, corners);
    for (const auto& c : cornerList) {
        ClipGuard guard(*this);
        if (!IntersectClip(c.square)) {
            continue;
        }
        if (c.rounded) {
            // With r = 8 and t = 2 the radii are 7 and 9. Pixels at distance 7 from the centre are
            // fully covered, those at 8 by 17/18 and those at 6 not at all, which matches a band
            // two pixels thick. When t exceeds r the inner radius drops to 1 or less and Ring
            // leaves no hole.
            Ring(c.cx, c.cy, float(r + 1 - t), float(r + 1), colour, float(alpha) / 256.0f);
            continue;
        }
        // A square corner: the band along the horizontal edge, then the rest of the vertical
        // one, so that no pixel is blended twice.
        const Rect& s = c.square;
        // These tests identify the corner reliably because r is at least 1 and at most half of
        // each side, so a bottom or right square never starts at the top or left edge.
        const bool atTop = s.top == top;
        const bool atLeft = s.left == left;
        const Rect across = atTop ? Rect{s.left, s.top, s.right, s.top + t}
                                  : Rect{s.left, s.bottom - t, s.right, s.bottom};
        const Rect down = atLeft ? Rect{s.left, s.top, s.left + t, s.bottom}
                                 : Rect{s.right - t, s.top, s.right, s.bottom};
        FillRect(across, colour, alpha);
        FillRect(atTop ? Rect{down.left, across.bottom, down.right, down.bottom}
                       : Rect{down.left, down.top, down.right, across.top},
                 colour, alpha);
    }
}

void TDIB::FillRoundedRect(const Rect& rect, int32_t radius, uint32_t colour, int32_t alpha,
                           Corners corners) {
    const auto [left, top, right, bottom] = rect;
    const int32_t r = std::clamp(radius, 0, std::min(rect.Width(), rect.Height()) / 2);
    // Three bands leave out just the corner squares. For 20 by 10 with r = 3 the middle one takes
    // rows 3-6 at full width, and the other two take columns 3-16. With r = 0 the middle band is
    // the whole rectangle.
    FillRect({left, top + r, right, bottom - r}, colour, alpha);
    FillRect({left + r, top, right - r, top + r}, colour, alpha);
    FillRect({left + r, bottom - r, right - r, bottom}, colour, alpha);
    if (r == 0) {
        return;
    }
    const std::array<CornerSquare, 4> cornerList = CornerSquares(rect, r, corners);
    for (const auto& c : cornerList) {
        ClipGuard guard(*this);
        if (!IntersectClip(c.square)) {
            continue;
        }
        if (c.rounded) {
            Ring(c.cx, c.cy, 0.0f, float(r + 1), colour, float(alpha) / 256.0f);
        } else {
            FillRect(c.square, colour, alpha);
        }
    }
}

void TDIB::Ring(float cx, float cy, float rIn, float rOut, uint32_t colour, float opacity) {
    // A ring without an outer radius covers nothing (and would divide by zero).
    if (!(rOut > 0.0f) || !(opacity > 0.0f) || Empty() || bitCount_ < 24) {
        return;
    }
    const float reach = rOut + 0.5f;
    Rect box{RoundToInt(cx - reach) + 1, RoundToInt(cy - reach) + 1, RoundToInt(cx + reach),
             RoundToInt(cy + reach)};
    if (!ClipToRect(box)) {
        return;
    }
    const float outer2 = rOut * rOut;
    // (R² - d²) / 2R is close to R - d near the rim, so dividing by this span gives an edge about
    // one pixel soft without a square root per pixel.
    const float outerSpan = 2.0f * rOut;
    const bool hasInner = rIn > 1.0f;
    const float ri = std::max(rIn - 1.0f, 1.0f / 1024.0f);
    const float inner2 = ri * ri;
    const float innerSpan = 2.0f * ri;
    const float scale = opacity * 256.0f;
    const int bytes = BytesPerPixel();
    // Where the coverage is whole and the write a plain copy, the colour is simply stored.
    const bool solidStore = pixelMode_ == PixelMode::Normal && bitCount_ == 32 &&
                            pixel::RoundNonNegative(std::min(scale, 1e6f)) >= 256;
    for (int32_t y = box.top; y < box.bottom; ++y) {
        const float dy = float(y) - cy;
        const float dy2 = dy * dy;
        if (dy2 >= outer2) {
            continue;
        }
        // Only the columns inside the outer circle can be covered.
        const float halfChord = std::sqrt(outer2 - dy2);
        const int32_t x0 = std::max(box.left, FloorToInt(cx - halfChord));
        const int32_t x1 = std::min(box.right, CeilToInt(cx + halfChord) + 1);
        // Columns well inside the hole (closer than ri, with a pixel to spare) are skipped.
        int32_t holeFirst = x1;
        // Both start at x1, which the loop never reaches, so a row without a hole skips nothing.
        int32_t holeLast = x1;
        if (hasInner && dy2 < inner2) {
            const float halfHole = std::sqrt(inner2 - dy2);
            // For cx = 8, ri = 6 and a row through the centre, the hole runs from 3 to 13. Pixels
            // 2 and 14 are still tested and come out with zero coverage.
            holeFirst = CeilToInt(cx - halfHole) + 1;
            holeLast = FloorToInt(cx + halfHole) - 1;
        }
        uint8_t* p = PixelAddress(x0, y);
        for (int32_t x = x0; x < x1; ++x, p += bytes) {
            if (x == holeFirst && holeLast >= holeFirst) {
                // Moves to the last hole pixel only; the loop's own step then carries both x and p
                // past it. If clipping starts the row inside the hole, x never equals holeFirst
                // and the coverage test rejects those pixels one by one.
                p += static_cast<ptrdiff_t>(holeLast - x) * bytes;
                x = holeLast;
                continue;
            }
            const float dx = float(x) - cx;
            const float d2 = dx * dx + dy2;
            // min(1, x / span), dividing only on the soft edges.
            const float outside = outer2 - d2;
            float coverage = outside >= outerSpan ? 1.0f : outside / outerSpan;
            if (hasInner) {
                const float inside = d2 - inner2;
                coverage *= inside >= innerSpan ? 1.0f : inside / innerSpan;
            }
            if (!(coverage > 0.0f)) {
                continue;
            }
            if (coverage == 1.0f && solidStore) {
                pixel::Store32(p, colour);
                continue;
            }
            // Opacities above 1 would push a covered write past the colour.
            const int32_t a =
                std::min(pixel::RoundNonNegative(std::min(coverage * scale, 1e6f)), 256);
            if (a > 0) {
                StoreCovered(p, colour, a);
            }
        }
    }
}

void TDIB::ThickLine(float x1, float y1, float x2, float y2, float w, uint32_t colour,
                     uint32_t trims, float opacity) {
    if (!(w > 0.0f) || Empty() || bitCount_ < 24) {
        return;
    }
    if (trims != 0) {
        const float angle = std::atan2(y2 - y1, x2 - x1);
        const float ux = std::cos(angle);
        const float uy = std::sin(angle);
        const float half = std::hypot(x2 - x1, y2 - y1) / 2.0f;
        // Bits 8-15 shorten the start and bits 24-31 the end, in 255ths of w: a value of 255 moves
        // the end point by w. Neither may pass the middle, so a short line shrinks to a point
        // instead of turning round.
        const float s = std::min(half, w * float(trims >> 8 & 255) / 255.0f);
        const float e = std::min(half, w * float(trims >> 24) / 255.0f);
        x1 += ux * s;
        y1 += uy * s;
        x2 -= ux * e;
        y2 -= uy * e;
    }
    const float reach = w + 0.5f;
    Rect box{FloorToInt(std::min(x1, x2) - reach), FloorToInt(std::min(y1, y2) - reach),
             CeilToInt(std::max(x1, x2) + reach) + 1, CeilToInt(std::max(y1, y2) + reach) + 1};
    if (!ClipToRect(box)) {
        return;
    }
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float length2 = dx * dx + dy * dy;
    const float full = opacity * 256.0f;
    // The slight excess keeps rounding errors from discarding pixels right at the edge.
    const float reachSquared = w * w * 1.0001f;
    const int bytes = BytesPerPixel();
    for (int32_t y = box.top; y < box.bottom; ++y) {
        uint8_t* p = PixelAddress(box.left, y);
        for (int32_t x = box.left; x < box.right; ++x, p += bytes) {
            const float px = float(x) - x1;
            const float py = float(y) - y1;
            // Position of the pixel's projection along the line, 0 at the start and 1 at the end.
            // Outside that range the distance is taken to the nearer end point, which rounds the
            // caps. A line of no length uses 0 and becomes a dot.
            const float t = length2 > 0.0f ? (px * dx + py * dy) / length2 : 0.0f;
            float ex = px;
            float ey = py;
            if (t >= 1.0f) {
                ex = float(x) - x2;
                ey = float(y) - y2;
            } else if (t > 0.0f) {
                ex = px - t * dx;
                ey = py - t * dy;
            }
            // Clearly beyond the half width there is no coverage; no root is needed.
            const float e2 = ex * ex + ey * ey;
            if (e2 > reachSquared) {
                continue;
            }
            const float d = std::sqrt(e2);
            // w is the reach to either side, and the last pixel of it fades out. With w = 2 and
            // opacity 1, a distance of 1 gives 256, 1.5 gives 128 and 2 gives nothing.
            const float v = std::min(full, (w - d) * full);
            // At or below one half the coverage rounds to nothing.
            if (!(v > 0.5f)) {
                continue;
            }
            const int32_t a = pixel::RoundNonNegative(std::min(v, 1e6f));
            if (a >= 256) {
                StorePlain(p, colour);
            } else if (a > 0) {
                StoreCovered(p, colour, a);
            }
        }
    }
}

} // namespace varnel
