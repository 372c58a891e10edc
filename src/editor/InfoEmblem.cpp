/*
 * Paints a small picture from a fixed table of shapes. Emblem() builds the table once, and
 * PaintInfoEmblem walks it from front to back, so a later shape covers an earlier one: the blade
 * reaches down to y 26 and the guard, drawn afterwards from y 25, hides its foot. Coordinates stay
 * in design pixels in the table and are scaled only while drawing.
 */
#include "editor/InfoEmblem.h"

#include "graphics/DIB.h"
#include "graphics/VectorContext.h"

#include <cstdint>
#include <vector>

namespace varnel {

namespace {

struct Rgba {
    std::uint8_t r, g, b, a;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

struct Paint {
    Rgba line;
    Rgba fill;
    friend bool operator==(const Paint&, const Paint&) = default;
};

enum class Kind { RoundedRect, Rectangle, Polygon };

// The kind decides how many numbers v must hold, 8 for RoundedRect and 4 for Rectangle; the
// drawing code indexes them without looking at the size.
struct Shape {
    Kind kind;
    Paint paint;
    // Rectangles: x1, y1, x2, y2, then for rounded ones the bottom and top radii (x, y each).
    // Polygons: x, y of each point.
    std::vector<int> v;
};

constexpr Paint kPlate{{44, 45, 46, 255}, {74, 75, 76, 255}};
constexpr Paint kBlade{{150, 152, 156, 255}, {226, 228, 232, 255}};
constexpr Paint kFuller{{176, 178, 182, 255}, {176, 178, 182, 255}};
constexpr Paint kGuard{{150, 90, 20, 255}, {255, 168, 48, 255}};
constexpr Paint kGrip{{30, 30, 30, 255}, {96, 84, 72, 255}};

const std::vector<Shape>& Emblem() {
    static const std::vector<Shape> shapes = {
        {Kind::RoundedRect, kPlate, {3, 3, 36, 37, 6, 6, 6, 6}},
        // The blade, closed by its first point again so that its outline is whole.
        {Kind::Polygon, kBlade, {17, 26, 17, 11, 19, 6, 20, 6, 22, 11, 22, 26, 17, 26}},
        {Kind::Polygon, kFuller, {19, 12, 20, 12, 20, 24, 19, 24, 19, 12}},
        {Kind::RoundedRect, kGuard, {8, 25, 31, 29, 2, 2, 2, 2}},
        {Kind::Rectangle, kGrip, {18, 29, 21, 33}},
        {Kind::RoundedRect, kGuard, {16, 33, 23, 36, 2, 2, 2, 2}},
    };
    return shapes;
}

} // namespace

void PaintInfoEmblem(TDIB& target, const support::TDispMetrics& metrics) {
    TVectorContext& vc = target.VectorContext();
    const auto s = [&](int v) { return v == 0 ? 0.0 : double(metrics.Scaled(v)); };
    const Paint* current = nullptr;
    for (const Shape& shape : Emblem()) {
        // Colours are set only when they differ by value from the last shape's; the null pointer
        // makes the first shape set them. The pointer stays valid because the table is static.
        if (!current || !(*current == shape.paint)) {
            const Paint& p = shape.paint;
            vc.LineColor(p.line.r, p.line.g, p.line.b, p.line.a);
            vc.FillColor(p.fill.r, p.fill.g, p.fill.b, p.fill.a);
            current = &shape.paint;
        }
        const std::vector<int>& v = shape.v;
        switch (shape.kind) {
        case Kind::RoundedRect:
            vc.RoundedRect(s(v[0]), s(v[1]), s(v[2]), s(v[3]), s(v[4]), s(v[5]), s(v[6]), s(v[7]));
            break;
        case Kind::Rectangle:
            vc.Rectangle(s(v[0]), s(v[1]), s(v[2]), s(v[3]));
            break;
        case Kind::Polygon:
            vc.ResetPath();
            vc.LineWidth(1.0);
            vc.MoveTo(s(v[0]), s(v[1]));
            // The first pair went to MoveTo. The blade's 14 numbers thus give six lines, the last
            // one back to 17, 26.
            for (std::size_t i = 2; i + 1 < v.size(); i += 2)
                vc.LineTo(s(v[i]), s(v[i + 1]));
            vc.DrawPath(TVectorContext::DrawPathMode::FillAndStroke);
            break;
        }
    }
}

} // namespace varnel
