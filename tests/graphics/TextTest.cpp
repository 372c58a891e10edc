/*
 * Checks text drawing in two ways: by the box that DrawText writes back into its rectangle when
 * asked for one, and by the pixels it leaves on a bitmap. Measure gets the box alone by passing
 * alpha 0, and InkBox finds the drawn area by scanning the bitmap, so the two can be held against
 * each other. The tests compare one rendering with another or allow a tolerance instead of fixing
 * the exact shapes of glyphs. A rectangle used for measuring is overwritten and must be set afresh
 * before the next call.
 */
#include "graphics/DIB.h"
#include "graphics/QuickFont.h"

#include "PixelProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace varnel {
namespace {

using namespace textflags;
using test::PixelAt;

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;

// The box around every pixel that is not zero; empty when nothing was drawn.
Rect InkBox(const TDIB& dib) {
    // Starts inside out, so the first inked pixel sets all four sides. A single pixel at (3, 2)
    // ends as {3, 2, 4, 3}, as right and bottom are exclusive; without ink the box is still empty
    // and the default rectangle is returned.
    Rect box{dib.Width(), dib.Height(), 0, 0};
    for (int y = 0; y < dib.Height(); ++y) {
        for (int x = 0; x < dib.Width(); ++x) {
            if (PixelAt(dib, x, y) != 0) {
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                       std::max(box.bottom, y + 1)};
            }
        }
    }
    return box.Empty() ? Rect{} : box;
}

// Works on its own copy of the rectangle, so callers can reuse theirs. The 4 x 4 bitmap is enough
// because alpha 0 draws nothing and the reported box is not cut to the bitmap.
TRectD Measure(TQuickFont& font, std::u16string_view text, TRectD rect, uint32_t flags) {
    TDIB dib(4, 4);
    dib.DrawText(font, text, rect, flags | kBoundingBox, kWhite, 0);
    return rect;
}

// GoogleTest builds a new fixture for each test, so a font setting changed in one test does not
// reach the next.
class TextTest : public ::testing::Test {
protected:
    // The toolkit's small bold style at a size of its own, so that the glyphs have solid cores.
    void SetUp() override {
        font.SetName("P_SmallBold");
        font.SetHeight(12);
    }
    TQuickFont font;
};

TEST_F(TextTest, CaptionLandsInsideItsRectangleInItsColour) {
    TDIB dib(120, 40);
    TRectD rect{10, 10, 110, 30};
    dib.DrawText(font, u"Quillon gW", rect, kVCentre, kRed, 256);
    const Rect ink = InkBox(dib);
    ASSERT_FALSE(ink.Empty());
    EXPECT_GE(ink.left, 10);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.right, 110);
    EXPECT_LE(ink.bottom, 30);
    int full = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 120; ++x) {
            const uint32_t p = PixelAt(dib, x, y);
            // Premultiplied red: no blue or green, red equal to the coverage in alpha.
            ASSERT_EQ(p & 0xFFFF, 0u) << x << "," << y;
            ASSERT_EQ(p >> 16 & 0xFF, p >> 24) << x << "," << y;
            full += p == kRed;
        }
    }
    // Also makes sure that the loop below has solid pixels to compare; without any it would pass
    // unchecked.
    EXPECT_GT(full, 30);

    // Half alpha gives half the coverage where the glyphs are solid.
    TDIB faint(120, 40);
    TRectD again{10, 10, 110, 30};
    faint.DrawText(font, u"Quillon gW", again, kVCentre, kRed, 128);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 120; ++x) {
            if (PixelAt(dib, x, y) == kRed) {
                // 255 * 128 >> 8 is 127, while rounding gives 128, so one step is allowed.
                ASSERT_NEAR(int(PixelAt(faint, x, y) >> 24), 128, 1);
            }
        }
    }
}

