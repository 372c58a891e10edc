// What a composing panel marks dirty and repaints when one of its windowless children changes:
// only what is visible of the child, never what opaque siblings above it cover.
#include "QuickPanelFixture.h"

#include "controls/QuickControlClasses.h"
#include "controls/QuickPaintList.h"
#include "framework/ClassRegistry.h"

namespace varnel::test {
namespace {

constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;

Region Of(std::initializer_list<Rect> rects) {
    Region r;
    for (const Rect& rect : rects)
        r.Add(rect);
    return r;
}

// Bottom to top:  under 10,10..50,40;  cover 0,0..60,50 (over all of under);
//                 left 70,10..110,40;  right 90,20..130,60 (over part of left).
class PaintListTest : public QuickPanel {
protected:
    // Blocks stack in the order they are added, so this order is part of the layout. Show comes
    // last, and the tests count dirty areas and paints from the state it leaves.
    void SetUp() override {
        QuickPanel::SetUp();
        under = &AddBlock({10, 10, 50, 40}, kRed);
        cover = &AddBlock({0, 0, 60, 50}, kGreen);
        left = &AddBlock({70, 10, 110, 40}, kRed);
        right = &AddBlock({90, 20, 130, 60}, kBlue);
        Show();
    }
    TTestBlock* under = nullptr;
    TTestBlock* cover = nullptr;
    TTestBlock* left = nullptr;
    TTestBlock* right = nullptr;
};

TEST_F(PaintListTest, InvalidatingMarksOnlyWhatIsVisibleOfTheControl) {
    struct Case {
        const char* what;
        std::function<void()> change;
        TTestBlock* control;
        Region expected;
    };
    // The partly covered case loses the overlap 90,20..110,40 to its right neighbour, which leaves
    // a full-width strip above it and a 20 wide piece beside it. A sibling that is transparent,
    // fading or hidden no longer counts as cover, so the control below is marked in full.
    const Case cases[] = {
        {"fully covered by an opaque sibling", [] {}, under, {}},
        {"partly covered", [] {}, left, Of({{70, 10, 110, 20}, {70, 20, 90, 40}})},
        {"on top", [] {}, right, Of({{90, 20, 130, 60}})},
        {"under a transparent sibling", [this] { cover->SetTransparent(true); }, under,
         Of({{10, 10, 50, 40}})},
        {"under a sibling that is fading", [this] { cover->SetPaintAlpha(200); }, under,
         Of({{10, 10, 50, 40}})},
        {"under a hidden sibling", [this] { cover->SetVisible(false); }, under,
         Of({{10, 10, 50, 40}})},
        {"brought above its cover", [this] { under->BringToFront(); }, under,
         Of({{10, 10, 50, 40}})},
        {"hidden itself", [this] { under->SetVisible(false); }, under, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        // The change marks areas dirty by itself. Repainting first, and asserting that nothing is
        // left, makes sure that only the Invalidate call below is measured.
        Repaint();
        ASSERT_TRUE(Dirty().Empty());
        c.control->Invalidate();
        EXPECT_TRUE(SameArea(Dirty(), c.expected))
            << "dirty " << Dirty().Area() << " px, expected " << c.expected.Area();
        // Back to the starting layout.
        cover->SetTransparent(false);
        cover->SetPaintAlpha(256);
        cover->SetVisible(true);
        under->SetVisible(true);
        // The block was added first, so the back is its original place; this undoes the case that
        // brings it to the front and changes nothing for the others.
        under->SendToBack();
        Repaint();
    }
}

// The logged clips are relative to the control. With left at 70,10, the clip 0,0..40,10 is
// 70,10..110,20 on the panel, and 0,10..20,30 is 70,20..90,40.
TEST_F(PaintListTest, RepaintingOneChildPaintsOnlyWhereItShows) {
    left->Invalidate();
    Repaint();
    // Left is painted in the two parts that show; right, above it and opaque, is not touched,
    // nor is the panel's background, which left covers.
    EXPECT_EQ(left->clips, (std::vector<Rect>{{0, 0, 40, 10}, {0, 10, 20, 30}}));
    EXPECT_TRUE(right->clips.empty());
    EXPECT_TRUE(under->clips.empty());
    EXPECT_TRUE(cover->clips.empty());
    EXPECT_EQ(panel.paints, 0);
    EXPECT_EQ(PixelAt(75, 15), kRed);
    // This point lies where the two blocks overlap, so it would turn red if left were painted
    // without being clipped to its visible part.
    EXPECT_EQ(PixelAt(95, 25), kBlue);
}

TEST_F(PaintListTest, AMovedChildRepaintsOnlyItsOldAndNewRectangles) {
    // SetBounds takes a position and a size, unlike the corner rectangles given to AddBlock.
    right->SetBounds(120, 60, 30, 30); // now 120,60..150,90, clear of the others
    EXPECT_TRUE(SameArea(Dirty(), Of({{90, 20, 130, 60}, {120, 60, 150, 90}})));
    Repaint();
    EXPECT_EQ(PixelAt(95, 25), kRed) << "left shows again where right was";
    // At y = 50 the point is below the bottom of left, at 40, so only the panel can fill it once
    // right has moved away.
    EXPECT_EQ(PixelAt(115, 50), ColorToPixel(panel.Color())) << "and so does the panel";
    EXPECT_EQ(PixelAt(125, 65), kBlue);
    EXPECT_TRUE(under->clips.empty() && cover->clips.empty());
    EXPECT_EQ(left->clips, (std::vector<Rect>{{20, 10, 40, 30}}))
        << "left only where right uncovered it";

    // A move under an opaque sibling marks only what shows at either place.
    ClearLogs();
    // The old place lies wholly under cover and adds nothing. Of the new one, cover hides
    // everything up to x = 60, which leaves the strip 60..70.
    under->SetBounds(30, 20, 40, 30); // 30,20..70,50: partly out from under cover
    EXPECT_TRUE(SameArea(Dirty(), Of({{60, 20, 70, 50}})));
}

TEST_F(PaintListTest, TheListFollowsTheChildList) {
    TQuickPaintList& list = panel.PaintList();
    ASSERT_TRUE(list.Valid());
    {
        // The inner scope destroys the block while it is still a child of the panel, which is how
        // the test reaches the removal path.
        TTestBlock extra(nullptr, kBlue);
        extra.SetBoundsRect({140, 70, 150, 80});
        extra.SetParent(&panel);
        EXPECT_TRUE(SameArea(Dirty(), Of({{140, 70, 150, 80}}))) << "shown where it lands";
        EXPECT_NE(list.Find(extra, TPaintEntryKind::WindowlessChild), nullptr);
        Repaint();
    }
    EXPECT_FALSE(list.Valid()) << "a child gone";
    EXPECT_TRUE(SameArea(Dirty(), Of({{140, 70, 150, 80}}))) << "what it showed is repainted";
    // Repainting builds the list again, so the entries looked up below belong to the layout
    // without the extra block.
    Repaint();
    EXPECT_TRUE(list.Valid());
    EXPECT_EQ(list.Find(*under, TPaintEntryKind::WindowlessChild), nullptr) << "covered: no entry";
    const TQuickPaintEntry* background = list.Find(panel, TPaintEntryKind::RootBackground);
    ASSERT_NE(background, nullptr);
    ASSERT_TRUE(background->region.has_value());
    // The panel's 16000 pixels lose 3000, 1200 and 1600 to cover, left and right. The 20 by 20
    // overlap of the last two was taken off twice and is added back, giving 10600. The block under
    // cover has no term, as it hides nothing more.
    EXPECT_EQ(background->region->Area(), 160 * 100 - 60 * 50 - 40 * 30 - 40 * 40 + 20 * 20);
    // Entries run from the top-most to the bottom-most, so painting starts at the back of the
    // list.
    EXPECT_EQ(list.Entries().back().kind, TPaintEntryKind::RootBackground) << "painted first";

    // While locked the list is bypassed: invalidation marks plain rectangles.
    list.Lock();
    // With a valid list this fully covered block would mark nothing, so its whole rectangle
    // turning dirty proves the bypass.
    under->Invalidate();
    EXPECT_TRUE(SameArea(Dirty(), Of({{10, 10, 50, 40}})));
    list.Unlock();
    // Unlocking does not bring the earlier list back into use; it stays invalid here, with no
    // repaint since.
    EXPECT_FALSE(list.Valid());
}

// A windowed child that is no root itself is painted by the root: its window shows its part of
// the root's composition, and a control inside it invalidates through the root.
class TSubPanel : public TQuickWinControl {
public:
    using TQuickWinControl::TQuickWinControl;
    void Paint() override { Canvas().Target()->FillRect(ClientRect(), kGreen); }
};

TEST_F(QuickPanel, TheRootPaintsItsWindowedChildrenAndWhatTheyHold) {
    TSubPanel sub;
    sub.SetBounds(80, 20, 60, 60);
    sub.SetParent(&panel);
    TTestBlock& inner = AddBlock({10, 10, 30, 30}, kBlue);
    // Moving the block into the sub panel keeps its bounds, which now count from the sub panel's
    // corner: 80 + 10 and 20 + 10 give the offset 90,30 checked below.
    inner.SetParent(&sub);
    Show();
    // The sub panel has a window of its own, which is updated separately before its pixels are
    // read.
    platform::UpdateWindow(sub.Handle());

    const TQuickPaintList& list = panel.PaintList();
    ASSERT_NE(list.Find(sub, TPaintEntryKind::WindowedChild), nullptr);
    const TQuickPaintEntry* entry = list.Find(inner, TPaintEntryKind::WindowlessChild);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->offset, (Point{90, 30}));
    EXPECT_EQ(PixelAt(95, 35), kBlue) << "in the root's own picture";
    int width = 0;
    int height = 0;
    const auto subPixels = platform::ReadWindowPixels(sub.Handle(), width, height);
    ASSERT_EQ(width, 60);
    // The pixels are stored row by row, 60 to a row. Point 15,15 lies in the inner block at
    // 10..30, and 2,2 lies outside it on the green fill.
    EXPECT_EQ(subPixels[15 * 60 + 15], kBlue) << "and in the child's window";
    EXPECT_EQ(subPixels[2 * 60 + 2], kGreen);

    inner.Invalidate();
    EXPECT_TRUE(SameArea(Dirty(), Of({{90, 30, 110, 50}})));
    // The same area must be pending in both windows, each in its own coordinates: 90,30 on the
    // root is 10,10 in the sub panel.
    Region inSub;
    platform::GetUpdateRegion(sub.Handle(), inSub);
    EXPECT_TRUE(SameArea(inSub, Of({{10, 10, 30, 30}})));
    Repaint();
    platform::UpdateWindow(sub.Handle());
    // The sub panel is a local that ends with this test, while the block is only a reference to
    // one made by AddBlock, so the block is detached first.
    inner.SetParent(nullptr);
    sub.SetParent(nullptr);
}

TEST(QuickControlClasses, TheBasesPublishTheirProperties) {
    RegisterQuickControlClasses();
    const TClassInfo* info = FindComponentClass("TQuickGraphicControl");
    ASSERT_NE(info, nullptr);
    TTestBlock block(nullptr, kRed);
    const PublishedProperty* noScroll = info->FindProperty("NoScroll").property;
    ASSERT_NE(noScroll, nullptr);
    // The writer takes the object pointer as converted by the class info's Cast, and the boolean
    // property is written as the integer 1.
    noScroll->writeInteger(info->Cast(block), 1);
    EXPECT_TRUE(block.NoScroll());
    EXPECT_NE(info->FindProperty("OnMouseEnter").property, nullptr);
    EXPECT_NE(info->FindProperty("OnContextPopup").property, nullptr);
    for (const char* name :
         {"TQuickWinControl", "TQuickCustomControl", "TExtraQuickCustomControl"}) {
        const TClassInfo* windowed = FindComponentClass(name);
        ASSERT_NE(windowed, nullptr) << name;
        EXPECT_NE(windowed->FindProperty("NoScroll").property, nullptr) << name;
        EXPECT_TRUE(windowed->CanCreate()) << name;
    }
}

} // namespace
} // namespace varnel::test
