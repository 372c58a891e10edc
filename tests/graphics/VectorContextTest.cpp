#include "graphics/VectorContext.h"
#include "graphics/DIB.h"

#include "PixelProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace varnel {
namespace {

using test::ByteAt;
using test::PixelAt;
using Mode = TVectorContext::DrawPathMode;
using Dir = TVectorContext::Direction;

constexpr uint32_t kOpaqueRed = 0xFFFF0000;

TEST(VectorContextTest, FilledRectangleInsideOutsideAndEdge) {
    TDIB dib(20, 20);
    TVectorContext& vc = dib.VectorContext();
    vc.FillColor(255, 0, 0);
    vc.NoLine();
    vc.Rectangle(4.5, 4, 12, 12);
    EXPECT_EQ(PixelAt(dib, 8, 8), kOpaqueRed);
    EXPECT_EQ(PixelAt(dib, 2, 8), 0u);
    EXPECT_EQ(PixelAt(dib, 12, 8), 0u);
    EXPECT_EQ(PixelAt(dib, 8, 12), 0u);
    // Column 4 is half covered: premultiplied, so red follows alpha.
    EXPECT_NEAR(ByteAt(dib, 4, 8, 3), 128, 4);
    EXPECT_EQ(ByteAt(dib, 4, 8, 2), ByteAt(dib, 4, 8, 3));
    EXPECT_EQ(ByteAt(dib, 4, 8, 0), 0);
}

TEST(VectorContextTest, TranslucentColoursArePremultiplied) {
    TDIB dib(10, 10);
    dib.FillRect({0, 0, 10, 10}, 0xFF0000FF); // opaque blue
    TVectorContext& vc = dib.VectorContext();
    vc.FillColor(255, 0, 0, 128);
    vc.NoLine();
    vc.Rectangle(0, 0, 10, 10);
    const uint32_t p = PixelAt(dib, 5, 5);
    EXPECT_EQ(p >> 24, 255u);
    EXPECT_NEAR(int(p >> 16 & 0xFF), 128, 2);
    EXPECT_NEAR(int(p & 0xFF), 127, 2);

    vc.FillColor(0x80FF0000); // the same colour as one 32-bit value
    TDIB clear(4, 4);
    clear.VectorContext().FillColor(0x80FF0000);
    clear.VectorContext().NoLine();
    clear.VectorContext().Rectangle(0, 0, 4, 4);
    EXPECT_EQ(PixelAt(clear, 1, 1), 0x80800000u);
}

TEST(VectorContextTest, FollowsOriginAndClip) {
    TDIB dib(20, 20);
    dib.MoveOrigin(5, 5);
    dib.SetClipRect({0, 0, 4, 20});
    TVectorContext& vc = dib.VectorContext(); // created now: takes the origin and the clip
    vc.FillColor(255, 0, 0);
    vc.NoLine();
    vc.Rectangle(0, 0, 8, 2);
    EXPECT_EQ(PixelAt(dib, 5, 5), kOpaqueRed);
    EXPECT_EQ(PixelAt(dib, 8, 6), kOpaqueRed);
    EXPECT_EQ(PixelAt(dib, 9, 5), 0u); // clipped
    EXPECT_EQ(PixelAt(dib, 4, 5), 0u);

    dib.SetClipRect({-5, -5, 15, 15}, VectorSync::Yes);
    dib.MoveOrigin(5, 0, VectorSync::Yes);
    vc.Rectangle(0, 10, 2, 12);
    EXPECT_EQ(PixelAt(dib, 10, 15), kOpaqueRed);
    EXPECT_EQ(PixelAt(dib, 9, 15), 0u);

    // An empty clip leaves nothing visible, not even a pixel next to where it collapsed.
    const Rect saved = dib.GetClipRect();
    const auto before = TDIB::CreateCopy(dib, true);
    dib.IntersectClip({100, 100, 120, 120}, VectorSync::Yes);
    vc.Rectangle(-20, -20, 40, 40);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            ASSERT_EQ(PixelAt(dib, x, y), PixelAt(*before, x, y)) << x << "," << y;
        }
    }
    dib.SetClipRect(saved, VectorSync::Yes);

    // Without the sync flag the context keeps its old transformation.
    dib.MoveOrigin(-10, -5);
    vc.Rectangle(0, 0, 1, 1);
    EXPECT_EQ(PixelAt(dib, 10, 5), kOpaqueRed);
    EXPECT_EQ(PixelAt(dib, 0, 0), 0u);
}

