/*
 * Draws small known patterns into bitmaps and reads single pixels or bytes back, covering
 * geometry, clipping, pixel modes, copying, stretching, blending, the pool of temporary bitmaps
 * and image strips. Pixel values read as 0xAARRGGBB, with the bytes in memory in the order blue,
 * green, red, alpha; 24-bit pixels lack the last. Rectangles are left, top, right, bottom, and the
 * right and bottom edges lie outside. Copy and blend methods are called on the source and take the
 * destination as an argument.
 */
#include "graphics/DIB.h"

#include "PixelProbe.h"

#include <gtest/gtest.h>

#include <random>

namespace varnel {
namespace {

using test::ByteAt;
using test::PixelAt;

// The stride is the row's bits rounded up to a multiple of 32, in bytes: 33 pixels of 1 bit need
// two words, so 8, and 3 pixels of 24 bits fill 9 bytes, so 12.
TEST(DIBTest, StrideRoundsRowsUpToWholeWords) {
    struct Case {
        int width, bitCount, stride;
    } cases[] = {{1, 32, 4}, {3, 24, 12}, {1, 24, 4}, {4, 24, 12}, {5, 8, 8},
                 {3, 1, 4},  {33, 1, 8},  {3, 16, 8}, {7, 4, 4},   {9, 4, 8}};
    for (const auto& c : cases) {
        TDIB dib(c.width, 2, c.bitCount);
        EXPECT_EQ(dib.Stride(), c.stride) << c.width << " x " << c.bitCount;
        EXPECT_EQ(dib.Image().size, size_t(c.stride) * 2);
    }
}

TEST(DIBTest, GeometryChanges) {
    // The constructor raises sizes below 1 to 1, whereas SetSize with a width of 0 further down
    // leaves the bitmap empty.
    TDIB dib(0, -3);
    EXPECT_EQ(dib.Width(), 1);
    EXPECT_EQ(dib.Height(), 1);

    dib.SetSize(8, 6, 32);
    // Kept to show that an unchanged size does not allocate again; the address must stay the same.
    uint8_t* bits = dib.Bits();
    dib.SetClipRect({1, 1, 2, 2});
    dib.SetSize(8, 6, 32); // unchanged geometry keeps pixels and clip
    EXPECT_EQ(dib.Bits(), bits);
    EXPECT_EQ(dib.GetClipRect(), (Rect{1, 1, 2, 2}));

    // A real change of size drops the old clip and opens it to the whole new area.
    dib.SetSize(9, 6, 32);
    EXPECT_EQ(dib.GetClipRect(), (Rect{0, 0, 9, 6}));
    dib.SetWidth(4);
    EXPECT_EQ(dib.Width(), 4);
    EXPECT_EQ(dib.Height(), 6);
    EXPECT_EQ(dib.BitCount(), 32);

    dib.SetSize(0, 5, 32);
    EXPECT_TRUE(dib.Empty());
    dib.FillRect({0, 0, 10, 10}, 0xFFFFFFFF); // draws nothing and does not crash

    TDIB empty;
    // A missing width becomes 1, and a bitmap that never had a format gets 8 bits per pixel.
    empty.SetHeight(3);
    EXPECT_EQ(empty.Width(), 1);
    EXPECT_EQ(empty.Height(), 3);
    EXPECT_EQ(empty.BitCount(), 8);
}

TEST(DIBTest, PixelsAreSharedUntilGeometryChanges) {
    TDIB a(4, 4);
    TDIB b;
    b.Assign(a);
    EXPECT_TRUE(b.SharesPixelsWith(a));
    // Sharing is not copy-on-write: what is drawn through b shows up in a. Only a change of
    // geometry, as below, gives b pixels of its own.
    b.FillRect({0, 0, 1, 1}, 0x11223344);
    EXPECT_EQ(PixelAt(a, 0, 0), 0x11223344u);

    b.SetSize(5, 4, 32);
    EXPECT_FALSE(b.SharesPixelsWith(a));
    EXPECT_EQ(PixelAt(a, 0, 0), 0x11223344u);

    auto copy = TDIB::CreateCopy(a, true);
    EXPECT_FALSE(copy->SharesPixelsWith(a));
    EXPECT_EQ(PixelAt(*copy, 0, 0), 0x11223344u);
    // Without the content flag the copy starts out with zero pixels.
    EXPECT_EQ(PixelAt(*TDIB::CreateCopy(a, false), 0, 0), 0u);
}

TEST(DIBTest, RefusedMemoryRaisesAndKeepsTheOldImage) {
    TDIB dib(4, 4);
    dib.FillRect({0, 0, 4, 4}, 0xFF0000FF);
    try {
        // 100000 x 100000 pixels of 4 bytes come to 40,000,000,000 bytes. The failure must come
        // before the old image is given up, which the checks after the catch rely on.
        dib.SetSize(100000, 100000, 32);
        FAIL() << "expected EOutOfResources";
    } catch (const EOutOfResources& e) {
        EXPECT_STREQ(e.what(), "DIB cannot be made");
    }
    EXPECT_EQ(dib.Width(), 4);
    EXPECT_EQ(PixelAt(dib, 3, 3), 0xFF0000FFu);
    EXPECT_THROW(TDIB(70000, 70000), EOutOfResources);
    // Rows too wide for a 32-bit stride: narrowed unchecked it would wrap to 0 bytes.
    EXPECT_THROW(TDIB(1 << 30, 1), EOutOfResources);
    // 2^29 pixels of 4 bytes make 2^31, just one more than a 32-bit signed stride can hold.
    EXPECT_THROW(TDIB(1 << 29, 1), EOutOfResources);
}

TEST(DIBTest, OriginAndClipRoundTrip) {
    TDIB dib(40, 30);
    dib.SetClipRect({2, 3, 20, 25});
    // Moving the origin renames the coordinates but leaves the same pixels clipped, so the offset
    // is subtracted from each edge: 2 - 10 = -8, 3 - 5 = -2, 20 - 10 = 10, 25 - 5 = 20.
    dib.MoveOrigin(10, 5);
    EXPECT_EQ(dib.GetClipRect(), (Rect{-8, -2, 10, 20}));
    EXPECT_EQ(dib.PixelAddress(0, 0), dib.Bits() + 5 * dib.Stride() + 10 * 4);
    // ScanLine counts from the moved origin in both directions: row 2 is pixel row 7, and the
    // address already includes the 10 pixels to the left.
    EXPECT_EQ(dib.ScanLine(2), dib.Bits() + 7 * dib.Stride() + 10 * 4);

    // Drawing at the origin lands at (10, 5) of the pixels.
    dib.FillRect({0, 0, 1, 1}, 0xFFABCDEF);
    EXPECT_EQ(PixelAt(dib, 10, 5), 0xFFABCDEFu);

    // Moves are relative and add up, so the opposite move restores both the clip and the
    // addresses.
    dib.MoveOrigin(-10, -5);
    EXPECT_EQ(dib.GetClipRect(), (Rect{2, 3, 20, 25}));
    EXPECT_EQ(dib.PixelAddress(0, 0), dib.Bits());

    dib.MoveOrigin(7, 7);
    // Opens the clip to the whole bitmap as seen from the origin at (7, 7), hence 0 - 7 to 40 - 7
    // across and 0 - 7 to 30 - 7 down.
    dib.ResetClip();
    EXPECT_EQ(dib.GetClipRect(), (Rect{-7, -7, 33, 23}));
}

TEST(DIBTest, ClipQueriesAndEmptyClip) {
    TDIB dib(20, 20);
    dib.SetClipRect({5, 5, 15, 15});

    Rect r{0, 0, 10, 8};
    // Cuts the rectangle in place and reports whether anything is left; the bitmap's own clip is
    // not changed by this or by RectVisible.
    EXPECT_TRUE(dib.ClipToRect(r));
    EXPECT_EQ(r, (Rect{5, 5, 10, 8}));
    EXPECT_TRUE(dib.RectVisible({14, 14, 30, 30}));
    // Starts at 15, the clip's right edge, which is already outside.
    EXPECT_FALSE(dib.RectVisible({15, 0, 30, 30}));
    EXPECT_EQ(dib.GetClipRect(), (Rect{5, 5, 15, 15}));

    const Rect saved = dib.GetClipRect();
    // An intersection without any area is stored as the zero rectangle. It must block all drawing
    // and not be taken for "no clip", which the three drawing calls below check.
    EXPECT_FALSE(dib.IntersectClip({16, 16, 18, 18}));
    EXPECT_EQ(dib.GetClipRect(), Rect{});
    EXPECT_TRUE(dib.ClipIsEmpty());
    dib.FillRect({0, 0, 20, 20}, 0xFFFFFFFF);
    dib.Ring(10, 10, 0, 8, 0xFFFFFFFF);
    dib.ThickLine(0, 0, 19, 19, 3, 0xFFFFFFFF);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            ASSERT_EQ(PixelAt(dib, x, y), 0u) << x << "," << y;
        }
    }