TEST_F(TextTest, AlignmentsMoveTheBox) {
    const TRectD rect{20, 10, 220, 90};
    const TRectD left = Measure(font, u"Filter", rect, 0);
    const double width = left.Width();
    const double height = left.Height();
    ASSERT_GT(width, 10);
    EXPECT_DOUBLE_EQ(left.left, 20);
    EXPECT_DOUBLE_EQ(left.top, 10);

    // The rectangle is 200 wide and 80 high with its middle at (120, 50). A width of 30, for
    // example, puts the left side at 190 when right-aligned and at 105 when centred. Without a
    // flag for a direction the box stays at the left or top.
    struct Case {
        uint32_t flags;
        double left, top;
    } cases[] = {
        {kRight, 220 - width, 10},
        {kCentre, 120 - width / 2, 10},
        {kBottom, 20, 90 - height},
        {kVCentre, 20, 50 - height / 2},
        {kCentre | kBottom, 120 - width / 2, 90 - height},
        {kRight | kVCentre, 220 - width, 50 - height / 2},
    };
    for (const auto& c : cases) {
        const TRectD box = Measure(font, u"Filter", rect, c.flags);
        EXPECT_NEAR(box.left, c.left, 1e-9) << c.flags;
        EXPECT_NEAR(box.top, c.top, 1e-9) << c.flags;
        EXPECT_NEAR(box.Width(), width, 1e-9) << c.flags;
        EXPECT_NEAR(box.Height(), height, 1e-9) << c.flags;
    }

    // The drawn pixels follow: right-aligned ink ends at the right edge.
    TDIB dib(240, 100);
    TRectD r = rect;
    dib.DrawText(font, u"Filter", r, kRight | kBottom, kWhite, 256);
    const Rect ink = InkBox(dib);
    EXPECT_NEAR(ink.right, 220, 2);
    EXPECT_GT(ink.left, 150);
    EXPECT_GT(ink.top, 60);
}

TEST_F(TextTest, CentreOnCapitalsCentresTheCapitalsInk) {
    TDIB dib(100, 60);
    TRectD rect{0, 0, 100, 60};
    dib.DrawText(font, u"HELLO", rect, kCentreOnCapitals, kWhite, 256);
    const Rect ink = InkBox(dib);
    // Capitals have no descenders here, so the middle of their ink must fall on 30, half of the
    // rectangle's height. Ink edges are whole pixels, hence the tolerance.
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 30, 1.0);
}

TEST_F(TextTest, EllipsesShortenATooLongText) {
    const std::u16string text = u"Resonance amount of the filter";
    const TRectD rect{0, 0, 70, 20};
    const TRectD plain = Measure(font, text, rect, 0);
    // The text has to be too wide for the rectangle, or neither flag would have anything to
    // shorten.
    ASSERT_GT(plain.Width(), 70);
    for (const uint32_t flag : {kEndEllipsis, kPathEllipsis}) {
        const TRectD box = Measure(font, text, rect, flag);
        EXPECT_LE(box.Width(), 70) << flag;
        EXPECT_GT(box.Width(), 40) << flag;
        TDIB dib(200, 20);
        TRectD r = rect;
        dib.DrawText(font, text, r, flag, kWhite, 256);
        EXPECT_LE(InkBox(dib).right, 71) << flag;
    }
    // A text that fits is left alone.
    EXPECT_EQ(Measure(font, u"Res", rect, kEndEllipsis).Width(),
              Measure(font, u"Res", rect, 0).Width());

    // The end ellipsis keeps the start, the path ellipsis the start and the end.
    TQuickFont wide;
    wide.SetName("DejaVu Sans Mono");
    const TRectD box = Measure(wide, u"abcdefghij", {0, 0, 60, 20}, kEndEllipsis);
    // In a fixed-width font each glyph takes one cell, so the width counts characters: six cells
    // fit into 60 and a seventh would not, which leaves room for five letters and the ellipsis.
    const double cell = Measure(wide, u"a", {0, 0, 60, 20}, 0).Width();
    EXPECT_NEAR(box.Width(), 6 * cell, 0.5); // five letters and the ellipsis
}

TEST_F(TextTest, MeasuringDrawsNothing) {
    TDIB dib(100, 40);
    TRectD rect{5, 5, 95, 35};
    dib.DrawText(font, u"Gain", rect, kCentre | kBoundingBox, kWhite, 0);
    EXPECT_TRUE(InkBox(dib).Empty());
    EXPECT_GT(rect.Width(), 10);
    EXPECT_GT(rect.left, 5);
    EXPECT_DOUBLE_EQ(rect.top, 5);

    TRectD untouched{5, 5, 95, 35};
    dib.DrawText(font, u"Gain", untouched, kCentre, kWhite, 0);
    EXPECT_TRUE(InkBox(dib).Empty());
    EXPECT_DOUBLE_EQ(untouched.left, 5);
    EXPECT_DOUBLE_EQ(untouched.right, 95);

    // A box is reported while drawing too, and DrawTextRect rounds it back.
    Rect whole{5, 5, 95, 35};
    dib.DrawTextRect(font, u"Gain", whole, kCentre | kBoundingBox, kWhite, 256);
    EXPECT_FALSE(InkBox(dib).Empty());
    // Both calls started from the same rectangle and flags, so the measured box, once rounded, has
    // to equal the integer one.
    EXPECT_EQ(whole.left, int(std::lround(rect.left)));
    EXPECT_EQ(whole.right, int(std::lround(rect.right)));
}

