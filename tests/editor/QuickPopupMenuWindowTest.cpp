// The menu window without its loop: layout, columns and scrolling, hover animation, and the
// painted picture (written as PNG at 96 and 144 pixels per inch for a person to look at).
#include "MenuFixture.h"

#include "PixelProbe.h"
#include "graphics/DIB.h"
#include "graphics/PngWriter.h"
#include "platform/FrameClock.h"

#include <cmath>
#include <filesystem>

namespace varnel::test {
namespace {

// Each test fills the menu through Add first and only then calls Window, because the layout is
// computed once, there, from the items present at that moment. The windows are locals of the test
// bodies, so they are gone before the menu whose items they were given. GoogleTest builds a new
// fixture for each test, so items never carry over.
class QuickPopupMenuWindowTest : public ::testing::Test {
protected:
    // The caption alone decides the kind of entry: "-" by itself comes out as a separator and
    // "-Automation" as a header. The returned reference lets a caller chain one more setter.
    TQuickMenuItem& Add(std::u16string caption) {
        auto& item = TComponent::Create<TQuickMenuItem>(menu.Items());
        item.SetCaption(std::move(caption));
        menu.Items().Add(item);
        return item;
    }

    // A scale of 1.0 stands for 96 pixels per inch. Sizes, columns and entry rectangles can be
    // read as soon as this returns, since the layout has already run. The work area is given by
    // its edges, so with an origin of 0, 0 the last two numbers are also its width and height.
    std::unique_ptr<TQuickPopupMenuWindow> Window(double scale, const Rect& workArea) {
        auto window =
            MakeComponent<TQuickPopupMenuWindow>(nullptr, menu.Items(), TQuickMenuProp(scale));
        window->ComputeLayout(workArea);
        return window;
    }

    // The context menu as a host fills it, with the parts a menu can show.
    void FillLikeTheContextMenu() {
        // The tests address these entries by position: 0 plain, 1 separator, 2 checked, 3
        // disabled, 4 header, 5 with a shortcut, 6 default. Inserting one in the middle shifts the
        // indices they use.
        Add(u"&Reset");
        Add(u"-");
        Add(u"Learn MIDI controller").SetChecked(true);
        Add(u"Forget MIDI controller").SetEnabled(false);
        Add(u"-Automation");
        Add(u"Edit automation").SetShortCutText(u"Ctrl+E");
        Add(u"Show in arranger").SetDefault(true);
    }

    TQuickPopupMenu menu;
};

TEST_F(QuickPopupMenuWindowTest, EntriesStackInsideBorderAndMargins) {
    FillLikeTheContextMenu();
    Add(u"Hidden").SetVisible(false);
    const auto window = Window(1.0, {0, 0, 1024, 768});
    const TQuickMenuProp& p = window->Prop();
    const auto& e = window->Entries();
    ASSERT_EQ(e.size(), 7u) << "invisible items take no space";
    const int inset = p.borderWidth + p.margin;
    EXPECT_EQ(e[0].rect.top, inset);
    // Rectangles exclude their bottom edge, so equal coordinates mean neither a gap nor an overlap
    // between neighbours.
    for (std::size_t i = 1; i < e.size(); ++i)
        EXPECT_EQ(e[i].rect.top, e[i - 1].rect.bottom);
    EXPECT_EQ(e[0].rect.Height(), p.itemHeight);
    EXPECT_EQ(e[1].kind, TMenuEntryKind::Separator);
    EXPECT_EQ(e[1].rect.Height(), 2 * p.separatorSpacing + p.separatorThickness);
    EXPECT_EQ(e[4].kind, TMenuEntryKind::Header);
    EXPECT_EQ(e[4].rect.Height(), p.headerHeight);
    EXPECT_FALSE(e[1].selectable);
    EXPECT_FALSE(e[3].selectable) << "disabled";
    EXPECT_FALSE(e[4].selectable) << "header";
    EXPECT_EQ(window->Height(), e.back().rect.bottom + inset);
    EXPECT_EQ(window->ColumnCount(), 1);
    EXPECT_FALSE(window->ScrollBarShown());

    // The shortcut widens the column by its gap: the column is wider than any caption alone.
    TQuickFont font = p.itemFont;
    // A caption counts one pixel more than its measured extent, here and in the sum below; a
    // shortcut text gets no such extra.
    const int widest = font.TextExtent(u"Forget MIDI controller").width + 1;
    const int shortcut = window->Prop().shortcutFont.TextExtent(u"Ctrl+E").width;
    const int content =
        std::max(widest, font.TextExtent(u"Edit automation").width + 1 + p.shortcutGap + shortcut);
    // Entry 0 is not checked itself. The gutter belongs to the whole column, so the one checked
    // item at index 2 widens every row.
    EXPECT_EQ(e[0].rect.Width(), p.glyphGutter + content + p.emptyArrowColumn)
        << "a checked item brings the glyph gutter";
    EXPECT_EQ(window->Width(), e[0].rect.Width() + 2 * inset);
}

TEST_F(QuickPopupMenuWindowTest, ItemsThatDoNotFitTheHeightContinueInColumnsAndScroll) {
    // The letters wrap after Z, so entries 26 to 29 repeat A to D. Only the number of rows
    // matters: 30 of them cannot stack within a height of 200.
    for (int i = 0; i < 30; ++i)
        Add(u"Entry " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)));
    // Wide enough for all columns.
    const auto wide = Window(1.0, {0, 0, 2000, 200});
    EXPECT_GT(wide->ColumnCount(), 1);
    EXPECT_LE(wide->Height(), 200);
    EXPECT_FALSE(wide->ScrollBarShown());
    for (const TMenuEntryLayout& e : wide->Entries())
        EXPECT_LE(e.rect.bottom, wide->Height() - wide->Prop().borderWidth);
    EXPECT_EQ(wide->Entries()[0].column, 0);
    EXPECT_EQ(wide->Entries().back().column, wide->ColumnCount() - 1);
    // Right from the first entry lands beside it in the next column.
    const int right = wide->InNeighbourColumn(0, 1);
    // Must stop the test here, as -1 would turn into a huge index in the casts below.
    ASSERT_GE(right, 0);
    EXPECT_EQ(wide->Entries()[static_cast<std::size_t>(right)].column, 1);
    // All rows have the same height, so the neighbour starts at exactly the same top.
    EXPECT_EQ(wide->Entries()[static_cast<std::size_t>(right)].rect.top,
              wide->Entries()[0].rect.top);
    EXPECT_EQ(wide->InNeighbourColumn(0, -1), -1);

