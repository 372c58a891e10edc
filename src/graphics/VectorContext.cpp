/*
 * Draws anti-aliased shapes by keeping the drawing state in Impl and running paths through AGG.
 * Colour, line and transformation calls only change that state, while path calls collect vertices
 * in user coordinates. Drawing flattens curves, outlines strokes, applies the transformation and
 * rasterises the result with the fill or line paint. Pixels must be attached before anything
 * shows, and attaching resets the clip, so a clip box has to be set afterwards. Gradients copy the
 * selected table and the transformation when they are set, so both must be ready by then.
 */
#include "graphics/VectorContext.h"

#include <agg_arc.h>
#include <agg_basics.h>
#include <agg_conv_curve.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_ellipse.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_rounded_rect.h>
#include <agg_scanline_u.h>
#include <agg_span_allocator.h>
#include <agg_span_gradient.h>
#include <agg_span_interpolator_linear.h>
#include <agg_trans_affine.h>

#include <algorithm>
#include <cmath>

namespace varnel {

namespace {

using PixFmt = agg::pixfmt_bgra32_pre;
using RendererBase = agg::renderer_base<PixFmt>;
using SolidRenderer = agg::renderer_scanline_aa_solid<RendererBase>;
using Interpolator = agg::span_interpolator_linear<>;

// One value for the whole process. Changing it leaves existing contexts alone, as their adjustment
// changes only through SetResolutionAdjust.
int gDefaultDensity = 144;

// The gradient table converted for the premultiplied pixels.
struct ColourLut {
    // AGG's gradient span reads the table through size() and the index operator, scaling a
    // distance to an entry number and clamping it to the table.
    std::array<agg::rgba8, 256> colours;
    static unsigned size() { return 256; }
    const agg::rgba8& operator[](unsigned i) const { return colours[i]; }
};

// Distance along the axis for a linear gradient, from the centre for a radial one.
struct GradientShape {
    bool radial = false;
    // Called for each gradient pixel, with coordinates and result in AGG's units of a sixteenth of
    // a gradient-space unit.
    int calculate(int x, int y, int d) const {
        return radial ? agg::gradient_radial::calculate(x, y, d) : x;
    }
};

// The pixel format expects premultiplied colours: (200, 100, 0) at alpha 128 becomes (100, 50, 0,
// 128).
agg::rgba8 Premultiplied(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    agg::rgba8 c(r, g, b, a);
    c.premultiply();
    return c;
}

// How a fill or a line is coloured. A solid paint uses only the colour and a gradient only the
// fields after it. Each paint owns its table copy, so fill and line can hold different gradients.
struct Paint {
    enum class Kind { None, Solid, Gradient } kind = Kind::Solid;
    agg::rgba8 colour{0, 0, 0, 255};
    ColourLut lut;
    GradientShape shape;
    agg::trans_affine toGradient; // screen to gradient space
    double start = 0;             // gradient-space distances of the first and the last table entry
    double end = 1;
};

Paint SolidPaint(agg::rgba8 colour) {
    Paint paint;
    paint.colour = colour;
    return paint;
}

} // namespace

// The first members form a chain in which each refers to the one before: buffer, pixel format,
// base renderer, solid renderer. They must stay declared in this order, and the object must not be
// copied or moved, since the links would still point at the old members.
struct TVectorContext::Impl {
    agg::rendering_buffer buffer;
    PixFmt pixfmt{buffer};
    RendererBase base{pixfmt};
    SolidRenderer solid{base};
    agg::rasterizer_scanline_aa<> rasterizer;
    agg::scanline_u8 scanline;
    agg::span_allocator<agg::rgba8> spans;
    bool attached = false;

    agg::path_storage path;
    agg::trans_affine transform;
    double resolutionAdjust = 1.0;
    double lineWidth = 1.0;
    Paint fill = SolidPaint(agg::rgba8(255, 255, 255, 255));
    Paint line = SolidPaint(agg::rgba8(0, 0, 0, 255));
    std::array<std::array<uint32_t, 256>, kGradientTables> tables{};
    int selectedTable = 0;
    GradientTarget target = GradientTarget::Fill;

    // Curves are flattened before they are transformed, so the zoom has to count here: a scale of
    // 4 with an adjustment of 1.5 asks for 6 times the detail.
    double ApproximationScale() const { return transform.scale() * resolutionAdjust; }