    // SetClipRect replaces the clip and can widen it again, while IntersectClip only narrows it;
    // that is why the clip was saved before.
    dib.SetClipRect(saved);
    EXPECT_TRUE(dib.IntersectClip({0, 0, 8, 8}));
    EXPECT_EQ(dib.GetClipRect(), (Rect{5, 5, 8, 8}));
    dib.FillRect({0, 0, 20, 20}, 0xFFFFFFFF);
    EXPECT_EQ(PixelAt(dib, 5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(dib, 7, 7), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(dib, 8, 7), 0u);
    EXPECT_EQ(PixelAt(dib, 4, 5), 0u);
}

// Start pixel (blue 16, green 32, red 64, alpha 128) and colour (128, 240, 0, 255).
constexpr uint32_t kStart = 0x80402010;
constexpr uint32_t kColour = 0xFF00F080;

TEST(DIBTest, PixelModesPerChannel) {
    // Normal moves each byte by (colour - start) * alpha / 256: at 64, blue is 16 + 112 * 64 / 256
    // = 44. Add and Subtract apply colour * alpha / 256 and stop at 255 and 0: green 32 + 60 = 92,
    // alpha 128 - 63 = 65. OneChannel mixes like Normal but in the one byte given by channel,
    // counted from blue as 0; the other modes change all four.
    struct Case {
        PixelMode mode;
        int channel;
        int alpha;
        uint8_t b, g, r, a;
    } cases[] = {
        {PixelMode::Normal, 3, 256, 128, 240, 0, 255},
        {PixelMode::Normal, 3, 64, 44, 84, 48, 159},
        {PixelMode::Normal, 3, 90, 55, 105, 41, 172}, // rounded down, also towards a darker red
        {PixelMode::Add, 3, 256, 144, 255, 64, 255},
        {PixelMode::Add, 3, 64, 48, 92, 64, 191},
        {PixelMode::Subtract, 3, 256, 0, 0, 64, 0},
        {PixelMode::Subtract, 3, 64, 0, 0, 64, 65},
        {PixelMode::OneChannel, 3, 256, 16, 32, 64, 255},
        {PixelMode::OneChannel, 3, 64, 16, 32, 64, 159},
        {PixelMode::OneChannel, 1, 64, 16, 84, 64, 128},
        {PixelMode::OneChannel, 1, 256, 16, 240, 64, 128}, // full coverage reaches the colour
    };
    for (const auto& c : cases) {
        TDIB dib(3, 1);
        dib.FillRect({0, 0, 3, 1}, kStart);
        // Set only after the background fill, which has to store kStart unmixed. The pixels to the
        // left and right of the drawn one show that nothing spills over.
        dib.SetPixelMode(c.mode, c.channel);
        dib.FillRect({1, 0, 2, 1}, kColour, c.alpha);
        const std::string what = "mode " + std::to_string(int(c.mode)) + " channel " +
                                 std::to_string(c.channel) + " alpha " + std::to_string(c.alpha);
        EXPECT_EQ(ByteAt(dib, 1, 0, 0), c.b) << what;
        EXPECT_EQ(ByteAt(dib, 1, 0, 1), c.g) << what;
        EXPECT_EQ(ByteAt(dib, 1, 0, 2), c.r) << what;
        EXPECT_EQ(ByteAt(dib, 1, 0, 3), c.a) << what;
        EXPECT_EQ(PixelAt(dib, 0, 0), kStart) << what;
        EXPECT_EQ(PixelAt(dib, 2, 0), kStart) << what;
    }
}

TEST(DIBTest, TwentyFourBitPixelsUseThreeBytes) {
    TDIB dib(3, 2, 24);
    dib.FillRect({1, 0, 2, 1}, kColour);
    EXPECT_EQ(PixelAt(dib, 1, 0), kColour & 0xFFFFFF);
    EXPECT_EQ(PixelAt(dib, 0, 0), 0u);
    EXPECT_EQ(ByteAt(dib, 2, 0, 0), 0); // the next pixel starts right after three bytes
    dib.FillRect({0, 1, 3, 2}, kStart);
    dib.FillRect({1, 1, 2, 2}, kColour, 64);
    EXPECT_EQ(PixelAt(dib, 1, 1), 0x30542Cu); // 44, 84, 48 as in 32 bits
    // Three pixels take bytes 0 to 8 of a 12-byte row, so byte 9 is the first of the padding.
    EXPECT_EQ(dib.Bits()[9], 0);              // the row padding stays untouched
}

TEST(DIBTest, CopyRectConvertsAndClips) {
    TDIB src(4, 4);
    src.FillRect({0, 0, 4, 4}, 0x80112233);
    src.FillRect({1, 1, 2, 2}, 0x40AABBCC);

    TDIB dst(6, 6);
    dst.SetClipRect({0, 0, 3, 6});
    // The copy carries the alpha byte over as it is and blends nothing: source pixel (1, 1)
    // arrives at (2, 2) still as 0x40AABBCC.
    src.CopyRect(dst, 1, 1, {0, 0, 4, 4});
    EXPECT_EQ(PixelAt(dst, 1, 1), 0x80112233u);
    EXPECT_EQ(PixelAt(dst, 2, 2), 0x40AABBCCu);
    EXPECT_EQ(PixelAt(dst, 3, 2), 0u); // outside the destination clip
    EXPECT_EQ(PixelAt(dst, 0, 0), 0u);

    TDIB rgb(4, 4, 24);
    src.CopyRect(rgb, 0, 0, {1, 1, 3, 3});
    EXPECT_EQ(PixelAt(rgb, 0, 0), 0xAABBCCu);
    EXPECT_EQ(PixelAt(rgb, 1, 1), 0x112233u);

    TDIB back(4, 4);
    // Going from 24 to 32 bits there is no alpha to copy, so the pixels become opaque.
    rgb.CopyRect(back, 0, 0, {0, 0, 2, 2});
    EXPECT_EQ(PixelAt(back, 0, 0), 0xFFAABBCCu);
    EXPECT_EQ(PixelAt(back, 1, 0), 0xFF112233u);
    EXPECT_EQ(PixelAt(back, 2, 0), 0u);

    // A source rectangle reaching past the source only copies what exists.
    TDIB wide(8, 8);
    // The cut-off part still counts for the position: source pixel (0, 0) lies 2 pixels inside the
    // rectangle and so lands at 4 + 2 = 6, leaving (5, 5) untouched.
    src.CopyRect(wide, 4, 4, {-2, -2, 10, 10});
    EXPECT_EQ(PixelAt(wide, 6, 6), 0x80112233u);
    EXPECT_EQ(PixelAt(wide, 7, 7), 0x40AABBCCu);
    EXPECT_EQ(PixelAt(wide, 5, 5), 0u);
}

TEST(DIBTest, DrawStretchesWithNearestPixels) {
    TDIB src(2, 2);
    src.FillRect({0, 0, 1, 1}, 0xFF0000FF);
    src.FillRect({1, 0, 2, 1}, 0xFF00FF00);
    src.FillRect({0, 1, 1, 2}, 0xFFFF0000);
    src.FillRect({1, 1, 2, 2}, 0x80808080);

    TDIB dst(8, 6);
    dst.SetClipRect({0, 0, 5, 6});
    // The scale follows from the full target rectangle and not from its visible part: columns 1 to
    // 3 show source column 0, columns 4 to 6 column 1, and the clip then cuts at 5.
    src.Draw(dst, {1, 1, 7, 5}); // three times as wide, twice as high, partly clipped
    EXPECT_EQ(PixelAt(dst, 1, 1), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(dst, 3, 2), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(dst, 4, 2), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(dst, 3, 3), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(dst, 4, 4), 0x80808080u);
    EXPECT_EQ(PixelAt(dst, 5, 4), 0u); // clipped
    EXPECT_EQ(PixelAt(dst, 0, 0), 0u);
    EXPECT_EQ(PixelAt(dst, 1, 5), 0u);

    // Halving keeps every other pixel; into 24 bits the alpha byte is dropped.
    TDIB half(1, 1, 24);
    src.Draw(half, {0, 0, 1, 1});
    EXPECT_EQ(PixelAt(half, 0, 0), 0x0000FFu);
}

TEST(DIBTest, CopyRectOntoItselfOverlapping) {
    TDIB dib(1, 5);
    for (int y = 0; y < 5; ++y) {
        dib.FillRect({0, y, 1, y + 1}, uint32_t(y + 1));
    }
    // Each row moves down by one within the same pixels. A plain copy from the top would overwrite
    // rows before reading them and spread the 1 all the way down.
    dib.CopyRect(dib, 0, 1, {0, 0, 1, 4});
    for (int y = 1; y < 5; ++y) {
        EXPECT_EQ(PixelAt(dib, 0, y), uint32_t(y)) << y;
    }
}

// Blends a single source pixel onto a single destination pixel and returns the result, so a table
// row needs just two colours and an alpha.
uint32_t BlendOne(uint32_t dst, uint32_t src, int alpha) {
    TDIB s(1, 1);
    TDIB d(1, 1);
    s.FillRect({0, 0, 1, 1}, src);
    d.FillRect({0, 0, 1, 1}, dst);
    s.BlendRect(d, 0, 0, {0, 0, 1, 1}, alpha);
    return PixelAt(d, 0, 0);
}

TEST(DIBTest, BlendRectModes) {
    // Source colours are premultiplied, so they are added whole and only the destination is
    // weakened. For 0x80404040 at 128 the source becomes 32 with alpha 64, giving 32 + 201 * 191 /
    // 256 = 181, or 0xB5. A negative alpha mixes all four bytes by its size: 200 - 136 * 64 / 256
    // = 166, or 0xA6.
    struct Case {
        uint32_t dst, src;
        int alpha;
        uint32_t expected;
    } cases[] = {
        {0xFFC8C8C8, 0x00000000, 256, 0xFFC8C8C8}, // transparent source changes nothing
        {0x00000000, 0x00000000, 256, 0x00000000},
        {0x80C8C8C8, 0xFF102030, 256, 0xFF102030}, // opaque source replaces
        {0xFFC8C8C8, 0x80404040, 256, 0xFFA3A3A3}, // 64 + 201 * 127 / 256
        {0xFFC8C8C8, 0x80404040, 128, 0xFFB5B5B5}, // source halved first
        {0xFFC8C8C8, 0x80404040, 0, 0xFFC8C8C8},
        {0xFFC8C8C8, 0x80404040, -64, 0xE0A6A6A6}, // plain mix, alpha ignored
        {0x00FFFFFF, 0xFFFFFFFF, 256, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BlendOne(c.dst, c.src, c.alpha), c.expected)
            << std::hex << c.dst << " " << c.src << " " << std::dec << c.alpha;
    }
}

// Whole rows go four pixels at a time: every pixel of a long row must still follow the
// per-channel rule, d := s' + (d + 1) * (255 - s' alpha) / 256 clamped, s' = s * alpha / 256.
TEST(DIBTest, BlendRectRowsMatchThePerChannelRule) {
    std::mt19937 random(3);
    // A width of 37 is nine groups of four and one pixel over, so the remainder is tested along
    // with the groups.
    TDIB src(37, 3);
    TDIB dst(37, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 37; ++x) {
            const uint32_t a = random() % 256;
            // Mostly proper premultiplied colours, some with a colour above their alpha.
            const uint32_t top = x % 7 == 0 ? 256 : a + 1;
            // With top at alpha + 1 no colour byte exceeds the alpha; with 256 it may, and the sum
            // can then pass 255 and needs the clamp.
            const uint32_t colour =
                random() % top | (random() % top) << 8 | (random() % top) << 16 | a << 24;
            src.FillRect({x, y, x + 1, y + 1}, colour);
            dst.FillRect({x, y, x + 1, y + 1}, uint32_t(random()));
        }
    }
    // 256 takes the source as it is and 200 scales it. At 1 every source byte becomes 0, and the +
    // 1 in the rule keeps the destination exact: (200 + 1) * 255 / 256 = 200.
    for (const int alpha : {256, 200, 1}) {
        TDIB out(37, 3);
        // Blending changes its target, so each alpha starts from a fresh copy and dst stays as the
        // input for the expected values.
        dst.CopyRect(out, 0, 0, {0, 0, 37, 3});
        src.BlendRect(out, 0, 0, {0, 0, 37, 3}, alpha);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 37; ++x) {
                int s[4];
                for (int c = 0; c < 4; ++c) {
                    s[c] = alpha >= 256 ? ByteAt(src, x, y, c) : ByteAt(src, x, y, c) * alpha / 256;
                }
                // A second loop, because each channel needs the scaled alpha s[3], which the first
                // loop computes last.
                for (int c = 0; c < 4; ++c) {
                    const int expected =
                        std::min(255, s[c] + (ByteAt(dst, x, y, c) + 1) * (255 - s[3]) / 256);
                    ASSERT_EQ(ByteAt(out, x, y, c), expected)
                        << "alpha " << alpha << " at " << x << "," << y << " channel " << c;
                }
            }
        }
    }
}

