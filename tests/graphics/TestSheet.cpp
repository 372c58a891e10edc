/*
 * Paints one 640 by 440 bitmap with samples of the drawing calls and writes it as a PNG to be
 * judged by eye. The test at the end fills the background and panel first, then runs the shape,
 * vector and text sections, which paint over them in bands from top to bottom. The vector section
 * draws through the context that belongs to the bitmap, so its shapes land on the same pixels.
 * Positions are mostly fixed numbers, so a section that grows can run into its neighbour.
 */
#include "graphics/DIB.h"
#include "graphics/PngWriter.h"
#include "graphics/QuickFont.h"
#include "graphics/VectorContext.h"

#include "PixelProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>

namespace varnel {
namespace {

using namespace textflags;
using Mode = TVectorContext::DrawPathMode;
using Dir = TVectorContext::Direction;

constexpr uint32_t kBackground = 0xFF2B2D31;
constexpr uint32_t kPanel = 0xFF3A3D43;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kAccent = 0xFFE0A040; // orange, as a pixel value
constexpr uint32_t kCyan = 0xFF40C0E0;
constexpr uint32_t kGrey = 0xFF8A8F98;

// The rectangle is passed by value because DrawText takes it by reference and may write the text's
// box back into it. An alpha of 256 is full strength.
void Caption(TDIB& dib, const char* style, std::u16string_view text, TRectD rect,
             uint32_t flags = 0, uint32_t colour = kWhite) {
    TQuickFont font;
    font.SetName(style);
    dib.DrawText(font, text, rect, flags, colour, 256);
}

// The text gets a strip 20 high with a one-pixel rule right under it: for y = 34 the text has rows
// 34 to 53 and the rule is row 54.
void Heading(TDIB& dib, std::u16string_view text, int y) {
    Caption(dib, "P_NormalBold", text, {16, double(y), 624, double(y + 20)}, kVCentre, kGrey);
    dib.FillRect({16, y + 20, 624, y + 21}, 0xFF50545C);
}

void DrawShapes(TDIB& dib) {
    Heading(dib, u"Bitmap shapes", 34);
    // Rectangles and frames.
    dib.FillRect({16, 64, 46, 94}, kAccent);
    // Half strength over the corner of the first square, so the overlap from (30, 78) to (46, 94)
    // shows the blend.
    dib.FillRect({30, 78, 60, 108}, kCyan, 128);
    dib.RectOutline({70, 64, 110, 108}, kWhite, 256, 2);
    dib.FramedFill({120, 64, 160, 108}, kGrey, kPanel, 256, 3);
    dib.Bevel({170, 64, 210, 108}, 0xFFB0B4BC, 0xFF15161A, 256);
    // Rounded frames and fills.
    dib.RoundedFrame({220, 64, 307, 91}, 4, 4, 0xFF5A5A5A, 256);
    dib.RoundedFrame({220, 96, 307, 108}, 6, 1, kCyan, 256);
    dib.FillRoundedRect({316, 64, 366, 108}, 8, kAccent, 256, {true, false, false, true});
    // Rings and discs.
    dib.Ring(396, 86, 0, 15, kCyan, 1.0f);
    dib.Ring(436, 86, 10, 15, kAccent, 1.0f);
    dib.Ring(476, 86, 13.5f, 15, kWhite, 1.0f);
    dib.Ring(516, 86, 0, 15, kWhite, 0.4f);
    // A fan of strokes, the last ones with pulled-in ends.
    for (int i = 0; i < 7; ++i) {
        const float angle = float(i) * float(std::numbers::pi) / 12.0f;
        // Screen y grows downwards, so the sine is subtracted: stroke 0 ends at (588, 104) to the
        // right and stroke 6, at 90 degrees, at (548, 64) straight up.
        dib.ThickLine(548, 104, 548 + 40 * std::cos(angle), 104 - 40 * std::sin(angle),
                      i < 4 ? 1.0f : 2.0f, i < 4 ? kWhite : kAccent, i < 4 ? 0 : 0xFF00FF00u);
    }
}

void DrawVectors(TDIB& dib) {
    Heading(dib, u"Vector context", 122);
    TVectorContext& vc = dib.VectorContext();

    // A knob: a dark disc with a light rim, a radial highlight and a pointer.
    vc.FillColor(0x30, 0x33, 0x38);
    vc.LineColor(0x90, 0x96, 0xA0);
    dib.DiscWithRing(50, 188, 26, 2);
    // Gradient colours carry red in the low byte, the reverse of the pixel values above:
    // 0xFF6E6A66 is red 0x66, green 0x6A and blue 0x6E.
    dib.GradientColours(0xFF6E6A66, 0xFF3A3734);
    vc.NoLine();
    vc.RadialGradient(44, 180, 26);
    vc.Ellipse(50, 188, 22, 22);
    vc.FillColor(0xE0, 0xA0, 0x40);
    vc.LineColor(0xE0, 0xA0, 0x40);
    vc.LineWidth(3);
    vc.ResetPath();
    vc.MoveTo(50, 188);
    vc.LineTo(50 + 18 * std::cos(-0.8), 188 + 18 * std::sin(-0.8));
    vc.DrawPath(Mode::StrokeOnly);
    // Its value arc.
    vc.LineWidth(3);
    // Angles run clockwise on screen from the right-hand point, so 0.75 pi starts at the lower
    // left. Radius 32 keeps the arc clear of the rim, which ends at 28.
    vc.Arc(50, 188, 32, 32, 0.75 * std::numbers::pi, 1.1 * std::numbers::pi);

    // A slider track: a rounded bar with a vertical gradient, and a thumb.
    dib.GradientColours(0xFF202020, 0xFF606060);
    // Both points share x, so the colour changes with y alone. The track spans 182.5 to 194.5 of
    // the run from 176 to 200 and shows about 27 to 77 percent of it.
    vc.LinearGradient(0, 176, 0, 200);
    vc.LineColor(0x10, 0x10, 0x10);
    vc.LineWidth(1);
    vc.RoundedRect(100.5, 182.5, 260.5, 194.5, 6);
    dib.GradientColours(0xFFF0F0F0, 0xFF909090);
    vc.LinearGradient(0, 176, 0, 200);
    vc.RoundedRect(180.5, 176.5, 196.5, 200.5, 4);

    // Gradient bars: two colours, three colours, a ramp and a bent profile.
    dib.GradientColours(0xFF4060E0, 0xFF40E0A0);
    vc.NoLine();
    vc.LinearGradient(280, 0, 440, 0);
    vc.Rectangle(280, 160, 440, 170);
    dib.GradientColours3(0xFF0000FF, 0xFF00FFFF, 0xFFFF8000, 128);
    vc.LinearGradient(280, 0, 440, 0);
    vc.Rectangle(280, 174, 440, 184);
    // Shifts the colour channels from -60 to +60 along the table: 0x40 starts at 64 - 60 = 4,
    // while 0xE0 would reach 284 and stops at 255.
    dib.ColourRamp(0xFF40A0E0, -60, 60);
    vc.LinearGradient(280, 0, 440, 0);
    vc.Rectangle(280, 188, 440, 198);
    dib.GradientColours(0xFF000000, 0xFFFFFFFF, 0.8, 2);
    vc.LinearGradient(280, 0, 440, 0);
    vc.Rectangle(280, 202, 440, 212);

    // An ellipse with a stroke, a ring cut by path direction, and a curved path.
    vc.FillColor(0x40, 0xC0, 0xE0, 160);
    vc.LineColor(0xFF, 0xFF, 0xFF);
    vc.LineWidth(1.5);
    vc.Ellipse(480, 186, 26, 16);
    vc.FillColor(0xE0, 0xA0, 0x40);
    // Drops whatever an earlier shape left in the path. AddEllipse then only collects outlines,
    // and DrawPath paints both together.
    vc.ResetPath();
    vc.AddEllipse(540, 186, 20, 20, Dir::Clockwise);
    vc.AddEllipse(540, 186, 12, 12, Dir::CounterClockwise);
    vc.DrawPath(Mode::FillOnly);
    vc.FillColor(0x90, 0x96, 0xA0);
    vc.LineColor(0xFF, 0xFF, 0xFF);
    vc.ResetPath();
    vc.MoveTo(574, 206);
    vc.QuadricCurveTo(598, 150, 622, 206);
    vc.ClosePolygon();
    vc.DrawPath(Mode::FillAndStroke);

    // A rotated square about its centre.
    vc.FillColor(0x40, 0xC0, 0xE0);
    vc.NoLine();
    dib.RotateAbout(600, 160, std::numbers::pi / 4);
    vc.Rectangle(593, 153, 607, 167);
    // Brings the context's transformation back in line with the bitmap, so that the rotation ends
    // with this square.
    dib.SyncVectorTransform();
}

void DrawText(TDIB& dib) {
    Heading(dib, u"Fonts and text", 222);
    const char* styles[] = {"P_Small", "P_SmallBold", "P_Normal", "P_NormalBold", "P_NormalLight"};
    double y = 250;
    for (const char* style : styles) {
        const std::string name(style);
        Caption(dib, style, std::u16string(name.begin(), name.end()), {16, y, 126, y + 18},
                kVCentre, kGrey);
        Caption(dib, style, u"Filter Cutoff 1.25 kHz \u2014 Squarize 8 steps",
                {130, y, 476, y + 18}, kVCentre | kEndEllipsis);
        y += 22;
    }
    TQuickFont glyphs;
    glyphs.SetName("P_Glyphs");
    std::u16string symbols;
    for (const int index : {0, 1, 3, 9, 12}) {
        symbols += GlyphFontChar(index);
        symbols += u' ';
    }
    Caption(dib, "P_Small", u"P_Glyphs", {16, y, 126, y + 18}, kVCentre, kGrey);
    TRectD glyphRect{130, y, 476, y + 18};
    dib.DrawText(glyphs, symbols, glyphRect, kVCentre, kAccent, 256);

    // Alignments inside outlined boxes, an ellipsis, a wrap and a button caption.
    const struct {
        uint32_t flags;
        const char16_t* text;
    } boxes[] = {
        {kVCentre, u"Left"},
        {kCentre | kVCentre, u"Centre"},
        {kRight | kVCentre, u"Right"},
        {kCentre | kBottom, u"Bottom"},
        {kVCentre | kEndEllipsis, u"Resonance amount"},
        {kPathEllipsis | kVCentre, u"Resonance amount"},
    };
    double bx = 486;
    double by = 248;
    // Two boxes fit in a row: bx goes 486, 556, then 626, which is past 600 and starts the next
    // row. Six boxes end at y = 326, above the wrap box at 334.
    for (const auto& box : boxes) {
        dib.RectOutline({int(bx), int(by), int(bx) + 66, int(by) + 22}, 0xFF50545C, 256, 1);
        Caption(dib, "P_Small", box.text, {bx + 3, by + 1, bx + 63, by + 21}, box.flags);
        bx += 70;
        if (bx > 600) {
            bx = 486;
            by += 28;
        }
    }
    dib.RectOutline({486, 334, 622, 378}, 0xFF50545C, 256, 1);
    Caption(dib, "P_Small", u"Word wrap keeps this longer hint text inside its box.",
            {490, 336, 618, 376}, kWordWrap);

    // A caption button as the editor draws one.
    const int top = int(y);
    dib.RoundedFrame({130, top + 26, 217, top + 53}, 4, 4, 0xFF5A5A5A, 256);
    dib.FillRoundedRect({134, top + 30, 175, top + 49}, 2, 0xFF707070, 256);
    Caption(dib, "P_SmallBold", u"PRE", {134, y + 30, 175, y + 49}, kCentre | kVCentre);
    Caption(dib, "P_SmallBold", u"POST", {175, y + 30, 213, y + 49}, kCentre | kVCentre, kAccent);
    TQuickFont big;
    big.SetName("P_NormalBold");
    big.SetHeight(26);
    TRectD title{240, y + 22, 476, y + 58};
    dib.DrawText(big, u"Quillon", title, kVCentre, kWhite, 256);
    TQuickFont glow;
    glow.SetName("P_NormalBold");
    glow.SetHeight(18);
    glow.SetFilter(TQuickFontFilter::Glow);
    TRectD glowRect{350, y + 22, 410, y + 58};
    dib.DrawText(glow, u"Glow", glowRect, kVCentre | kCentre, kAccent, 256);
    // The copy keeps the style and height of the glow font, so the two samples differ in filter
    // and colour alone.
    TQuickFont shadow = glow;
    shadow.SetFilter(TQuickFontFilter::StrongShadow);
    TRectD shadowRect{410, y + 22, 476, y + 58};
    dib.DrawText(shadow, u"Shadow", shadowRect, kVCentre | kCentre, kWhite, 256);
}

TEST(TestSheet, WritesASheetForPeopleToLookAt) {
    TDIB dib(640, 440);
    dib.FillRect({0, 0, 640, 440}, kBackground);
    // Half strength mixes the panel with the background, so the background has to be down first.
    dib.FillRect({8, 30, 632, 432}, kPanel, 128);
    Caption(dib, "P_NormalBold", u"Quillon \u2014 graphics test sheet", {16, 4, 624, 28}, kVCentre);
    DrawShapes(dib);
    DrawVectors(dib);
    DrawText(dib);

    const std::filesystem::path dir = VARNEL_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(dir);
    const std::filesystem::path path = dir / "graphics-test-sheet.png";
    EXPECT_EQ(WritePng(dib, path.string()), "");
    // Throws if the file is missing, which also fails the test. The lower limit catches a sheet
    // that came out nearly blank.
    EXPECT_GT(std::filesystem::file_size(path), 10000u);
    EXPECT_EQ(test::PixelAt(dib, 2, 438), kBackground);
    // (20, 68) lies in the first square but outside its overlap with the cyan one, so the colour
    // is unmixed.
    EXPECT_EQ(test::PixelAt(dib, 20, 68), kAccent);
}

} // namespace
} // namespace varnel
