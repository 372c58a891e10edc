// The vector slider: its layout, which value a point means, and its painting with the editor's
// settings.
#include "QuickPanelFixture.h"
#include "VectorControlFixture.h"

#include "controls/VectorSlider.h"
#include "framework/ColorMath.h"
#include "platform/Cursor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace varnel {
namespace {

using test::Rgb;
using test::RgbOf;
using WO = TWheelOption;

// The editor's gain slider.
class VectorSliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ApplySliderSet(slider);
        slider.SetBounds(0, 0, 22, 138);
        slider.SetMax(160);
        slider.SetValue(127);
    }
    TVectorSlider slider;
};

// Position 0 lies at y 121 and position 1 at 121 - 105 = 16, so values grow upwards. The handle
// reaches 13 pixels above its centre and 14 below, and its client rectangle adds the 5 of shadow:
// 121 - 13 = 108 and 121 + 14 + 5 = 140. Across, 16 of 22 pixels leave 3 on each side.
TEST_F(VectorSliderTest, TheEditorsLayoutNumbers) {
    const TVectorSlider::Layout& l = slider.GetLayout();
    EXPECT_EQ(slider.HandleSize(), 27);
    EXPECT_EQ(l.handleWidth, 16);
    EXPECT_EQ(l.handleBefore, -13);
    EXPECT_EQ(l.handleAfter, 14);
    EXPECT_EQ(l.shadow, 5);
    EXPECT_EQ(l.railLeft, 10);
    EXPECT_EQ(l.railRight, 12);
    EXPECT_EQ(l.carve, 3);
    EXPECT_EQ(l.travelStart, 16);
    EXPECT_EQ(l.travelEnd, 122);
    EXPECT_EQ(l.travelOrigin, 121);
    EXPECT_EQ(l.travelLength, -105);
    EXPECT_EQ(slider.GetRect_Outside(), (Rect{0, 0, 22, 143})) << "the shadow below";
    EXPECT_EQ(slider.HandleClientRect(0), (Rect{3, 108, 19, 140}));
    EXPECT_EQ(slider.HandleClientRect(1), (Rect{3, 3, 19, 35}));
    ASSERT_EQ(slider.RulerTicks().size(), 9u) << "nine big ticks at eighths";
    // A negative size marks a big tick.
    for (const TRulerTick& tick : slider.RulerTicks())
        EXPECT_LT(tick.size, 0);

    // The handle length keeps its lowest bit from the thin line width.
    slider.SetHandleSize(28);
    EXPECT_EQ(slider.HandleSize(), 29);
}

// The value is (121 - y) / 105 of the range of 160, rounded: 69 gives 79.2 and so 79, 100 gives
// exactly 32. Beyond the travel it is held at the nearer end, and the point still counts as found.
TEST_F(VectorSliderTest, APointMeansTheValueAtItsHeight) {
    struct Case {
        int y;
        std::int32_t value;
    };
    for (const Case c :
         {Case{121, 0}, Case{130, 0}, Case{16, 160}, Case{2, 160}, Case{69, 79}, Case{100, 32}}) {
        // Out of range, so a call that leaves v alone fails.
        std::int32_t v = -1;
        EXPECT_EQ(slider.ValueAtPoint(11, c.y, v), vap::Found | vap::KeepDrag);
        EXPECT_EQ(v, c.value) << c.y;
    }
    // Horizontal: the same numbers on a mirrored x, values growing to the right.
    TVectorSlider across;
    test::ApplySliderSet(across);
    across.SetOrientation(TTrackBarOrientation::trHorizontal);
    across.SetBounds(0, 0, 138, 22);
    across.SetMax(160);
    std::int32_t v = -1;
    across.ValueAtPoint(16, 11, v);
    EXPECT_EQ(v, 0);
    across.ValueAtPoint(121, 11, v);
    EXPECT_EQ(v, 160);
}