TEST_F(TextTest, ClipFlagKeepsPixelsInsideTheRectangle) {
    const std::u16string text = u"Squarize Puncher";
    TDIB loose(200, 40);
    TRectD r1{10, 8, 60, 16};
    loose.DrawText(font, text, r1, 0, kWhite, 256);
    const Rect spill = InkBox(loose);
    // Shows that this text does overflow the rectangle to the right and below; otherwise the
    // limits checked with kClip would hold by themselves.
    EXPECT_GT(spill.right, 60);
    EXPECT_GT(spill.bottom, 16);

    TDIB clipped(200, 40);
    clipped.SetClipRect({0, 0, 200, 40});
    TRectD r2{10, 8, 60, 16};
    clipped.DrawText(font, text, r2, kClip, kWhite, 256);
    const Rect ink = InkBox(clipped);
    EXPECT_FALSE(ink.Empty());
    EXPECT_GE(ink.left, 10);
    EXPECT_GE(ink.top, 8);
    EXPECT_LE(ink.right, 60);
    EXPECT_LE(ink.bottom, 16);
    // kClip narrows the clip for the one call only; the caller's clip is back afterwards.
    EXPECT_EQ(clipped.GetClipRect(), (Rect{0, 0, 200, 40}));

    // A rectangle outside the clip draws nothing and, measuring, gives an empty box.
    clipped.SetClipRect({0, 0, 5, 5});
    TRectD outside{10, 10, 50, 30};
    clipped.DrawText(font, text, outside, kClip | kBoundingBox, kWhite, 256);
    EXPECT_DOUBLE_EQ(outside.Width(), 0);
    EXPECT_EQ(clipped.GetClipRect(), (Rect{0, 0, 5, 5}));
}

TEST_F(TextTest, WrapSpreadAndKeepInside) {
    const TRectD narrow{0, 0, 60, 200};
    const TRectD single = Measure(font, u"Mix and gain", narrow, 0);
    const TRectD wrapped = Measure(font, u"Mix and gain", narrow, kWordWrap);
    EXPECT_LE(wrapped.Width(), 60);
    EXPECT_GT(wrapped.Height(), 1.5 * single.Height());

    TRectD wideRect{0, 0, 80, 20};
    const TRectD spread = Measure(font, u"ABC", wideRect, kSpread);
    const TRectD tight = Measure(font, u"ABC", wideRect, 0);
    // Three letters have two gaps, and each may grow by up to 8 by default: a text 30 wide becomes
    // 46. With the limit raised to 100, the rectangle's width of 80 is what ends the spreading.
    EXPECT_NEAR(spread.Width(), std::min(80.0, tight.Width() + 2 * 8.0), 1e-6);
    font.SetMaxXSpacing(100);
    EXPECT_NEAR(Measure(font, u"ABC", wideRect, kSpread).Width(), 80, 1e-6);

    const TRectD small{50, 10, 70, 14};
    const TRectD out = Measure(font, u"Resonance", small, kRight | kBottom);
    // The text is wider than the 20 units given, so right alignment pushes its start past the left
    // edge. With kKeepInside the box is pinned to the top left corner instead, which keeps the
    // start of the text in the rectangle.
    EXPECT_LT(out.left, 50);
    const TRectD in = Measure(font, u"Resonance", small, kRight | kBottom | kKeepInside);
    EXPECT_DOUBLE_EQ(in.left, 50);
    EXPECT_DOUBLE_EQ(in.top, 10);
}

TEST_F(TextTest, OffsetOriginAndClipTopMode) {
    const TRectD rect{10, 10, 110, 40};
    const TRectD base = Measure(font, u"Dry", rect, 0);
    font.SetYOffset(3);
    EXPECT_NEAR(Measure(font, u"Dry", rect, 0).top, base.top + 3, 1e-9);
    // Reset, because the checks below expect a top of 0 from the same font.
    font.SetYOffset(0);

    TDIB dib(200, 100);
    dib.MoveOrigin(40, 30);
    TRectD moved{0, 0, 100, 30};
    dib.DrawText(font, u"Dry", moved, kBoundingBox, kWhite, 256);
    // The box is reported relative to the moved origin, while the pixels land shifted by (40, 30).
    EXPECT_DOUBLE_EQ(moved.left, 0);
    EXPECT_DOUBLE_EQ(moved.top, 0);
    const Rect ink = InkBox(dib);
    EXPECT_GE(ink.left, 40);
    EXPECT_GE(ink.top, 30);
    EXPECT_LE(ink.right, 80);

    // Set after MoveOrigin, the clip is taken in the moved coordinates too: top 20 minus clip top
    // 12 gives 8. Counted from the bitmap's own row 12 it would be 50 - 12 = 38.
    dib.SetClipRect({0, 12, 100, 60});
    TRectD clipTop{0, 20, 100, 50};
    dib.DrawText(font, u"Dry", clipTop, kBoundingBoxClipTop, kWhite, 0);
    EXPECT_DOUBLE_EQ(clipTop.top, 8); // 20 below the origin is 8 below the clip's top
    EXPECT_DOUBLE_EQ(clipTop.left, 0);
}

