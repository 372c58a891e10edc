/*
 * Builds 256-entry colour tables for gradients, and wraps a few transform and path sequences of
 * the vector context. The gradient methods all end in FillSegment, which bends each position with
 * Shape and blends two colours with Mix. The transform and disc helpers issue calls whose order
 * matters, and leave their result on the context.
 */
#include "graphics/DIB.h"
#include "graphics/VectorContext.h"

#include <algorithm>
#include <cmath>

namespace varnel {

namespace {

// Position along a blend for t in 0..1; see GradientColours for the curve kinds.
double Shape(double t, double profile, int curve) {
    if (profile == 0) {
        return t;
    }
    if (curve == 1) {
        // The curve's distance from the straight line is scaled by the profile, and a negative
        // profile mirrors it. At t = 0.25, s is 0.15625, so profile 1 gives 0.15625 and profile -1
        // gives 0.34375.
        const double s = t * t * (3.0 - 2.0 * t);
        const double k = std::min(std::abs(profile), 1.0);
        return std::clamp(profile > 0 ? t + (s - t) * k : t - (s - t) * k, 0.0, 1.0);
    }
    // The exponent stays within 1/256 to 256. Profile 1 squares: t = 0.5 gives 0.25, or 0.75 for
    // curve 2, which bends from the other end.
    const double power = std::exp2(std::clamp(profile, -8.0, 8.0));
    return curve == 2 ? 1.0 - std::pow(1.0 - t, power) : std::pow(t, power);
}

// Blends all four bytes alike, the top one included; t must be within 0..1, or a channel could go
// negative before the cast.
uint32_t Mix(uint32_t a, uint32_t b, double t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double ca = a >> shift & 0xFF;
        const double cb = b >> shift & 0xFF;
        const auto c = static_cast<uint32_t>(std::lround(ca + (cb - ca) * t));
        out |= std::min(c, 255u) << shift;
    }
    return out;
}

// The caller must keep first + count within 256. A single-entry segment gets `from`; longer ones
// end on exactly `to`.
void FillSegment(std::array<uint32_t, 256>& table, int first, int count, uint32_t from, uint32_t to,
                 double profile, int curve) {
    for (int j = 0; j < count; ++j) {
        const double t = count > 1 ? double(j) / (count - 1) : 0.0;
        table[first + j] =
            j == count - 1 && count > 1 ? to : Mix(from, to, Shape(t, profile, curve));
    }
}

// Keeps the top byte and saturates the other three, so 0xF0 shifted by 0x20 becomes 0xFF instead
// of carrying into its neighbour.
uint32_t Shifted(uint32_t colour, int shift) {
    uint32_t out = colour & 0xFF000000u;
    for (int s = 0; s < 24; s += 8) {
        const int c = std::clamp(int(colour >> s & 0xFF) + shift, 0, 255);
        out |= uint32_t(c) << s;
    }
    return out;
}

} // namespace

void TDIB::GradientColours(uint32_t colour1, uint32_t colour2, double profile, int curve,
                           int table) {
    FillSegment(VectorContext().GradientTable(table), 0, 256, colour1, colour2, profile, curve);
}

void TDIB::GradientColours3(uint32_t colour1, uint32_t colour2, uint32_t colour3, int split,
                            double profile1, double profile2, int curve, int table) {
    auto& entries = VectorContext().GradientTable(table);
    // Both segments keep at least one entry. With split 128, entries 127 and 128 are both colour2;
    // with 255, the one entry left is colour2 and colour3 is not reached.
    const int n = std::clamp(split, 1, 255);
    FillSegment(entries, 0, n, colour1, colour2, profile1, curve);
    FillSegment(entries, n, 256 - n, colour2, colour3, profile2, curve);
}

void TDIB::ColourRamp(uint32_t base, int startShift, int endShift, double profile, int curve,
                      int table) {
    GradientColours(Shifted(base, startShift), Shifted(base, endShift), profile, curve, table);
}

void TDIB::ScaleAbout(double x, double y, double scaleX, double scaleY, double moveX,
                      double moveY) {
    TVectorContext& vc = VectorContext();
    // The pivot, offset by the DIB's origin, goes to zero first so that it stays fixed under the
    // scaling; the move joins the way back and is not scaled itself.
    vc.Translate(-(x + originX_), -(y + originY_));
    vc.Scale(scaleX, scaleY);
    vc.Translate(x + originX_ + moveX, y + originY_ + moveY);
}

void TDIB::RotateAbout(double x, double y, double angle, double moveX, double moveY) {
    TVectorContext& vc = VectorContext();
    vc.Translate(-(x + originX_), -(y + originY_));
    vc.Rotate(angle);
    vc.Translate(x + originX_ + moveX, y + originY_ + moveY);
}

void TDIB::DiscWithRing(double cx, double cy, double radius, double ringWidth) {
    TVectorContext& vc = VectorContext();
    vc.ResetPath();
    vc.AddEllipse(cx, cy, radius + ringWidth, radius + ringWidth,
                  TVectorContext::Direction::Clockwise);
    // The hole is about 0.707 smaller than the disc, so ring and disc overlap and no gap shows
    // between their edges. Radius 10 and ring width 2 give a ring from about 9.29 to 12. The disc
    // must be drawn second to cover the overlap.
    const double inner = std::max(radius - 0.70710678118, 0.0);
    vc.AddEllipse(cx, cy, inner, inner, TVectorContext::Direction::CounterClockwise);
    vc.DrawPath(TVectorContext::DrawPathMode::FillWithLineColor);
    vc.ResetPath();
    vc.AddEllipse(cx, cy, radius, radius, TVectorContext::Direction::Clockwise);
    vc.DrawPath(TVectorContext::DrawPathMode::FillOnly);
}

} // namespace varnel
