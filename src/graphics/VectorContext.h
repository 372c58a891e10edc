#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace varnel {

// Anti-aliased 2D drawing on premultiplied 32-bit pixels (blue, green, red, alpha in memory):
// paths, fills and strokes, rounded rectangles, ellipses, linear and radial gradients from a
// 256-entry colour table, and affine transformations. Shapes such as Rectangle and Ellipse are
// drawn at once with the current fill and line; path building ends with DrawPath.
class TVectorContext {
public:
    enum class DrawPathMode : int {
        FillOnly = 0,
        StrokeOnly = 1,
        FillAndStroke = 2,
        FillWithLineColor = 3
    };
    enum class Direction { Clockwise, CounterClockwise };
    enum class GradientTarget { Fill, Line };

    TVectorContext();
    ~TVectorContext();
    TVectorContext(const TVectorContext&) = delete;
    TVectorContext& operator=(const TVectorContext&) = delete;

    // Density of the default display (its pixels per inch × 3 / 2, so 144 means 96 ppi); a
    // bitmap's new context takes its resolution adjustment from it. The control toolkit sets
    // it from the main display metrics when its first canvas is made.
    static int DefaultDensity();
    static void SetDefaultDensity(int density);

    void Attach(uint8_t* bits, int width, int height, int stride);
    void ClipBox(double x1, double y1, double x2, double y2);
    // Scales how finely curves and ellipses are flattened.
    void SetResolutionAdjust(double value);
    double ResolutionAdjust() const;

    void ResetTransformations();
    void Translate(double x, double y);
    void Scale(double sx, double sy);
    void Rotate(double angle); // radians, clockwise on screen
    // Coordinates of a point after the current transformation.
    void Transform(double& x, double& y) const;

    // Colours are straight (not premultiplied) red, green, blue, alpha.
    void FillColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
    void FillColor(uint32_t argb); // alpha in the top byte, blue in the low byte
    void LineColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
    void NoFill();
    void NoLine();
    void LineWidth(double width);
    double GetLineWidth() const;

    // Gradients take their colours from the selected table (entries in stored order: red in
    // the low byte, alpha in the top byte) at the moment they are set. Asking for a table
    // selects it; there are kGradientTables of them.
    static constexpr int kGradientTables = 4;
    std::array<uint32_t, 256>& GradientTable(int selector = 0);
    void SetGradientTarget(GradientTarget target);
    void LinearGradient(double x1, double y1, double x2, double y2);
    // Radial: the table runs from entry 0 at from x radius to entry 255 at to x radius from the
    // centre. A negative radius counts as its size.
    void RadialGradient(double cx, double cy, double radius, double from = 0, double to = 1);
    // An elliptic radial gradient: rotated by angle (radians), stretched horizontally by scaleX
    // (a negative stretch mirrors, which a circle does not show).
    void EllipticGradient(double cx, double cy, double radius, double angle, double scaleX,
                          double from = 0, double to = 1);

    void Rectangle(double x1, double y1, double x2, double y2);
    void FillRectangle(double x1, double y1, double x2, double y2); // fill only, no line
    void RoundedRect(double x1, double y1, double x2, double y2, double radius);
    // Bottom means the corners at the larger y, as seen on screen.
    void RoundedRect(double x1, double y1, double x2, double y2, double bottomRx, double bottomRy,
                     double topRx, double topRy);
    void Ellipse(double cx, double cy, double rx, double ry);
    // An open arc stroked with the line; angles in radians, sweep positive clockwise on screen.
    void Arc(double cx, double cy, double rx, double ry, double start, double sweep);

    void ResetPath();
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void HorLineTo(double x);
    void QuadricCurveTo(double cx, double cy, double x, double y);
    void ClosePolygon();
    void AddEllipse(double cx, double cy, double rx, double ry, Direction direction);
    void DrawPath(DrawPathMode mode = DrawPathMode::FillAndStroke);

private:
    void RectanglePath(double x1, double y1, double x2, double y2);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace varnel