    // Takes outlines already in screen coordinates. Without attached pixels, or with a paint of
    // kind None, it does nothing.
    template <class VertexSource> void Render(VertexSource& source, const Paint& paint) {
        if (!attached || paint.kind == Paint::Kind::None) {
            return;
        }
        // Drops the cells of the previous shape, which would otherwise be drawn again. The clip
        // box stays.
        rasterizer.reset();
        rasterizer.add_path(source);
        if (paint.kind == Paint::Kind::Solid) {
            solid.color(paint.colour);
            agg::render_scanlines(rasterizer, scanline, solid);
            return;
        }
        // The interpolator and the generator refer to these objects rather than owning them, so
        // the local copies must live until the scanlines are rendered.
        agg::trans_affine toGradient = paint.toGradient;
        Interpolator interpolator(toGradient);
        GradientShape shape = paint.shape;
        ColourLut lut = paint.lut;
        agg::span_gradient<agg::rgba8, Interpolator, GradientShape, ColourLut> generator(
            interpolator, shape, lut, paint.start, paint.end);
        agg::render_scanlines_aa(rasterizer, scanline, base, spans, generator);
    }

    void FillPath(const Paint& paint) {
        agg::conv_curve<agg::path_storage> curves(path);
        curves.approximation_scale(ApproximationScale());
        agg::conv_transform<agg::conv_curve<agg::path_storage>> transformed(curves, transform);
        Render(transformed, paint);
    }

    // The outline is built in user coordinates and transformed afterwards, so line widths follow
    // the transformation: width 2 under a scale of 3 draws 6 pixels wide.
    void StrokePath() {
        if (line.kind == Paint::Kind::None || lineWidth <= 0) {
            return;
        }
        agg::conv_curve<agg::path_storage> curves(path);
        curves.approximation_scale(ApproximationScale());
        agg::conv_stroke<agg::conv_curve<agg::path_storage>> stroke(curves);
        stroke.width(lineWidth);
        stroke.approximation_scale(ApproximationScale());
        agg::conv_transform<decltype(stroke)> transformed(stroke, transform);
        Render(transformed, line);
    }

    // Filling comes first so that the line lies over the edge of the fill. The path is kept, so it
    // can be drawn again until ResetPath.
    void Draw(DrawPathMode mode) {
        switch (mode) {
        case DrawPathMode::FillOnly:
            FillPath(fill);
            break;
        case DrawPathMode::StrokeOnly:
            StrokePath();
            break;
        case DrawPathMode::FillAndStroke:
            FillPath(fill);
            StrokePath();
            break;
        case DrawPathMode::FillWithLineColor:
            FillPath(line);
            break;
        }
    }

    Paint& Target() { return target == GradientTarget::Fill ? fill : line; }

