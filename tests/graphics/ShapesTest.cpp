/*
 * Checks the bitmap's shape routines by drawing on small bitmaps and comparing exact pixel values.
 * Frames are mostly compared as text pictures, in which # is a pixel of the given colour, a dot an
 * empty one and ? some other value. Anti-aliased rings and lines are held against coverage
 * formulas, first at chosen pixels and then over whole bitmaps with random shapes. The tests rely
 * on a new bitmap being zero, so that a white shape leaves its coverage in the bytes as 255 * a >>
 * 8, with a from 0 to 256.
 */
#include "graphics/DIB.h"

#include "PixelProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace varnel {
namespace {

using test::ByteAt;
using test::Picture;
using test::PixelAt;

constexpr uint32_t kWhite = 0xFFFFFFFF;

TEST(ShapesTest, FillRectAlphaAndClip) {
    TDIB dib(4, 4);
    dib.FillRect({0, 0, 4, 4}, kWhite, 0);
    dib.FillRect({5, 5, 9, 9}, kWhite);
    dib.FillRect({2, 2, 1, 1}, kWhite);
    EXPECT_EQ(Picture(dib, kWhite), "....\n....\n....\n....\n");

    // Clipping leaves columns and rows 0 and 1. The alpha of 999 acts like the full 256, since the
    // colour arrives unchanged.
    dib.FillRect({-3, -3, 2, 2}, 0x12345678, 999);
    EXPECT_EQ(PixelAt(dib, 0, 0), 0x12345678u);
    EXPECT_EQ(PixelAt(dib, 1, 1), 0x12345678u);
    EXPECT_EQ(PixelAt(dib, 2, 1), 0u);

    // Alpha counts in 256ths and scales the colour's own alpha byte too: 0xFF * 128 >> 8 is 0x7F,
    // and 0xC8 * 128 >> 8 is 0x64.
    dib.FillRect({2, 2, 4, 4}, 0xFF8040C8, 128);
    EXPECT_EQ(PixelAt(dib, 3, 3), 0x7F402064u); // half of each channel, truncated
}

TEST(ShapesTest, FractionalRectangleCoversBorderPixelsPartly) {
    TDIB dib(6, 5);
    // Column 1 is covered from 1.5 to 2, so a is 128 and the byte 127. Row 3 is covered from 3 to
    // 3.25, so a is 64 and the byte 63. Where both meet, a is 32 and the byte 31.
    dib.FillRectF(1.5f, 1, 4, 3.25f, kWhite);
    EXPECT_EQ(PixelAt(dib, 1, 1), 0x7F7F7F7Fu); // half a pixel wide
    EXPECT_EQ(PixelAt(dib, 2, 1), kWhite);
    EXPECT_EQ(PixelAt(dib, 3, 2), kWhite);
    EXPECT_EQ(PixelAt(dib, 4, 2), 0u);
    EXPECT_EQ(PixelAt(dib, 2, 3), 0x3F3F3F3Fu); // a quarter of a pixel high
    EXPECT_EQ(PixelAt(dib, 1, 3), 0x1F1F1F1Fu); // an eighth: both borders
    EXPECT_EQ(PixelAt(dib, 2, 0), 0u);
    EXPECT_EQ(PixelAt(dib, 2, 4), 0u);

    TDIB row(6, 3);
    row.FillRectF(0, 1, 6, 2, kWhite, 0.5f); // a whole pixel row at half opacity
    EXPECT_EQ(test::Picture(row, 0x7F7F7F7F), "......\n######\n......\n");
}

TEST(ShapesTest, RectangleFramesAsPictures) {
    struct Case {
        const char* name;
        void (*draw)(TDIB&);
        const char* picture;
    } cases[] = {
        {"outline 1",
         [](TDIB& d) {
             d.RectOutline({1, 1, 7, 6}, kWhite, 256, 1);
         },
         "........\n"
         ".######.\n"
         ".#....#.\n"
         ".#....#.\n"
         ".#....#.\n"
         ".######.\n"
         "........\n"},
        {"outline 2",
         [](TDIB& d) {
             d.RectOutline({0, 0, 7, 7}, kWhite, 256, 2);
         },
         "#######.\n"
         "#######.\n"
         "##...##.\n"
         "##...##.\n"
         "##...##.\n"
         "#######.\n"
         "#######.\n"},
        {"outline thicker than the rect",
         [](TDIB& d) {
             d.RectOutline({1, 1, 4, 4}, kWhite, 256, 5);
         },
         "........\n"
         ".###....\n"
         ".###....\n"
         ".###....\n"
         "........\n"
         "........\n"
         "........\n"},
        {"framed fill",
         [](TDIB& d) {
             d.FramedFill({0, 0, 6, 5}, kWhite, 0xFF000001, 256, 1);
         },
         "######..\n"
         "#????#..\n"
         "#????#..\n"
         "#????#..\n"
         "######..\n"
         "........\n"
         "........\n"},
        {"bevel",
         [](TDIB& d) {
             // The second colour owns the top right and bottom left corners as well as the right
             // and bottom sides, so both sides of the first colour stop one pixel short.
             d.Bevel({1, 1, 6, 5}, kWhite, 0xFF000001, 256);
         },
         "........\n"
         ".####?..\n"
         ".#...?..\n"
         ".#...?..\n"
         ".?????..\n"
         "........\n"
         "........\n"},
    };
    for (const auto& c : cases) {
        TDIB dib(8, 7);
        c.draw(dib);
        EXPECT_EQ(Picture(dib, kWhite), c.picture) << c.name;
    }
}

TEST(ShapesTest, RoundedFrameDegenerateCases) {
    TDIB thin(12, 3);
    thin.RoundedFrame({1, 1, 11, 2}, 4, 1, kWhite, 256);
    EXPECT_EQ(Picture(thin, kWhite), "............\n.##########.\n............\n");

    TDIB square(12, 12);
    TDIB outline(12, 12);
    square.RoundedFrame({1, 1, 11, 10}, 0, 2, kWhite, 256);
    outline.RectOutline({1, 1, 11, 10}, kWhite, 256, 2);
    EXPECT_EQ(Picture(square, kWhite), Picture(outline, kWhite));

    TDIB clamped(18, 18);
    TDIB eight(18, 18);
    // A 16 x 16 rectangle allows a radius of at most half its side, so 20 has to draw the same as
    // 8.
    clamped.RoundedFrame({1, 1, 17, 17}, 20, 2, kWhite, 256);
    eight.RoundedFrame({1, 1, 17, 17}, 8, 2, kWhite, 256);
    EXPECT_EQ(Picture(clamped, kWhite), Picture(eight, kWhite));
    EXPECT_NE(Picture(eight, kWhite), Picture(square, kWhite));
}

TEST(ShapesTest, RoundedFrameCornersAreClippedRings) {
    // Radius 4 and thickness 4: each corner is a ring from 1 to 5 inside its 4 x 4 square.
    TDIB frame(20, 16);
    frame.RoundedFrame({0, 0, 20, 16}, 4, 4, kWhite, 256);

    TDIB expected(20, 16);
    const Rect squares[] = {{0, 0, 4, 4}, {16, 0, 20, 4}, {0, 12, 4, 16}, {16, 12, 20, 16}};
    // The centres are pixel indices, so the far ones are 20 - 1 - 4 = 15 and 16 - 1 - 4 = 11. That
    // keeps the corners symmetric: pixels 0 and 19 both lie 4 from their centre.
    const float centres[][2] = {{4, 4}, {15, 4}, {4, 11}, {15, 11}};
    for (int i = 0; i < 4; ++i) {
        // Without the clip each whole ring would spill over the straight bands and the inside.
        expected.SetClipRect(squares[i]);
        expected.Ring(centres[i][0], centres[i][1], 1, 5, kWhite, 1.0f);
    }
    expected.ResetClip();
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool inCorner = (x < 4 || x >= 16) && (y < 4 || y >= 12);
            if (inCorner) {
                EXPECT_EQ(PixelAt(frame, x, y), PixelAt(expected, x, y)) << x << "," << y;
            } else {
                const bool inBand = x < 4 || x >= 16 || y < 4 || y >= 12;
                EXPECT_EQ(PixelAt(frame, x, y), inBand ? kWhite : 0u) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(PixelAt(frame, 0, 0), 0u);     // the very corner stays outside
    EXPECT_EQ(PixelAt(frame, 3, 3), kWhite); // the solid part of the ring
    // Whatever the corners need, the caller's clip has to be in place again after the call.
    EXPECT_EQ(frame.GetClipRect(), (Rect{0, 0, 20, 16}));
}

TEST(ShapesTest, SquareCornersOfFramesAndFills) {
    TDIB frame(10, 8);
    // With every corner flag false the radius of 3 must have no effect.
    frame.RoundedFrame({0, 0, 10, 8}, 3, 1, kWhite, 128, {false, false, false, false});
    TDIB outline(10, 8);
    outline.RectOutline({0, 0, 10, 8}, kWhite, 128, 1);
    // Half alpha shows any pixel that was blended twice.
    EXPECT_EQ(Picture(frame, 0x7F7F7F7F), Picture(outline, 0x7F7F7F7F));
    EXPECT_EQ(Picture(frame, 0x7F7F7F7F).find('?'), std::string::npos);

    TDIB fill(10, 8);
    // Only the first and last flags are true, which rounds the top left and bottom right corners;
    // the other two stay filled to the last pixel.
    fill.FillRoundedRect({0, 0, 10, 8}, 3, kWhite, 256, {true, false, false, true});
    EXPECT_EQ(PixelAt(fill, 0, 0), 0u);
    EXPECT_EQ(PixelAt(fill, 9, 0), kWhite);
    EXPECT_EQ(PixelAt(fill, 0, 7), kWhite);
    EXPECT_EQ(PixelAt(fill, 9, 7), 0u);
    EXPECT_EQ(PixelAt(fill, 2, 2), kWhite);
    EXPECT_EQ(PixelAt(fill, 5, 4), kWhite);
}

TEST(ShapesTest, RingCoverage) {
    TDIB dib(21, 21);
    // For a pixel at distance d the coverage is (r * r - d * d) / 2r, capped at 1. At d = 4 that
    // is 9 / 10; 0.9 * 256 rounds to 230, and 255 * 230 >> 8 is 229.
    dib.Ring(10, 10, 0, 5, kWhite, 1.0f);
    EXPECT_EQ(PixelAt(dib, 10, 10), kWhite);
    EXPECT_EQ(PixelAt(dib, 13, 10), kWhite); // d = 3: (25 - 9) / 10 caps at 1
    EXPECT_EQ(ByteAt(dib, 14, 10, 0), 229);  // d = 4: coverage 0.9, a = 230
    EXPECT_EQ(PixelAt(dib, 15, 10), 0u);     // d = 5
    EXPECT_EQ(PixelAt(dib, 14, 14), 0u);     // d > 5
    EXPECT_EQ(PixelAt(dib, 10, 4), 0u);

    TDIB ring(41, 41);
    // The inner edge adds a second factor, (d * d - ri * ri) / 2ri, with ri one less than the
    // inner radius, here 3. It is 0 at d = 3 and above 1 at d = 4, so the solid band starts at the
    // given inner radius.
    ring.Ring(20, 20, 4, 8, kWhite, 1.0f);
    EXPECT_EQ(PixelAt(ring, 20, 20), 0u);     // the hole
    EXPECT_EQ(PixelAt(ring, 23, 20), 0u);     // d = 3 = inner radius - 1
    EXPECT_EQ(PixelAt(ring, 24, 20), kWhite); // d = 4: (16 - 9) / 6 caps at 1
    EXPECT_EQ(PixelAt(ring, 26, 20), kWhite);
    EXPECT_EQ(ByteAt(ring, 27, 20, 0), 239); // d = 7: coverage 15 / 16, a = 240
    EXPECT_EQ(PixelAt(ring, 28, 20), 0u);

    TDIB faint(21, 21);
    // Opacity applies after the cap: the centre has 25 / 10 capped to 1, and 0.5 then gives a =
    // 128 and the byte 127. Applied before the cap, 2.5 * 0.5 would still draw solid white.
    faint.Ring(10, 10, 0, 5, kWhite, 0.5f);
    EXPECT_EQ(ByteAt(faint, 10, 10, 2), 127);
}

// Bounds far beyond any bitmap are clamped, not converted unchecked (undefined behaviour,
// which the sanitizer build reports).
TEST(ShapesTest, HugeShapesCoverTheBitmapOrNothing) {
    TDIB disc(8, 8);
    disc.Ring(4, 4, 0, 3e9f, kWhite, 1.0f);
    TDIB far(8, 8);
    far.Ring(3e9f, -3e9f, 0, 5, kWhite, 1.0f);
    TDIB line(8, 8);
    // 3e9 does not fit a 32-bit int, whose largest value is 2147483647, so the ends must be
    // limited while they are still floats.
    line.ThickLine(-3e9f, 4, 3e9f, 4, 1, kWhite, 1.0f);
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(PixelAt(disc, x, x), kWhite) << x;
        EXPECT_EQ(PixelAt(far, x, x), 0u) << x;
        EXPECT_EQ(PixelAt(line, x, 4), kWhite) << x;
        EXPECT_EQ(PixelAt(line, x, 0), 0u) << x;
    }
}

TEST(ShapesTest, DiscsHaveNoGapsAndStayInside) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> centre(10.0f, 30.0f);
    std::uniform_real_distribution<float> radius(1.5f, 12.0f);
    for (int i = 0; i < 40; ++i) {
        const float cx = centre(random);
        const float cy = centre(random);
        const float r = radius(random);
        TDIB dib(40, 40);
        dib.Ring(cx, cy, 0, r, kWhite, 1.0f);
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                // Pixels between the two conditions below are partly covered and not checked here.
                // The margin of 1e-3 leaves out pixels right on the limit, where rounding could go
                // either way.
                const float d = std::hypot(x - cx, y - cy);
                // Full coverage wherever (r^2 - d^2) / 2r reaches 1, about r - 1 inwards.
                if (d * d <= r * r - 2.0f * r - 1e-3f) {
                    ASSERT_EQ(PixelAt(dib, x, y), kWhite) << cx << "," << cy << " r " << r;
                } else if (d >= r) {
                    ASSERT_EQ(PixelAt(dib, x, y), 0u) << cx << "," << cy << " r " << r;
                }
            }
        }
    }
}

