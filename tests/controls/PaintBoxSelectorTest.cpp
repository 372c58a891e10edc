// The cell selector: its grid, selecting by click, by value and by the mouse wheel, the
// two-cell toggle, the animated levels, hints, and the owner's painting order.
#include "EditorLook.h"

#include "controls/AnimationSettings.h"
#include "controls/PaintBoxSelector.h"
#include "framework/Application.h"
#include "support/AnimationTimer.h"

namespace varnel::test {
namespace {

using SO = TSelectorOption;

// Runs the selector with animation on and gathers reported values in changes, which starts empty
// because each test gets a fresh fixture.
class PaintBoxSelectorTest : public EditorLook {
protected:
    void SetUp() override {
        EditorLook::SetUp();
        SetAnimationLevel(2);
    }
    // The editor's filter-position selector.
    TPaintBoxSelector& AddFilterPosition() {
        // The control is 87 x 27, so its two cells are about 43 wide: panel x = 30 falls in the
        // first and x = 80 in the second.
        auto& s = Add<TPaintBoxSelector>({10, 10, 97, 37});
        s.SetNumCols(2);
        s.SetNumRows(1);
        s.SetTransparent(true);
        // Reads the value inside the handler, so the list shows what an owner would see at the
        // moment of the change. Capturing s by reference works because the fixture owns the
        // control beyond the test body.
        s.OnChange = [this, &s](TComponent&) { changes.push_back(s.Value()); };
        return s;
    }
    // One notch is 120, negative towards the user. No position is passed, so the test moves the
    // mouse over the grid first.
    void Wheel(int delta) {
        platform::headless::TurnWheel(delta);
        platform::PumpMessages();
    }
    std::vector<std::int32_t> changes;
};

TEST_F(PaintBoxSelectorTest, TheTwoCellSelectorTogglesOnEveryLeftClickWhicheverHalfIsClicked) {
    TPaintBoxSelector& position = AddFilterPosition();
    EXPECT_EQ(position.Max(), 1);
    Show();
    const int left = 10 + 20;
    const int right = 10 + 70;
    // From value 0, the first click hits the lit left cell and gives 1, the second hits the now
    // dark left cell and gives 0. Selecting by position would have left the first click without
    // effect.
    for (int x : {left, left, right, right, left}) // the lit cell, the dark one, either
        Click(x, 20);
    EXPECT_EQ(changes, (std::vector<std::int32_t>{1, 0, 1, 0, 1}));
    // The releases must have given the mouse back, or later input would keep going to the
    // selector.
    EXPECT_EQ(TControl::CaptureControl(), nullptr);
}

TEST(NoPaintSelectorGrid, CellsByColumnsAndRowsInEitherOrderAndFittedOrNot) {
    // By rows, index 4 is row 1, column 1: 4 = 1 x 3 + 1. With seAltOrder it is column 2, row 0: 4
    // = 2 x 2 + 0. Fitted, column 2 starts at rnd(200 / 3) = 67 and ends at 100, leaving no strip
    // at the right.
    struct Case {
        TSelectorOptions options;
        std::int32_t index;
        Rect rect;
        Point probe; // a point of that cell
    };
    // A 3 x 2 grid on 100 x 50: cells 33 x 25, or fitted to rnd(100 c / 3).
    const Case cases[] = {
        {{}, 0, {0, 0, 33, 25}, {5, 5}},
        {{}, 4, {33, 25, 66, 50}, {40, 30}},
        {{SO::seAltOrder}, 1, {0, 25, 33, 50}, {5, 30}},
        {{SO::seAltOrder}, 4, {66, 0, 99, 25}, {80, 5}},
        {{SO::seMustFit}, 2, {67, 0, 100, 25}, {99, 10}},
        {{SO::seCacheCellRect}, 5, {66, 25, 99, 50}, {98, 49}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        TNoPaintSelector s;
        s.SetBounds(0, 0, 100, 50);
        s.SetNumCols(3);
        s.SetNumRows(2);
        s.SetOptions(c.options);
        EXPECT_EQ(s.Max(), 5) << "the grid decides Max";
        EXPECT_EQ(s.CellRect(c.index), c.rect);
        EXPECT_EQ(s.CellAt(c.probe), c.index);
    }
    TNoPaintSelector s;
    s.SetBounds(0, 0, 100, 50);
    s.SetNumCols(3);
    s.SetNumRows(2);
    // Three cells of 33 end at x = 99, so 99 / 33 = 3 is one column too far and is held at 2.
    EXPECT_EQ(s.CellAt({99, 10}), 2) << "the strip beyond the last whole cell goes to it";
    // Column -5 is held at 0 and row 80 / 25 = 3 at 1, which gives 1 x 3 + 0 = 3.
    EXPECT_EQ(s.CellAt({-5, 80}), 3) << "clamped to the grid";
    s.SetOptions({SO::seCacheCellRect});
    EXPECT_EQ(s.CellAt({99, 10}), -1) << "cached cells only: the strip is no cell";
    s.SetOptions({SO::seNoAutoMax});
    s.SetMax(9);
    // Without the option the 2 x 2 grid would have set Max to 3.
    s.SetNumCols(2);
    EXPECT_EQ(s.Max(), 9) << "kept with seNoAutoMax";
}

TEST(NoPaintSelectorValue, SelectingByValueClampsOrWrapsAndFiresOnlyWhenAsked) {
    TNoPaintSelector s;
    s.SetBounds(0, 0, 90, 30);
    int changes = 0;
    s.OnChange = [&](TComponent&) { ++changes; };
    // Without a grid being set there are 9 values, 0 to 8, so 12 is clamped to 8 and reported. The
    // next call changes nothing and the third is silent, which leaves the count at 1.
    s.ChangeValue(12, true);
    EXPECT_EQ(s.Value(), 8);
    s.ChangeValue(8, true);
    s.ChangeValue(3, false);
    EXPECT_EQ(changes, 1);
    s.SetOptions({SO::seEndless});
    s.ChangeValue(10, true);
    EXPECT_EQ(s.Value(), 1) << "9 values: 10 wraps to 1";
    // Wrapping works downwards too: one below 0 is the last value, 8.
    s.ChangeValue(-1, true);
    EXPECT_EQ(s.Value(), 8);
}

TEST_F(PaintBoxSelectorTest, TheOwnerPaintsTheBackgroundThenTheCellsTheSelectedOneLast) {
    auto& grid = Add<TPaintBoxSelector>({10, 10, 100, 40});
    grid.SetNumCols(3);
    grid.SetNumRows(1);
    grid.SetValue(1);
    std::vector<std::string> log;
    grid.OnPaint = [&](TComponent&) {
        log.push_back("background");
        grid.Canvas().Target()->FillRect(grid.ClientRect(), 0xFF203040);
    };
    // The rectangle is relative to the selector, not the panel, so cell 1 at 30..60 appears on the
    // panel at x 40 to 69. Level is 1 for the selected cell and 0 for the others while nothing is
    // animated.
    grid.OnPaintCell = [&](TComponent&, std::int32_t cell, float level, Rect& r) {
        log.push_back("cell " + std::to_string(cell) + " " + std::to_string(level) + " " +
                      std::to_string(r.left) + ".." + std::to_string(r.right));
        if (level > 0)
            grid.Canvas().Target()->FillRect({r.left + 2, r.top + 2, r.right - 2, r.bottom - 2},
                                             0xFFE05028);
    };
    Show();
    SavePicture("selector-cells");
    // Painting the selected cell last lets its picture overlap its neighbours without being
    // covered by them.
    EXPECT_EQ(log, (std::vector<std::string>{"background", "cell 0 0.000000 0..30",
                                             "cell 2 0.000000 60..90", "cell 1 1.000000 30..60"}));
    EXPECT_EQ(PixelAt(10 + 45, 25), 0xFFE05028u);
    EXPECT_EQ(PixelAt(10 + 15, 25), 0xFF203040u);
}

TEST_F(PaintBoxSelectorTest, AnimatedLevelsGlideAndJumpAtAnimationLevelZero) {
    auto& grid = Add<TPaintBoxSelector>({10, 10, 100, 40});
    grid.SetNumCols(3);
    grid.SetNumRows(1);
    grid.SetOptions({SO::seAnimate});
    Show();
    grid.ChangeValue(2, true);
    EXPECT_EQ(grid.CellLevel(0), 1.0f) << "nothing moves before the first frame";
    RunFor(40);
    const float on = grid.CellLevel(2);
    const float off = grid.CellLevel(0);
    EXPECT_GT(on, 0.3f);
    EXPECT_LT(on, 1.0f);
    EXPECT_GT(off, on - 1.0f + 0.3f) << "the old cell fades out three times slower";
    EXPECT_LT(off, 1.0f);
    RunFor(1500);
    EXPECT_EQ(grid.CellLevel(2), 1.0f);
    EXPECT_EQ(grid.CellLevel(0), 0.0f);
    // The call returns whether callbacks were still registered, so false shows that the selector
    // had already stopped asking for frames.
    EXPECT_FALSE(support::UnregisterFrameCallbacksOf(&grid)) << "settled";

    // At level 0 the levels must be right straight after ChangeValue, so no RunFor comes between.
    SetAnimationLevel(0);
    grid.ChangeValue(1, true);
    EXPECT_EQ(grid.CellLevel(1), 1.0f);
    EXPECT_EQ(grid.CellLevel(2), 0.0f);
    SetAnimationLevel(2);
}

TEST_F(PaintBoxSelectorTest, TheWheelStepsTheMiddleButtonResetsAndHintsFollowTheMouse) {
    auto& grid = Add<TPaintBoxSelector>({10, 10, 100, 40});
    grid.SetNumCols(3);
    grid.SetNumRows(1);
    grid.SetDefaultValue(2);
    // The part after the bar is the long hint; the hint of the cell under the mouse is added
    // behind it.
    grid.SetHint(u"Mode|Filter mode");
    grid.SetHints({u"first", u"second", u"third"});
    int releases = 0;
    grid.OnRelease = [&](TComponent&) { ++releases; };
    grid.OnChange = [&](TComponent&) { changes.push_back(grid.Value()); };
    Show();

    MoveTo(10 + 45, 20);
    EXPECT_EQ(TApplication::Instance().Hint(), u"Filter mode: second")
        << "the long part of Hint: line";
    EXPECT_EQ(TApplication::Instance().HintControl(), &grid);

    // The value goes 0, 1, 2 and back to 1. Each notch also counts as a finished action and fires
    // OnRelease.
    Wheel(-120); // towards the user: down the list
    Wheel(-120);
    Wheel(120);
    EXPECT_EQ(changes, (std::vector<std::int32_t>{1, 2, 1}));
    EXPECT_EQ(releases, 3);

    // The click lands on cell 0 but selects 2, so the middle button ignores the position and goes
    // to DefaultValue.
    platform::headless::Click(platform::MouseButton::Middle, OnPanel(10 + 15, 20));
    platform::PumpMessages();
    EXPECT_EQ(grid.Value(), 2) << "the default";
    EXPECT_EQ(releases, 4);
}

} // namespace
} // namespace varnel::test