TEST(DIBTest, AlphaBlendRectConstantAlpha) {
    TDIB s(2, 1);
    s.FillRect({0, 0, 2, 1}, 0xC8C8C8C8);
    // Between two 32-bit bitmaps the constant alone decides and the alpha byte is mixed like a
    // colour: 255 gives the source exactly although its own alpha is 0xC8. Larger values such as
    // 999 count as 255.
    for (const auto& [alpha, expected] :
         {std::pair{128, 0x95959595u}, {0, 0x64646464u}, {255, 0xC8C8C8C8u}, {999, 0xC8C8C8C8u}}) {
        TDIB d(2, 1);
        d.FillRect({0, 0, 2, 1}, 0x64646464);
        s.AlphaBlendRect(d, 0, 0, {0, 0, 1, 1}, alpha);
        EXPECT_EQ(PixelAt(d, 0, 0), expected) << alpha;
        EXPECT_EQ(PixelAt(d, 1, 0), 0x64646464u) << alpha;
    }
    // A 32-bit source onto 24 bits brings its own alpha: a transparent pixel leaves it.
    TDIB rgb(1, 1, 24);
    rgb.FillRect({0, 0, 1, 1}, 0x646464);
    TDIB clear(1, 1);
    // A new bitmap starts with zero pixels, so this source is fully transparent even at the full
    // constant.
    clear.AlphaBlendRect(rgb, 0, 0, {0, 0, 1, 1}, 255);
    EXPECT_EQ(PixelAt(rgb, 0, 0), 0x646464u);
}