// The coverage models written out pixel by pixel over a generous box, as the reference for the
// routines' row spans and skipped holes.
uint8_t RingReference(float x, float y, float cx, float cy, float rIn, float rOut) {
    const float d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    // Negative outside the ring, and cut to 0 further down. The hole's factor is negative only
    // inside ri, so the two cannot multiply to a false positive as long as rIn - 1 stays below
    // rOut.
    float coverage = std::min(1.0f, (rOut * rOut - d2) / (2.0f * rOut));
    if (rIn > 1.0f) {
        // An inner radius of up to 1 makes no hole. The lower bound keeps the divisor away from
        // zero when rIn is barely above 1.
        const float ri = std::max(rIn - 1.0f, 1.0f / 1024.0f);
        coverage *= std::min(1.0f, (d2 - ri * ri) / (2.0f * ri));
    }
    const int a = std::min(int(std::nearbyint(std::max(coverage, 0.0f) * 256.0f)), 256);
    return uint8_t(255 * a >> 8);
}

uint8_t LineReference(float x, float y, float x1, float y1, float x2, float y2, float w) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    // t is the pixel's place along the line, 0 at the start and 1 at the end. Beyond either end
    // the distance is taken to that end point, which gives the round ends.
    const float t = ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy);
    float ex = x - x1;
    float ey = y - y1;
    if (t >= 1.0f) {
        ex = x - x2;
        ey = y - y2;
    } else if (t > 0.0f) {
        ex -= t * dx;
        ey -= t * dy;
    }
    // Coverage is w - d: full up to one pixel inside the half width, zero from the half width on.
    // With w = 2 and d = 1.5, a is 128.
    const int a =
        int(std::nearbyint(std::min(256.0f, (w - std::sqrt(ex * ex + ey * ey)) * 256.0f)));
    return a >= 256 ? 255 : a > 0 ? uint8_t(255 * a >> 8) : 0;
}