TEST(VectorContextTest, EllipseStrokeAndArc) {
    TDIB dib(40, 40);
    TVectorContext& vc = dib.VectorContext();
    vc.FillColor(0, 0, 255);
    vc.LineColor(0, 255, 0);
    vc.LineWidth(2);
    vc.Ellipse(20, 20, 10, 6);
    EXPECT_EQ(PixelAt(dib, 20, 20), 0xFF0000FFu); // fill
    EXPECT_EQ(PixelAt(dib, 20, 14), 0xFF00FF00u); // on the outline
    EXPECT_EQ(PixelAt(dib, 29, 20), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(dib, 20, 10), 0u);
    EXPECT_EQ(PixelAt(dib, 29, 26), 0u); // outside, near the bounding box corner

    TDIB arc(40, 40);
    TVectorContext& ac = arc.VectorContext();
    ac.LineColor(255, 255, 255);
    ac.LineWidth(2);
    // A quarter clockwise on screen from the right-hand point down to the bottom one.
    ac.Arc(20, 20, 10, 10, 0, std::numbers::pi / 2);
    EXPECT_GT(ByteAt(arc, 27, 27, 3), 180); // the pixel at 45 degrees, mostly covered
    EXPECT_EQ(PixelAt(arc, 20, 29), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(arc, 13, 13), 0u);
    EXPECT_EQ(PixelAt(arc, 20, 20), 0u); // an arc is not filled
}

TEST(VectorContextTest, PathsDirectionsAndModes) {
    TDIB ring(40, 40);
    TVectorContext& vc = ring.VectorContext();
    vc.FillColor(255, 255, 255);
    vc.LineColor(255, 0, 0);
    vc.ResetPath();
    vc.AddEllipse(20, 20, 15, 15, Dir::Clockwise);
    vc.AddEllipse(20, 20, 8, 8, Dir::CounterClockwise);
    vc.DrawPath(Mode::FillOnly);
    EXPECT_EQ(PixelAt(ring, 20, 20), 0u); // opposite directions cut a hole
    EXPECT_EQ(PixelAt(ring, 20, 8), 0xFFFFFFFFu);

    TDIB disc(40, 40);
    TVectorContext& dc = disc.VectorContext();
    dc.FillColor(255, 255, 255);
    dc.LineColor(255, 0, 0);
    dc.ResetPath();
    dc.AddEllipse(20, 20, 15, 15, Dir::Clockwise);
    dc.AddEllipse(20, 20, 8, 8, Dir::Clockwise);
    dc.DrawPath(Mode::FillWithLineColor);
    EXPECT_EQ(PixelAt(disc, 20, 20), kOpaqueRed);

    TDIB tri(20, 20);
    TVectorContext& tc = tri.VectorContext();
    tc.FillColor(255, 255, 255);
    tc.LineColor(255, 0, 0);
    tc.LineWidth(1);
    tc.ResetPath();
    tc.MoveTo(2, 2);
    tc.HorLineTo(18);
    tc.QuadricCurveTo(18, 18, 2, 18);
    tc.ClosePolygon();
    tc.DrawPath(Mode::StrokeOnly);
    EXPECT_EQ(PixelAt(tri, 8, 10), 0u); // stroke only: the inside stays empty
    EXPECT_NE(PixelAt(tri, 10, 2), 0u);
    tc.DrawPath(Mode::FillAndStroke);
    EXPECT_EQ(PixelAt(tri, 8, 10), 0xFFFFFFFFu);
}