TEST(DIBTest, TemporaryPoolReusesFreeEntries) {
    // The asserted sizes and addresses depend on which entries are free, so earlier use of the
    // pool in the same process could change them.
    TDIB& a = AcquireTempDIB(0, -3, DIBMemory::Section);
    EXPECT_EQ(a.Width(), 1);
    EXPECT_EQ(a.Height(), 1);
    EXPECT_EQ(a.GetClipRect(), (Rect{0, 0, 1, 1}));
    ReleaseTempDIB(a);
    // A released entry is marked in its clip rectangle, and the reference to it stays valid
    // because the pool keeps the object.
    EXPECT_EQ(a.GetClipRect().left, TDIB::kPoolFreeMarker);
    EXPECT_EQ(&AcquireTempDIB(1, 1, DIBMemory::Section), &a);

    // In use, so a second request gets a new entry.
    TDIB& b = AcquireTempDIB(5, 5, DIBMemory::MemoryOnly);
    EXPECT_NE(&b, &a);
    ReleaseTempDIB(a);

    // A free entry too small is rebuilt to exactly the asked size; a larger one is kept.
    TDIB& grown = AcquireTempDIB(30, 20, DIBMemory::Section);
    EXPECT_EQ(&grown, &a);
    EXPECT_EQ(grown.Width(), 30);
    EXPECT_EQ(grown.Height(), 20);
    ReleaseTempDIB(grown);
    // The entry keeps its 30 pixels of width but is clipped to the 10 x 10 asked for, so a user
    // must go by the clip and not by Width().
    TDIB& kept = AcquireTempDIB(10, 10, DIBMemory::Section);
    EXPECT_EQ(&kept, &a);
    EXPECT_EQ(kept.Width(), 30);
    EXPECT_EQ(kept.GetClipRect(), (Rect{0, 0, 10, 10}));
    ReleaseTempDIB(kept);

    // A memory-only entry gives its pixels back and is not handed out for a section.
    ReleaseTempDIB(b);
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(&AcquireTempDIB(2, 2, DIBMemory::Section), &a);
    TDIB& again = AcquireTempDIB(3, 3, DIBMemory::MemoryOnly);
    EXPECT_EQ(&again, &b);
    EXPECT_EQ(again.Width(), 3);
    EXPECT_TRUE(again.MemoryOnly());
    ReleaseTempDIB(again);
    ReleaseTempDIB(a);

    TDIB stranger(2, 2);
    try {
        // Only bitmaps that came from the pool can be released to it.
        ReleaseTempDIB(stranger);
        FAIL() << "expected EInvalidDIB";
    } catch (const EInvalidDIB& e) {
        EXPECT_STREQ(e.what(), "Invalid DIB");
    }
}

