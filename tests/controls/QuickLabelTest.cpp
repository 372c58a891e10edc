// Labels and bevels: text flags, fitting, click-through, the disabled look, what a caption
// change repaints, and both at the pixel with the editor's settings.
#include "EditorLook.h"

#include "graphics/QuickFont.h"

namespace varnel::test {
namespace {

using LO = TQuickLabelOption;
using namespace textflags;

// Each row sets its options and alignment on a fresh label and compares the whole flag word, so an
// unexpected extra flag fails the test just as a missing one does.
TEST(QuickLabelFlags, TheOptionsAndTheAlignmentGiveTheTextFlags) {
    struct Case {
        TQuickLabelOptions options;
        TAlignment alignment;
        std::uint32_t flags;
    };
    // The later rows pin how options combine. loVCenterUpper next to loVCenter gives
    // kCentreOnCapitals without kVCentre, loKeepInside adds its flag for right alignment but not
    // for centred text, and loHCenter wins over taRightJustify.
    const Case cases[] = {
        {{}, TAlignment::taLeftJustify, kLabelBase},
        {{}, TAlignment::taRightJustify, kLabelBase + kRight},
        {{LO::loWordWrap, LO::loEndEllipsis},
         TAlignment::taCenter,
         kLabelBase + kCentre + kWordWrap + kEndEllipsis},
        {{LO::loPathEllipsis, LO::loVCenter},
         TAlignment::taLeftJustify,
         kLabelBase + kPathEllipsis + kVCentre},
        {{LO::loVCenter, LO::loVCenterUpper},
         TAlignment::taLeftJustify,
         kLabelBase + kCentreOnCapitals},
        {{LO::loKeepInside}, TAlignment::taRightJustify, kLabelBase + kRight + kKeepInside},
        {{LO::loKeepInside}, TAlignment::taCenter, kLabelBase + kCentre},
        {{LO::loHCenter}, TAlignment::taRightJustify, kLabelBase + kCentre},
    };
    for (const Case& c : cases) {
        // The trace holds only the option bits, so the two rows without options, like the two with
        // loKeepInside, are told apart by the expected flags in the failure text.
        SCOPED_TRACE(c.options.Bits());
        TQuickLabel label;
        label.SetOptions(c.options);
        label.SetAlignment(c.alignment);
        EXPECT_EQ(label.TextFlags(), c.flags);
    }
    // These two options are read back through the control's own properties, Transparent and Solid,
    // and not through the text flags.
    TQuickLabel label;
    label.SetOptions({LO::loTransparent, LO::loNoClicks});
    EXPECT_TRUE(label.Transparent());
    EXPECT_FALSE(label.Solid());
}

using QuickLabelTest = EditorLook;

TEST_F(QuickLabelTest, AutoSizingKeepsTheEdgeOfItsAlignment) {
    struct Case {
        TAlignment alignment;
        int keptEdge; // 0 left, 1 right, 2 centre
    };
    // The bounds are set last, after alignment and caption, so the edges are measured from 20..120
    // and not from the small rectangle the label was created with.
    for (const Case c : {Case{TAlignment::taLeftJustify, 0}, Case{TAlignment::taRightJustify, 1},
                         Case{TAlignment::taCenter, 2}}) {
        SCOPED_TRACE(c.keptEdge);
        TQuickLabel& label = Add<TQuickLabel>({0, 0, 10, 10});
        label.SetAlignment(c.alignment);
        label.SetCaption(u"Hi");
        label.SetBoundsRect({20, 10, 120, 40});
        const TQuickFont::Extent e =
            label.QuickFont().TextExtent(u"Hi", kLabelBase + 3178496 - kLabelBase);
        EXPECT_EQ(label.Width(), e.width);
        EXPECT_EQ(label.Height(), e.height);
        const int edge = c.keptEdge == 0   ? label.Left()
                         : c.keptEdge == 1 ? label.Left() + label.Width()
                                           : label.Left() + label.Width() / 2;
        // The kept positions are 20, 120 and the middle (20 + 120) / 2 = 70. One pixel of slack
        // allows for the halved width: a 15 wide label at 62 has its centre at 62 + 7 = 69.
        EXPECT_NEAR(edge, c.keptEdge == 0 ? 20 : c.keptEdge == 1 ? 120 : 70, 1);
    }
}

// The block is added first and the label second with the same rectangle, so the label lies on top
// and the click at 30,20 meets it before the block.
TEST_F(QuickLabelTest, ATransparentLabelWithoutClicksPassesThemToTheControlBelow) {
    TTestBlock& below = AddBlock({10, 10, 60, 40}, 0xFFFF0000);
    TQuickLabel& label = AddSmallLabel({10, 10, 60, 40}, u"MIX");
    int hits = 0;
    below.OnMouseDown = [&](TComponent&, TMouseButton, TShiftState, int, int) { ++hits; };
    label.OnMouseDown = [&](TComponent&, TMouseButton, TShiftState, int, int) {
        ADD_FAILURE() << "the label took the click";
    };
    Show();
    Click(30, 20);
    EXPECT_EQ(hits, 1);
}

TEST_F(QuickLabelTest, ACaptionChangeRepaintsAllOfTheOldTextAlsoBeyondTheBounds) {
    // Auto-sized and strongly slanted: the text is moved back against its slant, out of the
    // bounds.
    TQuickLabel& label = Add<TQuickLabel>({20, 20, 40, 40});
    label.SetOptions({LO::loAutoSize, LO::loTransparent});
    label.QuickFont().SetHeight(30);
    label.QuickFont().SetItalic(1.2f);
    label.SetCaption(u"WIDE");
    Show();
    // The outside rectangle is relative to the label, so it is moved by Left and Top into panel
    // coordinates, the space of the dirty region and of PixelAt. It has to be taken before the
    // caption changes, while it still describes the old text.
    const Rect outside = label.GetRect_Outside().Offset(label.Left(), label.Top());
    const Rect bounds = label.BoundsRect();
    // Both asserts guard the test's own premise. Without ink beyond the bounds nothing special
    // would be tested, and ink off the panel could not show up in the dirty region.
    ASSERT_NE(Union(outside, bounds), bounds) << "the ink overflows the bounds";
    ASSERT_EQ(Intersect(outside, panel.ClientRect()), outside) << "and stays on the panel";

    label.SetCaption(u"W");
    // The dirty region is read before Repaint, which uses it up. Taking each dirty rectangle away
    // from the old ink area leaves just the part that would have kept stale pixels.
    const Region dirty = Dirty();
    Region missed(outside);
    for (const Rect& r : dirty.Rects())
        missed.Subtract(r);
    EXPECT_TRUE(missed.Empty()) << "the whole old text is repainted";
    Repaint();
    SavePicture("label-after-caption-change");
    const std::uint32_t panelPixel = ColorToPixel(kEditorGrey);
    const Rect now = label.GetRect_Outside().Offset(label.Left(), label.Top());
    for (int y = outside.top; y < outside.bottom; ++y) {
        for (int x = outside.left; x < outside.right; ++x) {
            // Pixels within reach of the new text are skipped, as fresh ink may lie there; the
            // rest of the old area must be plain panel again.
            if (!now.Contains({x, y})) {
                ASSERT_EQ(PixelAt(x, y), panelPixel) << "old ink left at " << x << "," << y;
            }
        }
    }
}

TEST_F(QuickLabelTest, ADisabledLabelFadesAndOneLoadedDisabledIsFadedAtOnce) {
    TQuickLabel& label = AddSmallLabel({10, 10, 37, 19}, u"MIX");
    Show();
    label.SetEnabled(false);
    // No frame has run since SetEnabled, so the alpha still has its starting value; only RunFor
    // moves it.
    EXPECT_EQ(label.PaintAlpha(), 256) << "the fade runs on frames";
    RunFor(700);
    EXPECT_EQ(label.PaintAlpha(), 100);

    // The using declaration makes Loaded callable from the test.
    struct LoadedLabel : TQuickLabel {
        using TQuickLabel::Loaded;
    } loaded;
    // The label is disabled between BeginLoading and Loaded, and no clock time passes before the
    // check, so alpha 100 cannot come from an animation.
    loaded.BeginLoading();
    loaded.SetEnabled(false);
    loaded.Loaded();
    EXPECT_EQ(loaded.PaintAlpha(), 100);
}

TEST_F(QuickLabelTest, TheEditorsLabelsOnTheirPlates) {
    AddPlate({0, 0, 160, 60});
    TQuickLabel& small = AddSmallLabel({8, 40, 35, 49}, u"MIX");
    TQuickLabel& title = AddTitleLabel({4, 2, 84, 16}, u"SQUARIZE", 15.0f, 0.8f, 0.6f);
    AddTitleLabel({90, 2, 150, 16}, u"A TITLE TOO LONG TO FIT", 15.0f, 0.8f, 0.6f);
    // The overlong title is left enabled, so the picture shows it at full strength beside the two
    // faded labels.
    for (TQuickLabel* l : {&small, &title}) {
        l->SetEnabled(false);
    }
    Show();
    RunFor(700);
    Repaint();
    SavePicture("label-editor-labels");
    const std::uint32_t plate = ColorToPixel(kPlateColor);
    // Ink only inside the bounds (no auto-size: the text stays in its rectangle).
    int inkInTitle = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 160; ++x) {
            if (PixelAt(x, y) == plate)
                continue;
            // The title rectangles 4..84 and 90..150 are taken as one strip from 4 to 150, so the
            // six pixels between them count as label too.
            const bool inLabel =
                (x >= 4 && x < 150 && y >= 2 && y < 16) || (x >= 8 && x < 35 && y >= 40 && y < 49);
            EXPECT_TRUE(inLabel) << x << "," << y;
            // The comparison adds 1 for a pixel in the title strip and 0 for the small label,
            // which starts at y = 40.
            inkInTitle += y < 16;
        }
    }
    EXPECT_GT(inkInTitle, 50);
    // Faded to alpha 100 over the plate: the white small text is no brighter than
    // 119 + (255 - 119) x 100 / 256.
    int brightest = 0;
    for (int y = 40; y < 49; ++y)
        for (int x = 8; x < 35; ++x)
            brightest = std::max(brightest, Green(PixelAt(x, y)));
    // The lower bound shows that the faded text is still visible on the plate. The upper one is
    // 119 + 53 + 1 = 173, as 136 * 100 / 256 rounds down to 53, with one step allowed for
    // rounding.
    EXPECT_GT(brightest, 140);
    EXPECT_LE(brightest, 119 + 136 * 100 / 256 + 1);
}