// The sign gives the direction. Inside the travel the zone counts one step; beyond its end the
// number grows, to -9 at y 130, nine pixels past the origin at 121. At y 10, also outside the
// travel, the test checks just the sign.
TEST_F(VectorSliderTest, IncrementZonesBesideTheHandle) {
    slider.SetOptions(slider.Options().With(WO::wwSliderIncMode));
    // At 127 of 160 the handle spans 25..52 (centre 38); 20% more on each side: 19.6..57.4.
    EXPECT_GT(slider.IncZoneAt(10), 0) << "above: up";
    EXPECT_EQ(slider.IncZoneAt(40), 0);
    EXPECT_EQ(slider.IncZoneAt(100), -1) << "below: down, one step at a time inside the travel";
    EXPECT_EQ(slider.IncZoneAt(130), -9);
}

// A drag on the slider in a panel: after it the cursor shows on the handle.
class VectorSliderInput : public test::QuickPanel {
protected:
    void SetUp() override {
        QuickPanel::SetUp();
        // The slider ends at y 143, below the 100 pixels the base fixture gives the panel.
        panel.SetBounds(kOrigin.x, kOrigin.y, 160, 160);
        test::ApplySliderSet(slider);
        slider.SetBounds(20, 5, 22, 138);
        slider.SetMax(160);
        slider.SetValue(80);
        slider.SetParent(&panel);
        // Last, so that the first full paint already includes the slider.
        Show();
    }
    void TearDown() override {
        // An assertion may end a test with the button still down, and the headless mouse outlives
        // the fixture. The pointer is parked at the screen corner, off the panel.
        platform::headless::ReleaseButton(platform::MouseButton::Left);
        platform::headless::MoveMouse({0, 0});
        platform::PumpMessages();
        QuickPanel::TearDown();
    }
    TVectorSlider slider;
};

// At 80 of 160 the handle's centre is at 68.5 in the slider, so the press at 100 misses the
// handle. Forty pixels up add 20. At 100 the centre is at 55.4, or 210.4 on the screen, while the
// mouse was left at 215: the tolerance of one pixel passes only if the cursor was moved.
TEST_F(VectorSliderInput, TheCursorComesBackOnTheHandle) {
    namespace headless = platform::headless;
    const Point start{kOrigin.x + 20 + 11, kOrigin.y + 5 + 100}; // below the handle
    headless::MoveMouse(start);
    headless::PressButton(platform::MouseButton::Left);
    platform::PumpMessages();
    ASSERT_EQ(slider.DragState(), 1);
    headless::MoveMouse({start.x, start.y - 40}); // MoveSpeed 8: half a value a pixel
    platform::PumpMessages();
    EXPECT_EQ(slider.Value(), 100);
    headless::ReleaseButton(platform::MouseButton::Left);
    platform::PumpMessages();
    const double centre =
        slider.GetLayout().travelOrigin + slider.VisualPosition() * slider.GetLayout().travelLength;
    const Point back = platform::GetCursorPos();
    EXPECT_EQ(back.x, start.x) << "across, where the drag began";
    EXPECT_NEAR(back.y, kOrigin.y + 5 + centre, 1.0) << "along, on the handle's centre";
}

// Pixels of the editor's slider at both densities.
class VectorSliderPaint : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ppi = GetParam();
        // The factor for coordinates measured at 96 ppi: 1 or 2.
        s = ppi / 96;
        slider.QuickCanvas().SetDispMetrics(test::MetricsFor(ppi));
        test::ApplySliderSet(slider);
        slider.SetBounds(0, 0, 22, 138);
        slider.SetMax(160);
        slider.SetValue(127);
        // The bounds above are meant for 96 ppi; at 192 this doubles them to 44 by 276.
        if (s == 2)
            slider.ChangeScale(2, 1);
    }
    test::Picture Paint() { return test::Picture(slider, slider.GetRect_Outside()); }
    std::string Name(const char* state) const {
        return std::string("slider_") + state + "_" + std::to_string(ppi);
    }
    Rgb Carve() const { return RgbOf(Darken80(slider.RailColor())); }
    // The rail is drawn lighter than the carve around it: the darkened colour is shifted by a
    // share of its own luma, 120 at a luma of 16777216, cut to a whole number.
    Rgb RailTone() const {
        const TColor d = Darken80(slider.RailColor());
        return RgbOf(Shift(d, static_cast<int>(120.0 * Luma(d) / 16777216.0)));
    }

    int ppi = 96;
    int s = 1;
    TVectorSlider slider;
};