    void SetGradient(bool radial, const agg::trans_affine& gradientToUser, double start,
                     double end) {
        Paint& paint = Target();
        paint.kind = Paint::Kind::Gradient;
        const auto& table = tables[selectedTable];
        for (size_t i = 0; i < table.size(); ++i) {
            const uint32_t c = table[i];
            // Table entries hold red in the low byte, unlike the packed value FillColor takes:
            // opaque red is 0xFF0000FF here and 0xFFFF0000 there.
            paint.lut.colours[i] = Premultiplied(c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF, c >> 24);
        }
        paint.shape.radial = radial;
        // Gradient space is mapped to user space, then to the screen, and the whole is inverted to
        // look up pixels. Later transformations move paths but not this gradient.
        paint.toGradient = gradientToUser;
        paint.toGradient *= transform;
        paint.toGradient.invert();
        // Distances before the start take the first entry and those past the end take the last. An
        // end at or before the start gives a hard step there, not a reversed gradient.
        paint.start = start;
        // The renderer needs a span of at least a sixteenth of a pixel to divide by.
        paint.end = std::max(end, start + 1.0 / 16);
    }
};

TVectorContext::TVectorContext() : impl_(std::make_unique<Impl>()) {}
TVectorContext::~TVectorContext() = default;

int TVectorContext::DefaultDensity() {
    return gDefaultDensity;
}
void TVectorContext::SetDefaultDensity(int density) {
    gDefaultDensity = density;
}

// The pixels are borrowed and must stay valid while anything is drawn. Null bits or an empty size
// detach the context, after which drawing does nothing.
void TVectorContext::Attach(uint8_t* bits, int width, int height, int stride) {
    impl_->attached = bits != nullptr && width > 0 && height > 0;
    impl_->buffer.attach(bits, impl_->attached ? width : 0, impl_->attached ? height : 0, stride);
    impl_->pixfmt.attach(impl_->buffer);
    // Opens the clip to the whole new bitmap. This has to follow the attach calls, because the
    // size is read from the pixel format.
    impl_->base.reset_clipping(true);
    impl_->rasterizer.reset_clipping();
}

// The box is in bitmap pixels, ignores the transformation and replaces the previous one. Edges
// grow outwards: 10.2 to 20.5 becomes 10 to 21, which the renderer gets as 10 to 20 inclusive.
void TVectorContext::ClipBox(double x1, double y1, double x2, double y2) {
    const int left = static_cast<int>(std::floor(x1));
    const int top = static_cast<int>(std::floor(y1));
    const int right = static_cast<int>(std::ceil(x2));
    const int bottom = static_cast<int>(std::ceil(y2));
    // The renderer's box is inclusive and it would turn an empty one around, so an empty box
    // is given as one wholly outside the pixels, which leaves nothing visible.
    if (right <= left || bottom <= top) {
        impl_->base.clip_box(-2, -2, -1, -1);
    } else {
        impl_->base.clip_box(left, top, right - 1, bottom - 1);
    }
    impl_->rasterizer.clip_box(left, top, right, bottom);
}

void TVectorContext::SetResolutionAdjust(double value) {
    // Zero, negative and NaN values all fall back to 1.
    impl_->resolutionAdjust = value > 0 ? value : 1.0;
}
double TVectorContext::ResolutionAdjust() const {
    return impl_->resolutionAdjust;
}

void TVectorContext::ResetTransformations() {
    impl_->transform.reset();
}
void TVectorContext::Translate(double x, double y) {
    // New steps apply after the existing ones, so order matters: with a scale of 2 and then a move
    // by 10, x = 5 lands at 20, while the other order gives 30.
    impl_->transform *= agg::trans_affine_translation(x, y);
}
void TVectorContext::Scale(double sx, double sy) {
    impl_->transform *= agg::trans_affine_scaling(sx, sy);
}
void TVectorContext::Rotate(double angle) {
    impl_->transform *= agg::trans_affine_rotation(angle);
}
void TVectorContext::Transform(double& x, double& y) const {
    impl_->transform.transform(&x, &y);
}

void TVectorContext::FillColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Setting a solid colour also ends a gradient or an earlier NoFill.
    impl_->fill.kind = Paint::Kind::Solid;
    impl_->fill.colour = Premultiplied(r, g, b, a);
}
void TVectorContext::FillColor(uint32_t argb) {
    FillColor(argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF, argb >> 24);
}
void TVectorContext::LineColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    impl_->line.kind = Paint::Kind::Solid;
    impl_->line.colour = Premultiplied(r, g, b, a);
}
void TVectorContext::NoFill() {
    impl_->fill.kind = Paint::Kind::None;
}
void TVectorContext::NoLine() {
    impl_->line.kind = Paint::Kind::None;
}
void TVectorContext::LineWidth(double width) {
    impl_->lineWidth = width;
}
double TVectorContext::GetLineWidth() const {
    return impl_->lineWidth;
}

std::array<uint32_t, 256>& TVectorContext::GradientTable(int selector) {
    // Out-of-range selectors are clamped: 7 selects table 3 and -1 table 0.
    impl_->selectedTable = std::clamp(selector, 0, kGradientTables - 1);
    return impl_->tables[impl_->selectedTable];
}
void TVectorContext::SetGradientTarget(GradientTarget target) {
    impl_->target = target;
}

// Gradient space has its x axis along the line from the first point to the second. Without a
// transformation, a line from (10, 10) to (10, 60) has length 50, so a pixel at y = 35 is at
// distance 25 and takes entry 128.
void TVectorContext::LinearGradient(double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    agg::trans_affine toUser = agg::trans_affine_rotation(std::atan2(dy, dx));
    toUser *= agg::trans_affine_translation(x1, y1);
    impl_->SetGradient(false, toUser, 0, std::sqrt(dx * dx + dy * dy));
}

void TVectorContext::RadialGradient(double cx, double cy, double radius, double from, double to) {
    const double r = std::abs(radius);
    // Radius 40 with from 0.25 and to 1 spreads the table over distances 10 to 40.
    impl_->SetGradient(true, agg::trans_affine_translation(cx, cy), from * r, to * r);
}