TEST(VectorContextTest, RoundedRectangles) {
    TDIB dib(30, 30);
    TVectorContext& vc = dib.VectorContext();
    vc.FillColor(255, 255, 255);
    vc.NoLine();
    // Square at the top, round at the bottom.
    vc.RoundedRect(2, 2, 28, 28, 10, 10, 0, 0);
    EXPECT_EQ(PixelAt(dib, 2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(dib, 27, 2), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(dib, 3, 26), 0u);
    EXPECT_EQ(PixelAt(dib, 26, 26), 0u);
    EXPECT_EQ(PixelAt(dib, 15, 27), 0xFFFFFFFFu);

    TDIB one(30, 30);
    TVectorContext& oc = one.VectorContext();
    oc.FillColor(255, 255, 255);
    oc.NoLine();
    oc.RoundedRect(2, 2, 28, 28, 8);
    EXPECT_EQ(PixelAt(one, 3, 3), 0u);
    EXPECT_EQ(PixelAt(one, 26, 26), 0u);
    EXPECT_EQ(PixelAt(one, 15, 15), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(one, 2, 15), 0xFFFFFFFFu);
}

TEST(VectorContextTest, GradientTableHelpers) {
    TDIB dib(4, 4);
    auto& table = dib.VectorContext().GradientTable();

    dib.GradientColours(0xFF000000, 0xFFFFFF00);
    EXPECT_EQ(table[0], 0xFF000000u);
    EXPECT_EQ(table[255], 0xFFFFFF00u);
    EXPECT_EQ(table[51], 0xFF333300u); // straight blend: 255 * 51 / 255
    // Bent profiles keep their end entries and move the middle off the straight blend, each
    // profile and curve its own way.
    struct Bend {
        double profile;
        int curve;
        int entry;
        bool below; // whether the entry falls short of the straight blend
    } bends[] = {{0.6, 0, 128, true},  {-0.6, 0, 128, false}, {0.05, 0, 128, true},
                 {0.8, 1, 40, true},   {0.8, 1, 215, false},  {-0.8, 1, 40, false},
                 {1.4, 2, 128, false}, {-1.4, 2, 128, true}};
    for (const auto& b : bends) {
        dib.GradientColours(0x00000000, 0xFFFFFFFF, b.profile, b.curve);
        EXPECT_EQ(table[0], 0u) << b.profile << " " << b.curve;
        EXPECT_EQ(table[255], 0xFFFFFFFFu) << b.profile << " " << b.curve;
        const uint32_t v = table[b.entry] & 0xFF;
        EXPECT_EQ(v < uint32_t(b.entry), b.below) << b.profile << " " << b.curve << " " << v;
        EXPECT_NE(v, uint32_t(b.entry)) << b.profile << " " << b.curve;
    }

    dib.GradientColours3(0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 100);
    EXPECT_EQ(table[0], 0xFF0000FFu);
    EXPECT_EQ(table[99], 0xFF00FF00u);
    EXPECT_EQ(table[100], 0xFF00FF00u);
    EXPECT_EQ(table[255], 0xFFFF0000u);

    dib.ColourRamp(0x80F01040, -20, 60);
    EXPECT_EQ(table[0], 0x80DC002Cu);   // clamped at 0
    EXPECT_EQ(table[255], 0x80FF4C7Cu); // clamped at 255; alpha stays

    // Tables are selected by number and kept apart.
    auto& second = dib.VectorContext().GradientTable(1);
    dib.GradientColours(0xFF000000, 0xFF0000FF, 0, 0, 1);
    EXPECT_EQ(second[255], 0xFF0000FFu);
    EXPECT_EQ(table[255], 0x80FF4C7Cu);
}

TEST(VectorContextTest, LinearAndRadialGradientFills) {
    TDIB dib(101, 10);
    dib.GradientColours(0xFF0000FF, 0xFFFF0000); // red to blue, stored order
    TVectorContext& vc = dib.VectorContext();
    vc.NoLine();
    vc.LinearGradient(0, 0, 100, 0);
    vc.Rectangle(0, 0, 101, 10);
    // Pixels are sampled at their centres, so the ends sit half a step into the table.
    EXPECT_GE(ByteAt(dib, 0, 5, 2), 252); // red as a pixel value
    EXPECT_LE(ByteAt(dib, 0, 5, 0), 3);
    EXPECT_GE(ByteAt(dib, 100, 5, 0), 252);
    EXPECT_EQ(ByteAt(dib, 100, 5, 3), 255);
    const uint32_t mid = PixelAt(dib, 50, 5);
    EXPECT_NEAR(int(mid >> 16 & 0xFF), 128, 4);
    EXPECT_NEAR(int(mid & 0xFF), 128, 4);
    for (int x = 1; x <= 100; ++x) {
        ASSERT_LE(PixelAt(dib, x, 5) >> 16 & 0xFF, PixelAt(dib, x - 1, 5) >> 16 & 0xFF) << x;
    }

    TDIB radial(41, 41);
    radial.GradientColours(0xFFFFFFFF, 0xFF000000);
    TVectorContext& rc = radial.VectorContext();
    rc.NoLine();
    rc.RadialGradient(20, 20, 15);
    rc.Rectangle(0, 0, 41, 41);
    // White fading to black over 15 pixels from the centre, sampled at pixel centres.
    const auto shade = [](double dx, double dy) {
        return 255.0 - std::min(std::hypot(dx, dy) / 15.0, 1.0) * 255.0;
    };
    EXPECT_NEAR(ByteAt(radial, 20, 20, 0), shade(0.5, 0.5), 3);
    EXPECT_NEAR(ByteAt(radial, 28, 20, 0), shade(8.5, 0.5), 3);
    EXPECT_NEAR(ByteAt(radial, 20, 30, 1), shade(0.5, 10.5), 3);
    EXPECT_EQ(PixelAt(radial, 0, 0), 0xFF000000u); // beyond the radius: the end colour
    EXPECT_EQ(PixelAt(radial, 36, 20), 0xFF000000u);

    // The table may start and end elsewhere than the centre and the radius; the size of a
    // negative radius counts.
    TDIB ranged(41, 41);
    ranged.GradientColours(0xFFFFFFFF, 0xFF000000);
    TVectorContext& gc = ranged.VectorContext();
    gc.NoLine();
    gc.RadialGradient(20, 20, -10, 0.5, 1.5);
    gc.Rectangle(0, 0, 41, 41);
    EXPECT_EQ(PixelAt(ranged, 22, 20), 0xFFFFFFFFu); // within 5 pixels: the first colour
    EXPECT_NEAR(ByteAt(ranged, 30, 20, 0), 255 - (10.5 - 5) / 10 * 255, 3);
    EXPECT_EQ(PixelAt(ranged, 37, 20), 0xFF000000u); // from 15 pixels on: the last

    // Stretched twice as wide: the same shade lies twice as far out horizontally.
    TDIB wide(81, 41);
    wide.GradientColours(0xFFFFFFFF, 0xFF000000);
    TVectorContext& wc = wide.VectorContext();
    wc.NoLine();
    wc.EllipticGradient(40, 20, 15, 0, 2);
    wc.Rectangle(0, 0, 81, 41);
    EXPECT_NEAR(ByteAt(wide, 56, 20, 0), shade(16.5 / 2, 0.5), 3);
    EXPECT_NEAR(ByteAt(wide, 40, 28, 0), shade(0.5 / 2, 8.5), 3);

    // Turned a quarter, the stretch runs vertically instead.
    TDIB tall(41, 81);
    tall.GradientColours(0xFFFFFFFF, 0xFF000000);
    TVectorContext& tc = tall.VectorContext();
    tc.NoLine();
    tc.EllipticGradient(20, 40, 15, std::numbers::pi / 2, 2);
    tc.Rectangle(0, 0, 41, 81);
    EXPECT_NEAR(ByteAt(tall, 20, 56, 0), shade(16.5 / 2, 0.5), 3);
    EXPECT_NEAR(ByteAt(tall, 28, 40, 0), shade(8.5, 0.5 / 2), 3);
}

TEST(VectorContextTest, LineGradientAndTarget) {
    TDIB dib(101, 20);
    dib.GradientColours(0xFF0000FF, 0xFFFF0000);
    TVectorContext& vc = dib.VectorContext();
    vc.FillColor(0, 255, 0);
    vc.SetGradientTarget(TVectorContext::GradientTarget::Line);
    vc.LinearGradient(0, 0, 100, 0);
    vc.LineWidth(4);
    vc.Rectangle(2, 2, 98, 18);
    EXPECT_EQ(PixelAt(dib, 50, 10), 0xFF00FF00u);      // the fill keeps its colour
    EXPECT_GT(PixelAt(dib, 2, 10) >> 16 & 0xFF, 240u); // the left edge is red
    EXPECT_GT(PixelAt(dib, 98, 10) & 0xFF, 240u);      // the right edge blue
}

TEST(VectorContextTest, TransformationsAboutAPoint) {
    TDIB dib(30, 30);
    TVectorContext& vc = dib.VectorContext();
    vc.FillColor(255, 255, 255);
    vc.NoLine();
    dib.ScaleAbout(15, 15, 2, 2);
    vc.Rectangle(13, 13, 17, 17); // becomes 11..19
    EXPECT_EQ(PixelAt(dib, 11, 11), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(dib, 18, 18), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(dib, 10, 15), 0u);
    EXPECT_EQ(PixelAt(dib, 19, 15), 0u);

    TDIB turned(30, 30);
    turned.MoveOrigin(5, 5, VectorSync::Yes);
    TVectorContext& tc = turned.VectorContext();
    tc.FillColor(255, 255, 255);
    tc.NoLine();
    turned.RotateAbout(10, 10, std::numbers::pi / 2, 1, 0);
    tc.Rectangle(4, 9, 16, 11); // a horizontal bar about (10, 10) turns upright, moved by 1
    EXPECT_EQ(PixelAt(turned, 16, 10), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(turned, 16, 20), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(turned, 10, 15), 0u);
    EXPECT_EQ(PixelAt(turned, 16, 22), 0u);
}

TEST(VectorContextTest, DiscWithRing) {
    TDIB dib(40, 40);
    TVectorContext& vc = dib.VectorContext();
    vc.FillColor(255, 255, 255);
    vc.LineColor(255, 0, 0);
    dib.DiscWithRing(20, 20, 8, 4);
    EXPECT_EQ(PixelAt(dib, 20, 20), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(dib, 30, 20), kOpaqueRed); // r + w / 2
    EXPECT_EQ(PixelAt(dib, 20, 34), 0u);
    // Where the disc edge meets the ring, no background shows through.
    EXPECT_EQ(ByteAt(dib, 28, 20, 3), 255);
}

TEST(VectorContextTest, FollowsTheBitmapThroughGeometryChanges) {
    TDIB dib(10, 10);
    TVectorContext& vc = dib.VectorContext();
    vc.FillColor(255, 0, 0);
    vc.NoLine();
    dib.SetSize(30, 20, 32); // new pixels: the context must draw into them, not the old ones
    vc.Rectangle(0, 0, 30, 20);
    EXPECT_EQ(PixelAt(dib, 29, 19), kOpaqueRed);

    dib.SetSize(0, 0, 32);
    vc.Rectangle(0, 0, 30, 20); // an empty bitmap draws nothing
    EXPECT_TRUE(dib.Empty());
}

TEST(VectorContextTest, ResolutionAdjustmentFromTheDisplayDensity) {
    struct Case {
        int density;
        double adjust;
    } cases[] = {{144, 1.0}, {216, 192.0 / 144}, {288, 1.0}, {96, 1.0}};
    for (const auto& c : cases) {
        TVectorContext::SetDefaultDensity(c.density);
        TDIB dib(4, 4);
        EXPECT_DOUBLE_EQ(dib.VectorContext().ResolutionAdjust(), c.adjust) << c.density;
    }
    TVectorContext::SetDefaultDensity(144);
}

} // namespace
} // namespace varnel