TEST(DIBTest, StripGeometry) {
    TDIBmp strip(100, 20);
    EXPECT_EQ(strip.ILCount(), 1);
    EXPECT_EQ(strip.ImageRect(0), (Rect{0, 0, 100, 20}));
    // A positive count divides the strip, rounding up: 100 / 3 gives a width of 34, and the images
    // start at 34 and 67. Neighbours may thus share a column, and the last rectangle ends at 101.
    strip.SetILCount(3);
    EXPECT_EQ(strip.ImageWidth(), 34);
    EXPECT_EQ(strip.ImageRect(1), (Rect{34, 0, 68, 20}));
    EXPECT_EQ(strip.ImageRect(2), (Rect{67, 0, 101, 20}));
    strip.SetILCount(4);
    EXPECT_EQ(strip.ImageWidth(), 25);
    EXPECT_EQ(strip.ImageRect(3), (Rect{75, 0, 100, 20}));
    // A negative count gives the image width directly, here 20, so image 2 starts at 40.
    strip.SetILCount(-20);
    EXPECT_EQ(strip.ImageWidth(), 20);
    EXPECT_EQ(strip.ImageRect(2), (Rect{40, 0, 60, 20}));

    TDIBmp other;
    other.Assign(strip);
    EXPECT_EQ(other.ILCount(), -20);
}