TEST_P(VectorSliderPaint, AtRest) {
    if (s == 2) {
        EXPECT_EQ(slider.Width(), 44);
        EXPECT_EQ(slider.Height(), 276);
        EXPECT_EQ(slider.HandleSize(), 53);
        EXPECT_EQ(slider.RailSize(), 4);
    }
    const TVectorSlider::Layout& l = slider.GetLayout();
    const test::Picture picture = Paint();
    picture.Save(Name("rest"));
    const int mid = static_cast<int>(l.railLeft + l.railRight) / 2;
    const Rgb white{255, 255, 255};
    // At 127 of 160 the handle covers y 25 to 52 and its shadow ends near 57, so 100 lies on the
    // filled part and 20 on the bare rail.
    EXPECT_TRUE(test::Near(picture.At(mid, 100 * s), white, 1)) << "the filled rail below";
    EXPECT_TRUE(test::Near(picture.At(mid, 20 * s), RailTone(), 1)) << "the rail above";
    EXPECT_TRUE(test::Near(picture.At(1, 80 * s), Carve(), 1)) << "the carve";
    EXPECT_TRUE(test::Near(picture.At(0, 0), RgbOf(test::kPanel), 1)) << "its rounded corner";
    // The ticks: a row at eighths of the travel, on both sides of the rail.
    for (int i = 0; i <= 2; ++i) {
        // Ticks 0 to 2 fall at y 121, 108 and 95 at 96 ppi, well below the handle and its shadow.
        const int y = static_cast<int>(std::nearbyint(l.travelOrigin + i / 8.0 * l.travelLength));
        const int outer = 3 * s;
        EXPECT_TRUE(test::Near(picture.At(outer, y), RailTone(), 2)) << "tick " << i << " left";
        EXPECT_TRUE(test::Near(picture.At(slider.Width() - 1 - outer, y), RailTone(), 2))
            << "tick " << i << " right";
        EXPECT_TRUE(test::Near(picture.At(outer, y + 2 * s), Carve(), 2)) << "between ticks";
        // Just left of the rail the carve shows again, so the ticks stop short of it.
        EXPECT_TRUE(test::Near(picture.At(static_cast<int>(l.railLeft) - s, y), Carve(), 2))
            << "a gap before the rail";
    }
    // The handle: lighter caps around a middle band, a dark groove in the middle, the shadow.
    const Rect h = slider.HandleClientRect(slider.VisualPosition());
    const int cx = (h.left + h.right) / 2;
    const int top = h.top + 4 * s;
    // One below the middle row of the handle: with length 27 the middle is 13 below the top, so
    // groove - 1 hits the dark line and groove - 3 the band above it.
    const int groove = h.top + (slider.HandleSize() - 1) / 2 + 1;
    const Rgb cap = picture.At(cx - 2 * s, top);
    const Rgb band = picture.At(cx - 2 * s, groove - 3);
    const Rgb line = picture.At(cx - 2 * s, groove - 1);
    EXPECT_GT(cap.r, RgbOf(slider.HandleColor()).r) << cap;
    EXPECT_LT(line.r, band.r - 30) << line << " in " << band;
    // Beside the rail, where neither ticks nor rail lie: the carve under the shadow.
    const Rgb shadow = picture.At(static_cast<int>(l.railLeft) - s, h.bottom - 2 * s);
    // The handle's rectangle includes the shadow at its foot, 5 pixels at 96 ppi, so the pixel 2
    // above its bottom lies below the handle itself.
    EXPECT_LT(shadow.r, Carve().r - 15) << "the shadow darkens the carve";
}