TEST_F(TextTest, SettingsChangeTheGlyphs) {
    const auto inkOf = [](TQuickFont& f, std::u16string_view text) {
        TDIB dib(200, 60);
        TRectD r{10, 10, 190, 50};
        dib.DrawText(f, text, r, 0, kWhite, 256);
        long sum = 0;
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 200; ++x) {
                sum += PixelAt(dib, x, y) >> 24;
            }
        }
        return std::pair{sum, InkBox(dib)};
    };
    TQuickFont plain;
    plain.SetName("arial");
    const auto [plainInk, plainBox] = inkOf(plain, u"Filter");
    // Each variant is a copy of plain with a single setting changed, so that setting alone
    // explains a difference in ink or size.
    TQuickFont bold = plain;
    bold.SetWeight(0.5f);
    EXPECT_GT(inkOf(bold, u"Filter").first, plainInk * 12 / 10);
    TQuickFont stretched = plain;
    stretched.SetAspect(2);
    EXPECT_GT(inkOf(stretched, u"Filter").second.Width(), plainBox.Width() * 18 / 10);
    TQuickFont slanted = plain;
    slanted.SetItalic(1.0f);
    // A single upright stem shows the slant best: leaning it over must widen its box by more than
    // one pixel.
    EXPECT_GT(inkOf(slanted, u"l").second.Width(), inkOf(plain, u"l").second.Width() + 1);

    TQuickFont aliased = plain;
    aliased.SetFilter(TQuickFontFilter::None);
    TDIB dib(200, 60);
    TRectD r{10, 10, 190, 50};
    dib.DrawText(aliased, u"Filter", r, 0, kWhite, 256);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 200; ++x) {
            const uint32_t p = PixelAt(dib, x, y);
            ASSERT_TRUE(p == 0 || p == kWhite) << x << "," << y;
        }
    }
    // Smoother fits the outlines to the pixel rows only; its edges stay as crisp as the plain
    // ones (a blur spreads every stem over its neighbours and leaves few solid pixels).
    const auto solidPixels = [](TQuickFont& f) {
        TDIB dib(200, 60);
        TRectD r{10, 10, 190, 50};
        dib.DrawText(f, u"FILTER", r, 0, kWhite, 256);
        int solid = 0;
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 200; ++x)
                solid += (PixelAt(dib, x, y) >> 24) == 255;
        }
        return solid;
    };
    TQuickFont smooth = plain;
    smooth.SetFilter(TQuickFontFilter::Smoother);
    EXPECT_LE(inkOf(smooth, u"Filter").second.Width(), plainBox.Width() + 1);
    EXPECT_GE(solidPixels(smooth), solidPixels(plain) * 8 / 10);
}

TEST_F(TextTest, ShadowAndGlowFilters) {
    // White text on mid grey: a shadow darkens pixels below and right, a glow spreads light.
    const auto render = [](TQuickFontFilter filter) {
        TQuickFont f;
        f.SetName("arial");
        f.SetHeight(20);
        f.SetFilter(filter);
        TDIB dib(120, 40);
        dib.FillRect({0, 0, 120, 40}, 0xFF808080);
        TRectD r{10, 5, 110, 35};
        dib.DrawText(f, u"Lamp", r, 0, kWhite, 256);
        int darker = 0;
        int lighter = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 120; ++x) {
                const uint32_t g = PixelAt(dib, x, y) & 0xFF;
                darker += g < 0x80;
                lighter += g > 0x80;
            }
        }
        return std::pair{darker, lighter};
    };
    const auto [plainDark, plainLight] = render(TQuickFontFilter::Default);
    // White over grey can only lighten, so zero dark pixels here means that the dark ones counted
    // below come from the filter.
    EXPECT_EQ(plainDark, 0);
    EXPECT_GT(render(TQuickFontFilter::LightShadow).first, 20);
    EXPECT_GT(render(TQuickFontFilter::StrongShadow).first, 20);
    // The glow has to lighten more than half as many pixels again as the plain text, without
    // darkening any; OutGlow, by contrast, must darken some.
    EXPECT_GT(render(TQuickFontFilter::Glow).second, plainLight * 3 / 2);
    EXPECT_EQ(render(TQuickFontFilter::Glow).first, 0);
    EXPECT_GT(render(TQuickFontFilter::OutGlow).first, 20);
}

} // namespace
} // namespace varnel