    // Too narrow: a scroll bar along the bottom, and the hot entry is scrolled into view.
    const auto narrow = Window(1.0, {0, 0, 150, 200});
    ASSERT_TRUE(narrow->ScrollBarShown());
    EXPECT_EQ(narrow->Width(), 150);
    // An odd height leaves a single middle row of pixels.
    EXPECT_EQ(narrow->ScrollBarRect().Height() % 2, 1);
    EXPECT_EQ(narrow->ScrollBarRect().bottom, narrow->Height() - narrow->Prop().borderWidth)
        << "inside the border";
    // The last entry lies in the last column, so showing it takes the full scroll range. Its
    // EntryRect is then compared with the window's own width, which only works if the scroll
    // offset is already taken off.
    narrow->SetHotIndex(static_cast<int>(narrow->Entries().size()) - 1);
    EXPECT_EQ(narrow->ScrollX(), narrow->ScrollMax());
    const Rect last = narrow->EntryRect(static_cast<int>(narrow->Entries().size()) - 1);
    EXPECT_LE(last.right, narrow->Width());
    EXPECT_GE(last.left, 0);
    narrow->SetHotIndex(0);
    EXPECT_EQ(narrow->ScrollX(), 0);
}

TEST_F(QuickPopupMenuWindowTest, TheHotLevelRisesToItsTopAndFallsBack) {
    FillLikeTheContextMenu();
    const auto window = Window(1.0, {0, 0, 1024, 768});
    window->SetHotIndex(0);
    const double top = 1.75 * window->Prop().Scale();
    double last = 0;
    int frames = 0;
    // Animate returns false once nothing moves any more. The limit of 1000 frames keeps a level
    // that never settles from hanging the test.
    while (window->Animate(16) && frames < 1000) {
        const double level = window->Entries()[0].hotLevel;
        EXPECT_GT(level, last);
        last = level;
        ++frames;
    }
    // Exact equality is possible only because the level snaps to its top at the end; the
    // exponential approach alone would stay just below it.
    EXPECT_EQ(window->Entries()[0].hotLevel, top);
    // 0.01^(16/750) a frame, snapped within 1/1024 of 1.75: about 76 frames.
    EXPECT_GT(frames, 70);
    EXPECT_LT(frames, 85);
    window->SetHotIndex(2);
    window->Animate(16);
    // Falling is quicker than rising: 1% is left after 300 ms instead of 750. One frame of 16 ms
    // leaves a factor of about 0.78, so 1.75 drops to about 1.37.
    EXPECT_NEAR(window->Entries()[0].hotLevel, top * std::pow(0.01, 16.0 / 300), 1e-9);
    EXPECT_GT(window->Entries()[2].hotLevel, 0);
}