using VectorBevelTest = EditorLook;

TEST_F(VectorBevelTest, APlainBevelFillsItsRectangleExactlyAndLetsClicksThrough) {
    TTestBlock& below = AddBlock({0, 0, 160, 100}, 0xFF102030);
    TVectorBevel& bevel = AddPlate({10, 20, 108, 70});
    EXPECT_TRUE(bevel.Opaque()) << "VB_Plain alone covers its rectangle";
    EXPECT_FALSE(bevel.Solid());
    int hits = 0;
    below.OnMouseDown = [&](TComponent&, TMouseButton, TShiftState, int, int) { ++hits; };
    Show();
    SavePicture("bevel-plain");
    const std::uint32_t plate = ColorToPixel(kPlateColor);
    // Right and bottom are exclusive, so the last pixels of 10,20..108,70 are 107 and 69, while
    // 108 and 70 already belong to the block below.
    for (const Point p : {Point{10, 20}, Point{107, 20}, Point{10, 69}, Point{107, 69}})
        EXPECT_EQ(PixelAt(p.x, p.y), plate) << "corner " << p.x << "," << p.y;
    for (const Point p : {Point{9, 20}, Point{108, 20}, Point{10, 19}, Point{10, 70}})
        EXPECT_EQ(PixelAt(p.x, p.y), 0xFF102030u) << "outside " << p.x << "," << p.y;
    Click(50, 40);
    EXPECT_EQ(hits, 1);

    // Losing opacity matters for the block below: it must now be painted under the bevel, or its
    // colour could not appear at 50,40.
    bevel.SetStyle(TVectorBevelStyle::VB_OpaqueSingle);
    EXPECT_FALSE(bevel.Opaque());
    Repaint();
    EXPECT_EQ(PixelAt(10, 20), plate) << "the outline";
    EXPECT_EQ(PixelAt(50, 40), 0xFF102030u) << "see-through inside";
}