TEST(DIBTest, StripFollowsADensityChange) {
    TDIBmp strip(20, 10);
    strip.SetILCount(2);
    strip.FillRect({0, 0, 10, 10}, 0xFFFF0000);
    strip.FillRect({10, 0, 20, 10}, 0xFF0000FF);
    strip.ChangeDensity(72); // below 96: ignored
    EXPECT_EQ(strip.Width(), 20);
    strip.ChangeDensity(192);
    EXPECT_EQ(strip.PixelsPerInch(), 192);
    EXPECT_EQ(strip.Width(), 40);
    EXPECT_EQ(strip.Height(), 20);
    EXPECT_EQ(strip.ILCount(), 2);
    // The border between the images moves from 10 to 20; the probes at 18 and 21 lie close to it
    // on either side and must show unmixed colours.
    EXPECT_EQ(PixelAt(strip, 5, 5), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(strip, 18, 19), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(strip, 21, 0), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(strip, 39, 19), 0xFF0000FFu);

    TDIBmp cells(30, 10);
    cells.SetILCount(-10);
    // 144 is 1.5 times 96. A negative count is a width and grows with the strip, from -10 to -15,
    // while the positive count above stayed at 2.
    cells.ChangeDensity(144);
    EXPECT_EQ(cells.Width(), 45);
    EXPECT_EQ(cells.ILCount(), -15);
    EXPECT_EQ(cells.ImageRect(2), (Rect{30, 0, 45, 15}));
}

} // namespace
} // namespace varnel