TEST(ShapesTest, RingsAndLinesMatchTheCoverageModelEverywhere) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> place(12.0f, 36.0f);
    std::uniform_real_distribution<float> size(0.5f, 11.0f);
    for (int i = 0; i < 60; ++i) {
        const float cx = place(random);
        const float cy = place(random);
        const float a = size(random);
        const float b = size(random);
        const float rIn = i % 3 == 0 ? 0.0f : std::min(a, b);
        // The extra 0.5 keeps the band from vanishing when a and b are nearly equal. The radius
        // stays within 11.5, so with centres from 12 to 36 the ring fits the bitmap.
        const float rOut = std::max(a, b) + 0.5f;
        TDIB ring(48, 48);
        ring.Ring(cx, cy, rIn, rOut, kWhite, 1.0f);
        const float x2 = place(random);
        const float y2 = place(random);
        const float w = size(random) / 3.0f + 0.3f;
        TDIB line(48, 48);
        line.ThickLine(cx, cy, x2, y2, w, kWhite);
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 48; ++x) {
                ASSERT_EQ(ByteAt(ring, x, y, 0), RingReference(x, y, cx, cy, rIn, rOut))
                    << "ring " << cx << "," << cy << " " << rIn << ".." << rOut << " at " << x
                    << "," << y;
                ASSERT_EQ(ByteAt(line, x, y, 0), LineReference(x, y, cx, cy, x2, y2, w))
                    << "line " << cx << "," << cy << " to " << x2 << "," << y2 << " w " << w
                    << " at " << x << "," << y;
            }
        }
    }
}