TEST_F(QuickPopupMenuWindowTest, PaintsBorderBackgroundHotRowSeparatorAndGlyphs) {
    FillLikeTheContextMenu();
    std::filesystem::create_directories(VARNEL_TEST_OUTPUT_DIR);
    for (const int ppi : {96, 144}) {
        SCOPED_TRACE(ppi);
        const auto window = Window(ppi / 96.0, {0, 0, 1024, 768});
        // Rows 0, 2 and 3 are searched for ink further down, so the hot row has to be a different
        // one.
        window->SetHotIndex(5); // "Edit automation"
        // Runs the fade to its end; halfway through, the row would not yet have the exact hot
        // colour compared below.
        while (window->Animate(16)) {
        }
        TDIB dib(window->Width(), window->Height(), 32, DIBMemory::MemoryOnly);
        window->PaintMenu(dib);
        const std::string path =
            std::string(VARNEL_TEST_OUTPUT_DIR) + "/popup-menu-" + std::to_string(ppi) + ".png";
        // WritePng returns an error text, which is empty on success.
        EXPECT_EQ(WritePng(dib, path), "");

        const TQuickMenuProp& p = window->Prop();
        const auto& e = window->Entries();
        EXPECT_EQ(PixelAt(dib, 0, 0), ColorToPixel(p.border));
        EXPECT_EQ(PixelAt(dib, dib.Width() - 1, dib.Height() - 1), ColorToPixel(p.border));
        EXPECT_EQ(PixelAt(dib, p.borderWidth, p.borderWidth), ColorToPixel(p.background));
        // The hot row is filled right up to its edges.
        const Rect hot = e[5].rect;
        EXPECT_EQ(PixelAt(dib, hot.left, hot.top), ColorToPixel(p.hotBackground));
        // Right and bottom are exclusive, so the last pixel of the row is one less in both
        // directions.
        EXPECT_EQ(PixelAt(dib, hot.right - 1, hot.bottom - 1), ColorToPixel(p.hotBackground));
        // The separator bar sits its spacing below the entry's top, across the text column.
        const Rect line = e[1].rect;
        const int y = line.top + p.separatorSpacing;
        const int x = line.left + p.glyphGutter + 2;
        EXPECT_EQ(PixelAt(dib, x, y), ColorToPixel(p.separator));
        // Background directly above and directly below the bar pins both its position and its
        // thickness.
        EXPECT_EQ(PixelAt(dib, x, y - 1), ColorToPixel(p.background));
        EXPECT_EQ(PixelAt(dib, x, y + p.separatorThickness), ColorToPixel(p.background));
        EXPECT_EQ(PixelAt(dib, line.left + 1, y), ColorToPixel(p.background))
            << "not in the gutter";
        EXPECT_EQ(PixelAt(dib, e[4].rect.left, e[4].rect.top), ColorToPixel(p.headerBackground));

        // Somewhere in each row there is ink of the row's text colour family: black captions,
        // the check mark in the gutter, the disabled caption lighter.
        const auto darkest = [&](const Rect& r) {
            // Only the low byte of each pixel, a single colour channel, is compared. An empty
            // rectangle would give 255.
            int best = 255;
            for (int yy = r.top; yy < r.bottom; ++yy)
                for (int xx = r.left; xx < r.right; ++xx)
                    best = std::min<int>(best, PixelAt(dib, xx, yy) & 0xFF);
            return best;
        };
        const Rect gutter{e[2].rect.left, e[2].rect.top, e[2].rect.left + p.glyphGutter,
                          e[2].rect.bottom};
        EXPECT_LT(darkest(gutter), 80) << "check mark";
        EXPECT_LT(darkest(e[0].rect), 40) << "caption";
        EXPECT_GT(darkest(e[3].rect), darkest(e[0].rect) + 40) << "disabled caption is paler";
        // The darkest pixel equals the background, so nothing darker was drawn in this gutter.
        EXPECT_EQ(darkest({e[0].rect.left, e[0].rect.top, e[0].rect.left + p.glyphGutter,
                           e[0].rect.bottom}),
                  (ColorToPixel(p.background) & 0xFF))
            << "no glyph in an unchecked item's gutter";
    }
}

} // namespace
} // namespace varnel::test