// With these settings a press must not start the highlight: the level stays 0 after 25 frames of
// 16 ms, and the pictures agree exactly on every third row.
TEST_P(VectorSliderPaint, PressingChangesNothingOnDemand) {
    const test::Picture before = Paint();
    slider.SetPressed(true);
    test::RunFrames(400);
    EXPECT_EQ(slider.FXLevel(), 0.0f);
    const test::Picture pressed = Paint();
    pressed.Save(Name("pressed"));
    for (int y = 0; y < before.Height(); y += 3) {
        for (int x = 0; x < before.Width(); ++x)
            ASSERT_TRUE(test::Near(before.At(x, y), pressed.At(x, y), 0)) << x << "," << y;
    }
}

TEST_P(VectorSliderPaint, DisabledDarkensTheFill) {
    // The option alone is tested; the control is not switched off with SetEnabled.
    slider.SetOptions(slider.Options().With(WO::wwShowDisabled));
    const test::Picture picture = Paint();
    picture.Save(Name("disabled"));
    const TVectorSlider::Layout& l = slider.GetLayout();
    const int mid = static_cast<int>(l.railLeft + l.railRight) / 2;
    EXPECT_TRUE(test::Near(picture.At(mid, 100 * s), RgbOf(Shift(clWhite, -96)), 1));
}

// The pixel lies where a handle at position 0 would be, at y 121 - 3 = 118 for 96 ppi, and just
// left of the rail, so the carve shows there only if no handle was painted.
TEST_P(VectorSliderPaint, AnEmptyRangeDrawsNoHandle) {
    slider.SetMax(0);
    slider.SetValue(0);
    const test::Picture picture = Paint();
    const Rect h = slider.HandleClientRect(0);
    const int groove = h.top + (slider.HandleSize() - 1) / 2;
    const int beside = static_cast<int>(slider.GetLayout().railLeft) - s;
    EXPECT_TRUE(test::Near(picture.At(beside, groove - 3 * s), Carve(), 2))
        << picture.At(beside, groove - 3 * s);
}

INSTANTIATE_TEST_SUITE_P(Densities, VectorSliderPaint, ::testing::Values(96, 192));

// Goes through 7 rails, 6 rulers and 11 handles in both orientations, 924 sliders in all, with
// width and height swapped to suit the orientation.
TEST(VectorSliderStyles, EveryStyleDrawsSomething) {
    for (int rail = 0; rail <= 6; ++rail) {
        for (int ruler = 0; ruler <= 5; ++ruler) {
            for (int handle = 0; handle <= 10; ++handle) {
                for (auto orientation :
                     {TTrackBarOrientation::trVertical, TTrackBarOrientation::trHorizontal}) {
                    TVectorSlider slider;
                    slider.SetOrientation(orientation);
                    const bool vertical = orientation == TTrackBarOrientation::trVertical;
                    slider.SetBounds(0, 0, vertical ? 24 : 120, vertical ? 120 : 24);
                    slider.SetRailStyle(static_cast<TVectorSliderRailStyle>(rail));
                    slider.SetRulerStyle(static_cast<TVectorSliderRulerStyle>(ruler));
                    slider.SetHandleStyle(static_cast<TVectorSliderHandleStyle>(handle));
                    slider.SetValue(20000);
                    const test::Picture picture(slider, slider.GetRect_Outside());
                    int changed = 0;
                    for (int y = 0; y < picture.Height(); ++y) {
                        for (int x = 0; x < picture.Width(); ++x)
                            changed += !test::Near(picture.At(x, y), RgbOf(test::kPanel), 0);
                    }
                    // Only no rail, no ruler and no handle together may leave nothing.
                    if (rail != 0 || ruler > 1 || handle != 0) {
                        // Ruler styles 0 and 1 both count as no ruler, which is why the condition
                        // asks for more than 1.
                        EXPECT_GT(changed, 20) << rail << " " << ruler << " " << handle;
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace varnel