void TVectorContext::EllipticGradient(double cx, double cy, double radius, double angle,
                                      double scaleX, double from, double to) {
    // A zero stretch would make the mapping impossible to invert.
    const double stretch = std::abs(scaleX) < 1e-6 ? std::copysign(1e-6, scaleX) : scaleX;
    const double r = std::abs(radius);
    // Stretching comes before rotating so that it follows the ellipse's own axis, and moving comes
    // last so that both work around the centre.
    agg::trans_affine toUser = agg::trans_affine_scaling(stretch, 1.0);
    toUser *= agg::trans_affine_rotation(angle);
    toUser *= agg::trans_affine_translation(cx, cy);
    impl_->SetGradient(true, toUser, from * r, to * r);
}

void TVectorContext::Rectangle(double x1, double y1, double x2, double y2) {
    RectanglePath(x1, y1, x2, y2);
    DrawPath(DrawPathMode::FillAndStroke);
}

void TVectorContext::FillRectangle(double x1, double y1, double x2, double y2) {
    RectanglePath(x1, y1, x2, y2);
    DrawPath(DrawPathMode::FillOnly);
}

void TVectorContext::RectanglePath(double x1, double y1, double x2, double y2) {
    // Shapes use the one shared path, so drawing one discards a path still being built.
    ResetPath();
    MoveTo(x1, y1);
    LineTo(x2, y1);
    LineTo(x2, y2);
    LineTo(x1, y2);
    ClosePolygon();
}

void TVectorContext::RoundedRect(double x1, double y1, double x2, double y2, double radius) {
    RoundedRect(x1, y1, x2, y2, radius, radius, radius, radius);
}

void TVectorContext::RoundedRect(double x1, double y1, double x2, double y2, double bottomRx,
                                 double bottomRy, double topRx, double topRy) {
    // Sorting the corners lets callers pass them in either order.
    agg::rounded_rect shape(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2),
                            0);
    // The shape's "bottom" is its smaller y, which is the top on screen.
    shape.radius(topRx, topRy, bottomRx, bottomRy);
    // Shrinks radii that don't fit, before the vertices are generated: four radii of 30 in a 100
    // by 40 rectangle are scaled by 40 / 60 to 20.
    shape.normalize_radius();
    shape.approximation_scale(impl_->ApproximationScale());
    ResetPath();
    impl_->path.concat_path(shape);
    DrawPath(DrawPathMode::FillAndStroke);
}

void TVectorContext::Ellipse(double cx, double cy, double rx, double ry) {
    ResetPath();
    AddEllipse(cx, cy, rx, ry, Direction::CounterClockwise);
    DrawPath(DrawPathMode::FillAndStroke);
}

void TVectorContext::Arc(double cx, double cy, double rx, double ry, double start, double sweep) {
    // The sign of the sweep picks the direction. From 0 with a sweep of -π/2, the arc is that
    // quarter turn and not the remaining three quarters.
    agg::arc shape(cx, cy, rx, ry, start, start + sweep, sweep >= 0);
    shape.approximation_scale(impl_->ApproximationScale());
    ResetPath();
    impl_->path.concat_path(shape);
    DrawPath(DrawPathMode::StrokeOnly);
}

void TVectorContext::ResetPath() {
    impl_->path.remove_all();
}
void TVectorContext::MoveTo(double x, double y) {
    impl_->path.move_to(x, y);
}
void TVectorContext::LineTo(double x, double y) {
    impl_->path.line_to(x, y);
}
void TVectorContext::HorLineTo(double x) {
    impl_->path.hline_to(x);
}
// Stored as control points and flattened only when drawn, with the transformation then in force.
void TVectorContext::QuadricCurveTo(double cx, double cy, double x, double y) {
    impl_->path.curve3(cx, cy, x, y);
}
void TVectorContext::ClosePolygon() {
    impl_->path.close_polygon();
}

// Appends to the path without clearing it. Filling uses AGG's default non-zero winding, so an
// ellipse inside another cuts a hole only if their directions differ.
void TVectorContext::AddEllipse(double cx, double cy, double rx, double ry, Direction direction) {
    agg::ellipse shape(cx, cy, rx, ry, 0, direction == Direction::Clockwise);
    // The outline is flattened here, so a larger scale set afterwards enlarges these segments
    // without adding detail.
    shape.approximation_scale(impl_->ApproximationScale());
    impl_->path.concat_path(shape);
}

void TVectorContext::DrawPath(DrawPathMode mode) {
    impl_->Draw(mode);
}

} // namespace varnel
