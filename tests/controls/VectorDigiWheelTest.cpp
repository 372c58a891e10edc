// The digit wheel's own parts: its text, the null value, typed digits, steps, what loading
// does, and its box at the pixel. Dragging and the mouse wheel belong to the value model.
#include "EditorLook.h"

#include "controls/VectorDigiWheel.h"
#include "platform/Cursor.h"
#include "platform/Input.h"

#include <cstdlib>

namespace varnel::test {
namespace {

using WO = TWheelOption;

// Lifts Loaded into public reach, so a test can play form loading by hand: BeginLoading, then the
// setters, then Loaded.
struct LoadedDigiWheel : TVectorDigiWheel {
    using TVectorDigiWheel::Loaded;
};

// Tests that need a shown panel and real input share this fixture; those on text, loading and
// steps build a bare wheel instead.
class VectorDigiWheelTest : public EditorLook {
protected:
    // The editor's filter-type wheel.
    TVectorDigiWheel& AddFilterType(const Rect& bounds) {
        // The OnChange handler below captures what this reference names, the wheel itself and not
        // the local, so it stays valid after the return for as long as the wheel and the fixture
        // live.
        auto& w = Add<TVectorDigiWheel>(bounds);
        w.SetMax(4);
        w.SetDefaultValue(0);
        w.SetOptions({WO::wwAutoSize, WO::wwIncMode});
        w.SetMoveSpeed(1);
        w.SetTextAlign(TTextAlign::ttaCenter);
        w.QuickFont().SetName("Arial");
        w.QuickFont().SetHeight(12.0f);
        w.QuickFont().SetColor(clWhite);
        w.OnGetText = [](TComponent&, std::int32_t v, std::u16string& text) {
            const char16_t* const names[] = {u"LOW PASS", u"HIGH PASS", u"BAND PASS", u"NOTCH",
                                             u"PEAK"};
            // Values outside the five names leave the text as it came in. That keeps the array in
            // bounds when a test raises Max to 500, and lets the placeholder through at -1.
            if (v >= 0 && v <= 4)
                text = names[v];
        };
        w.OnChange = [this, &w](TComponent&) { changes.push_back(w.Value()); };
        // Builds the text again now that the handler is in place, so value 0 reads LOW PASS before
        // any change.
        w.RefreshText();
        return w;
    }
    // The wheel's value at each OnChange, in order, so a test can check the steps in between as
    // well as the final value.
    std::vector<std::int32_t> changes;
};

TEST(VectorDigiWheelText, FromTheValueOrOnGetTextWithThePlaceholderAtTheNullValue) {
    struct Case {
        std::int32_t value;
        bool named;
        std::u16string caption;
    };
    // The null value is -1 itself, not whatever lies below the range: Min is -10 here, so -1 is a
    // legal value and still shows the placeholder.
    const Case cases[] = {
        {42, false, u"42"},
        {-1, false, std::u16string(1, TVectorDigiWheel::kPlaceholder)},
        {42, true, u"<42>"},
        {-1, true, u"<" + std::u16string(1, TVectorDigiWheel::kPlaceholder) + u">"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TVectorDigiWheel wheel;
        wheel.SetMin(-10);
        wheel.SetMax(100);
        if (c.named)
            wheel.OnGetText = [](TComponent&, std::int32_t, std::u16string& text) {
                // The text arrives already filled with the number or the placeholder, so a handler
                // may decorate it: 42 comes in as "42" and leaves as "<42>".
                text = u"<" + text + u">";
            };
        wheel.ChangeValue(c.value, false);
        EXPECT_EQ(wheel.Caption(), c.caption);
    }
}

TEST(VectorDigiWheelLoading, TheCursorBecomes209IncModeIsOnAndTheTextIsRefreshed) {
    LoadedDigiWheel wheel;
    wheel.BeginLoading();
    EXPECT_EQ(wheel.Cursor(), platform::cursor::SizeNS);
    wheel.SetOptions({WO::wwAutoSize});
    wheel.SetMax(9);
    wheel.SetValue(7);
    // A stale caption, as a form might have stored it; Loaded must replace it with the text of
    // value 7.
    wheel.SetCaption(u"0");
    wheel.Loaded();
    EXPECT_EQ(wheel.Cursor(), TVectorDigiWheel::kDigitCursor);
    EXPECT_TRUE(wheel.Options().Contains(WO::wwIncMode));
    EXPECT_EQ(wheel.Caption(), u"7");
}

TEST(VectorDigiWheelSteps, OneStepBelowEightUnitsElseUnitsDivEight) {
    struct Case {
        std::int32_t units;
        std::int32_t value;
    };
    // Sizes under 8 count as one step in their direction, so -3 gives 19. From 8 up the units are
    // divided: 16 / 8 = 2 gives 22, and -24 / 8 = -3 gives 17. However many steps are taken,
    // OnChange fires once.
    for (const Case c :
         {Case{1, 21}, Case{7, 21}, Case{8, 21}, Case{16, 22}, Case{-24, 17}, Case{-3, 19}}) {
        SCOPED_TRACE(c.units);
        TVectorDigiWheel wheel;
        wheel.SetMax(100);
        wheel.ChangeValue(20, false);
        int changes = 0;
        wheel.OnChange = [&](TComponent&) { ++changes; };
        wheel.StepBy(c.units);
        EXPECT_EQ(wheel.Value(), c.value);
        EXPECT_EQ(changes, 1);
    }
    TVectorDigiWheel wheel;
    EXPECT_EQ(wheel.RepeatInterval(true), 240);
    EXPECT_EQ(wheel.RepeatInterval(false), 60);
}

TEST_F(VectorDigiWheelTest, DigitsTypedWhilePressedEnterAValue) {
    TVectorDigiWheel& wheel = AddFilterType({10, 10, 97, 32});
    // Max leaves room for 12 to be typed, and a default of 3 differs from every number typed, so
    // the fallback can be told apart.
    wheel.SetMax(500);
    wheel.SetDefaultValue(3);
    Show();
    const auto type = [&](char16_t ch) {
        // The result tells whether the character was taken: 1 if so, 0 if not.
        return platform::SendMessage(panel.Handle(), platform::WM_CHAR, ch, 0);
    };
    EXPECT_EQ(type(u'4'), 0) << "not pressed: not taken";
    Press(30, 20);
    ASSERT_TRUE(wheel.Pressed());
    EXPECT_EQ(type(u'1'), 1);
    EXPECT_EQ(type(u'2'), 1);
    EXPECT_EQ(type(u'x'), 0) << "digits only";
    EXPECT_EQ(changes, (std::vector<std::int32_t>{1, 12}));
    // Eight nines after the 12 make 1299999999, which still fits an int32; the ninth makes
    // 12999999999, which does not.
    for (int i = 0; i < 9; ++i)
        type(u'9');
    EXPECT_EQ(wheel.Value(), 3) << "a number beyond int32 falls back to the default";
    Release();
    Press(30, 20);
    type(u'7');
    EXPECT_EQ(wheel.Value(), 7) << "a new press starts a new number";
    Release();

    wheel.SetOptions(wheel.Options().With(WO::wwNoPress));
    Press(30, 20);
    EXPECT_FALSE(wheel.Pressed()) << "wwNoPress";
    Release();
}

TEST_F(VectorDigiWheelTest, AWheelNotchStepsOnceAndWithShiftByTheMultiplier) {
    TVectorDigiWheel& wheel = AddFilterType({10, 10, 97, 32});
    Show();
    // The pointer has to be over the wheel first, as the notch is meant for the control beneath
    // it.
    MoveTo(30, 20);
    platform::headless::TurnWheel(120);
    platform::PumpMessages();
    EXPECT_EQ(wheel.Value(), 1);
    EXPECT_EQ(wheel.Caption(), u"HIGH PASS");
    platform::headless::PressKey(platform::VK_SHIFT);
    platform::headless::TurnWheel(120);
    platform::PumpMessages();
    // Shift is let go before the checks, so the held key cannot leak into later input.
    platform::headless::ReleaseKey(platform::VK_SHIFT);
    EXPECT_EQ(changes, (std::vector<std::int32_t>{1, 3}));
}

TEST_F(VectorDigiWheelTest, TheBoxShowsTheTextOrThreeDotsAtTheNullValue) {
    AddPlate({0, 0, 160, 60});
    AddFilterType({10, 10, 97, 32});
    TVectorDigiWheel& null = AddFilterType({10, 36, 97, 58});
    // Min comes down first, so that -1 lies within the range when it is set.
    null.SetMin(-1);
    null.ChangeValue(-1, false);
    Show();
    SavePicture("digit-wheel");
    ASSERT_EQ(null.Caption(), std::u16string(1, TVectorDigiWheel::kPlaceholder));
    const std::uint32_t plate = ColorToPixel(kPlateColor);
    // Four pixels in from the left edge and halfway down the 22 pixel box, clear of the centred
    // text, so this is plain box colour.
    const std::uint32_t box = PixelAt(10 + 4, 10 + 11);
    EXPECT_NE(box, plate) << "the box is filled";
    EXPECT_EQ(PixelAt(9, 20), plate) << "not beyond it";

    // The text "LOW PASS", centred: white ink in the middle of the box.
    const auto whiteIn = [&](int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += Green(PixelAt(x, y)) > 200;
        return n;
    };
    EXPECT_GT(whiteIn(30, 75, 12, 30), 20);
    // The arrows in the column at the right, darker than the box, and big enough to show
    // their colour (30 below the box's) on more than a row of a few pixels each.
    EXPECT_LT(Green(PixelAt(10 + 87 - 1 - 5, 10 + 7)), Green(box));
    int inArrowColour = 0;
    for (int y = 10; y < 32; ++y) {
        for (int x = 10 + 87 - 14; x < 10 + 87; ++x)
            inArrowColour += std::abs(int(Green(PixelAt(x, y))) - (int(Green(box)) - 30)) <= 2;
    }
    EXPECT_GE(inArrowColour, 12);

    // At the null value: no text in the middle, three faint dots at the right end of the text.
    EXPECT_EQ(whiteIn(30, 75, 38, 56), 0);
    // TextRect is relative to the control, hence the 10 added for its left edge in the loop.
    const double right = null.TextRect().right;
    int dots = 0;
    // Scans one row, 11 pixels below the top of the second box, over the last eight columns of the
    // text area. A pixel counts if it differs from the empty middle of the same row, so three dots
    // give at least three.
    for (int x = 10 + static_cast<int>(right) - 8; x < 10 + static_cast<int>(right); ++x)
        dots += PixelAt(x, 36 + 11) != PixelAt(10 + 30, 36 + 11);
    EXPECT_GE(dots, 3);
}

} // namespace
} // namespace varnel::test