TEST(ShapesTest, ThickLineCoverage) {
    TDIB dib(20, 20);
    // The 2 is the half width. A centre line at 10.5 lies 0.5 from rows 10 and 11, and 1.5 from
    // rows 9 and 12.
    dib.ThickLine(5, 10.5f, 15, 10.5f, 2, kWhite);
    EXPECT_EQ(PixelAt(dib, 10, 10), kWhite); // d = 0.5
    EXPECT_EQ(ByteAt(dib, 10, 12, 0), 127);  // d = 1.5: a = 128
    EXPECT_EQ(ByteAt(dib, 10, 9, 0), 127);
    EXPECT_EQ(PixelAt(dib, 10, 13), 0u); // d = 2.5
    EXPECT_EQ(PixelAt(dib, 10, 8), 0u);

    TDIB exact(20, 20);
    exact.ThickLine(5, 10, 15, 10, 2, kWhite);
    EXPECT_EQ(PixelAt(exact, 10, 12), 0u);     // d = 2
    EXPECT_EQ(PixelAt(exact, 10, 11), kWhite); // d = 1
    EXPECT_EQ(PixelAt(exact, 4, 10), kWhite);  // round end, d = 1
    EXPECT_EQ(PixelAt(exact, 3, 10), 0u);
    EXPECT_EQ(PixelAt(exact, 16, 10), kWhite);
    EXPECT_EQ(PixelAt(exact, 17, 10), 0u);
}