// Every style draws without reaching outside its rectangle; the picture is for a person.
TEST_F(VectorBevelTest, EveryStyleStaysInsideItsRectangle) {
    const std::uint32_t background = ColorToPixel(kEditorGrey);
    // The loop needs the style values to run from 0 without gaps, with VB_PlainRoundedGradient as
    // the last; a style added after it would not be drawn here.
    for (int style = 0; style <= static_cast<int>(TVectorBevelStyle::VB_PlainRoundedGradient);
         ++style) {
        // Cells of 22 by 26 repeat every 26 by 30 pixels, six to a row, which leaves gaps of four.
        // Style 7 falls in column 1, row 1 and gets 30,34..52,60.
        const int x = 4 + (style % 6) * 26;
        const int y = 4 + (style / 6) * 30;
        TVectorBevel& bevel = Add<TVectorBevel>({x, y, x + 22, y + 26});
        bevel.SetColor(kPlateColor);
        bevel.SetStyle(static_cast<TVectorBevelStyle>(style));
    }
    Show();
    SavePicture("bevel-styles");
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 160; ++x) {
            // This is the grid worked backwards: at x = 26, (26 - 4) % 26 is 22, so the pixel lies
            // in a gap. The limit y < 64 allows two rows, or twelve styles; a third row would need
            // it raised.
            const bool inside = x >= 4 && x < 4 + 6 * 26 && (x - 4) % 26 < 22 && y >= 4 && y < 64 &&
                                (y - 4) % 30 < 26;
            if (!inside) {
                ASSERT_EQ(PixelAt(x, y), background) << x << "," << y;
            }
        }
    }
}

} // namespace
} // namespace varnel::test