TEST(ShapesTest, ThickLineEndTrims) {
    TDIB trimmed(20, 20);
    // Both ends move inwards by the half width, to 7 and 13, so that the round ends finish at the
    // given points: pixel 6 is at d = 1 and solid, pixel 5 at d = 2 and empty.
    trimmed.ThickLine(5, 10, 15, 10, 2, kWhite, 0xFF00FF00u);
    EXPECT_EQ(PixelAt(trimmed, 5, 10), 0u); // the end pulled in to 7
    EXPECT_EQ(PixelAt(trimmed, 6, 10), kWhite);
    EXPECT_EQ(PixelAt(trimmed, 14, 10), kWhite);
    EXPECT_EQ(PixelAt(trimmed, 15, 10), 0u);

    TDIB startOnly(20, 20);
    // This value trims the start alone; the far end stays at 15, and its round end still fills
    // pixel 16.
    startOnly.ThickLine(5, 10, 15, 10, 2, kWhite, 0x0000FF00u);
    EXPECT_EQ(PixelAt(startOnly, 5, 10), 0u);
    EXPECT_EQ(PixelAt(startOnly, 16, 10), kWhite);

    // Shorter than twice the half width: a dot of radius w at the midpoint (10.5, 10).
    TDIB dot(20, 20);
    dot.ThickLine(10, 10, 11, 10, 2, kWhite, 0xFF00FF00u);
    EXPECT_EQ(PixelAt(dot, 10, 10), kWhite);
    EXPECT_EQ(PixelAt(dot, 11, 10), kWhite);
    EXPECT_EQ(ByteAt(dot, 12, 10, 0), 127); // d = 1.5
    EXPECT_EQ(ByteAt(dot, 9, 10, 0), 127);
    EXPECT_EQ(PixelAt(dot, 13, 10), 0u);
    EXPECT_EQ(PixelAt(dot, 8, 10), 0u);
}

TEST(ShapesTest, AntiAliasedRoutinesFollowPixelModeAndOrigin) {
    TDIB dib(20, 20);
    dib.FillRect({0, 0, 20, 20}, 0xFF202020);
    dib.SetPixelMode(PixelMode::Add);
    dib.MoveOrigin(5, 5);
    // Origin plus centre is pixel (10, 10). Adding 0x10 to 0x20 gives 0x30, and the colour's zero
    // alpha leaves the 0xFF alone.
    dib.Ring(5, 5, 0, 3, 0x00101010, 1.0f);
    EXPECT_EQ(PixelAt(dib, 10, 10), 0xFF303030u);
    dib.SetPixelMode(PixelMode::Subtract);
    // Shifted by the origin, the line runs along row 5 from column 0 to 19. Row 6 is at d = 1,
    // equal to the half width, and keeps the background.
    dib.ThickLine(-5, 0, 14, 0, 1, 0x00101010);
    EXPECT_EQ(PixelAt(dib, 0, 5), 0xFF101010u);
    EXPECT_EQ(PixelAt(dib, 0, 6), 0xFF202020u);
}

} // namespace
} // namespace varnel
