// The vector knob: where values lie on it, which value a point means, what it takes hits on,
// its ruler, and its painting with the editor's settings.
#include "QuickPanelFixture.h"
#include "VectorControlFixture.h"

#include "controls/VectorWheel.h"
#include "framework/ColorMath.h"
#include "framework/PopupMenu.h"
#include "platform/Headless.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace varnel {
namespace {

using test::Rgb;
using test::RgbOf;
using WO = TWheelOption;

// Angles are in radians, counted anticlockwise from the right. The pointer turns against that
// count, so the angle falls as the position grows: from 4.2636 at the lower left by a sweep of
// 5.3856 to -1.122, which is the end angle 5.1612 less a full turn. Half the sweep gives 4.2636 -
// 2.6928 = 1.5708, straight up.
TEST(VectorWheelGeometry, ThePointerTurnsClockwiseFromLowerLeftToLowerRight) {
    TVectorWheel knob;
    test::ApplyKnobSet(knob);
    struct Case {
        double position, angle;
    };
    const Case cases[] = {
        {0.0, 4.2636},                        // lower left
        {1.0, 5.1612 - 2 * std::numbers::pi}, // lower right, after a turn of 308.6 degrees
        {0.5, std::numbers::pi / 2},          // straight up
    };
    for (const Case& c : cases)
        EXPECT_NEAR(knob.PointerAngle(c.position), c.angle, 1e-4) << c.position;
    EXPECT_NEAR(knob.Sweep() * 180 / std::numbers::pi, 308.57, 0.01);

    knob.SetBounds(0, 0, 30, 44); // a tall control: the knob sits at its top
    EXPECT_EQ(knob.Radius(), 15.0);
    EXPECT_EQ(knob.CentreX(), 14.5);
    // Centres count from pixel centres: 30 columns, 0 to 29, have their middle at 14.5. Centred in
    // the height of 44 the knob would be at 21.5.
    EXPECT_EQ(knob.CentreY(), 14.5);
    EXPECT_EQ(knob.GearRadius(), 14);
    EXPECT_EQ(knob.CapRadius(), 14.0);
}

// The value is the share of the sweep passed clockwise from the start: pointing right is 4.2636 /
// 5.3856 of 65536, about 51883. Points are whole pixels, hence the ranges: 0.05 past the start
// would be 608, but the rounded point (13, 33) gives about 549.
TEST(VectorWheelGeometry, APointMeansTheValueAtItsAngle) {
    TVectorWheel knob;
    test::ApplyKnobSet(knob);
    knob.SetBounds(0, 0, 41, 41); // hit-test centre (20, 20)
    const double start = knob.StartAngle();
    const auto at = [](double angle, double d = 15) {
        // Screen y grows downwards, so the sine is subtracted.
        return Point{static_cast<int>(std::lround(20 + d * std::cos(angle))),
                     static_cast<int>(std::lround(20 - d * std::sin(angle)))};
    };
    struct Case {
        Point p;
        std::int32_t low, high;
    };
    const Case cases[] = {
        {{20, 35}, 65536, 65536},         // the bottom gap gives Max
        {{24, 35}, 65536, 65536},         // also just left of the end
        {at(start - 0.05), 100, 1000},    // just clockwise of the start: near Min
        {at(start + 0.05), 65536, 65536}, // just before it, in the gap
        {{20, 5}, 32700, 32836},          // straight up: halfway
        {{35, 20}, 51800, 51950},         // right: 4.26 of 5.39 radians
    };
    for (const Case& c : cases) {
        std::int32_t v = -1;
        EXPECT_EQ(knob.ValueAtPoint(c.p.x, c.p.y, v), vap::Found);
        EXPECT_GE(v, c.low) << c.p.x << "," << c.p.y;
        EXPECT_LE(v, c.high) << c.p.x << "," << c.p.y;
    }
    // The point of the first case again, now with the option that turns it away; 0 means that
    // nothing was found.
    knob.SetOptions(knob.Options().With(WO::wwNoRightClick));
    std::int32_t v = 0;
    EXPECT_EQ(knob.ValueAtPoint(20, 35, v), 0) << "refused";
}

TEST(VectorWheelGeometry, PreciseHitTestTakesTheDiscAndTheHotSides) {
    TVectorWheel knob;
    knob.SetBounds(0, 0, 31, 31); // centre 15, reach 16
    EXPECT_TRUE(knob.HitTest({0, 0})) << "the plain test takes the rectangle";
    knob.SetPreciseHitTest(true);
    EXPECT_TRUE(knob.HasQuickFlag(qf::PreciseHitTest));
    // Squared distances from (15, 15) are held against 16 * 16 = 256: (3, 3) has 288 and is out,
    // (4, 4) has 242 and is in, (15, 0) has 225 and is in.
    EXPECT_FALSE(knob.HitTest({0, 0}));
    EXPECT_FALSE(knob.HitTest({3, 3}));
    EXPECT_TRUE(knob.HitTest({4, 4}));
    EXPECT_TRUE(knob.HitTest({15, 0}));
    knob.SetHotSideX(5);
    knob.SetHotSideY(5);
    EXPECT_TRUE(knob.HitTest({0, 0})) << "the hot sides widen the disc";
}

// Two small steps within each of four big ones make 8 intervals and so 9 ticks; the even ones are
// big, marked by a negative size.
TEST(VectorWheelRuler, TicksAtTheStepsAndPausesFromTheBigOnes) {
    TVectorWheel knob;
    knob.SetRulerSmallSteps(2);
    knob.SetRulerBigSteps(4);
    ASSERT_EQ(knob.RulerTicks().size(), 9u);
    for (int i = 0; i <= 8; ++i) {
        EXPECT_FLOAT_EQ(knob.RulerTicks()[i].position, i / 8.0f);
        EXPECT_EQ(knob.RulerTicks()[i].size < 0, i % 2 == 0) << i;
    }
    // With Max 9 the quarters fall at 2.25, 4.5 and 6.75 and snap to 2, 4 and 7, the half going to
    // the even 4.
    knob.SetMax(9);
    knob.SetOptions(knob.Options().With(WO::wwRulerPauses));
    knob.UpdatePauses();
    // Big ticks at 0, 1/4, 1/2, 3/4, 1 of 0..9, inside the range only, snapped to values.
    EXPECT_EQ(knob.Pauses(), (std::vector<std::int32_t>{2, 4, 7}));
    // Snapping moves the tick itself, from 1/4 to 2/9, so that mark and pause agree.
    EXPECT_FLOAT_EQ(knob.RulerTicks()[2].position, 2 / 9.0f);
    knob.SetOptions(knob.Options().With(WO::wwRulerPauses_Small));
    knob.SetRulerSmallSteps(2); // fresh ticks, snapped again
    // The small ticks add 1.125, 3.375, 5.625 and 7.875, which snap to 1, 3, 6 and 8.
    EXPECT_EQ(knob.Pauses(), (std::vector<std::int32_t>{1, 2, 3, 4, 6, 7, 8}));

    knob.SetRulerBigSteps(0);
    knob.SetRulerSmallSteps(0);
    EXPECT_TRUE(knob.RulerTicks().empty());
}

TEST(VectorWheelColours, TheGearOutColoursComeFromTheRail) {
    TVectorWheel knob;
    knob.SetRailColor(5064767);
    EXPECT_EQ(knob.GearOutColor(), Darken80(5064767));
    // The lighter gear tone keeps hue and saturation and takes 1.5 times the lightness; the
    // tolerances absorb the rounding to whole colour levels.
    const THsl out = ToHsl(knob.GearOutColor());
    const THsl light = ToHsl(knob.LightGearColor());
    EXPECT_NEAR(light.h, out.h, 0.01);
    EXPECT_NEAR(light.s, out.s, 0.02);
    EXPECT_NEAR(light.l, out.l * 1.5, 0.01);
    knob.SetRailColor(clWhite);
    EXPECT_EQ(ToHsl(knob.LightGearColor()).l, 1.0) << "at most 1";
}

// Right clicks on a knob in a panel: to the angle without a menu, the menu's business with one.
class VectorWheelInput : public test::QuickPanel {
protected:
    void SetUp() override {
        QuickPanel::SetUp();
        test::ApplyKnobSet(knob);
        knob.SetBounds(20, 20, 41, 41);
        knob.SetParent(&panel);
        // Set before the handlers are attached, so the counters start at 0.
        knob.SetValue(1000);
        knob.OnChange = [this](TComponent&) { ++changes; };
        knob.OnRelease = [this](TComponent&) { ++releases; };
        Show();
    }
    void TearDown() override {
        platform::headless::MoveMouse({0, 0});
        QuickPanel::TearDown();
    }
    // x and y count from the knob's corner; the knob sits 20 pixels into the panel both ways.
    void RightClick(int x, int y) {
        platform::headless::Click(platform::MouseButton::Right,
                                  {kOrigin.x + 20 + x, kOrigin.y + 20 + y});
        platform::PumpMessages();
    }
    TVectorWheel knob;
    int changes = 0;
    int releases = 0;
};

TEST_F(VectorWheelInput, ARightClickSetsTheClickedAngleUnlessThereIsAPopupMenu) {
    // Straight below the centre, in the gap between end and start, which means Max.
    RightClick(20, 37);
    EXPECT_EQ(knob.Value(), 65536);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(knob.DragState(), 0) << "no drag follows";
    EXPECT_EQ(TControl::CaptureControl(), nullptr);

    TPopupMenu menu;
    int popups = 0;
    menu.OnPopup = [&](TComponent&) { ++popups; };
    knob.SetPopupMenu(&menu);
    // Without a menu this point straight above the centre would give about half of the range, so
    // an unchanged 65536 shows that the menu took the click.
    RightClick(20, 3);
    EXPECT_EQ(knob.Value(), 65536) << "unchanged";
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(menu.PopupComponent(), &knob);
    // The point is in screen coordinates: 200 + 20 + 20 = 240 and 150 + 20 + 3 = 173.
    EXPECT_EQ(menu.PopupPoint(), (Point{kOrigin.x + 40, kOrigin.y + 23}));
}

// The editor's knob painted at rest, pressed and disabled at both densities.
class VectorWheelPaint : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ppi = GetParam();
        s = ppi / 96;
        test::ApplyKnobSet(knob);
        knob.QuickCanvas().SetDispMetrics(test::MetricsFor(ppi));
        knob.SetBounds(0, 0, 40 * s, 40 * s);
        knob.SetValue(32768); // pointer straight up
        // Tests ask for the radii and the centre before the first paint, so the layout has to be
        // ready.
        knob.UpdateLayout();
    }
    test::Picture Paint() { return test::Picture(knob, knob.GetRect_Outside()); }
    std::string Name(const char* state) const {
        return std::string("knob_") + state + "_" + std::to_string(ppi);
    }
    // Half way up the pointer, just left of its centre line.
    Point PointerPixel() const {
        // m is how far the pointer reaches from the centre. The last term is half of 1.4 at 96 ppi
        // and half of 1.8 at 192. The cap radius is read at the call, so the point follows a cap
        // that has sunk.
        const double m = knob.CapRadius() - s - 0.04167 - 0.5 * std::max(0.9 * s, 1.4);
        return {20 * s - 1, static_cast<int>(std::lround(knob.CentreY() - m / 2))};
    }
    // Straight above the centre, in the middle of the resting cap's outline.
    Point OutlinePixel() const { return {20 * s - 1, s == 1 ? 2 : 4}; }

    int ppi = 96;
    int s = 1;
    TVectorWheel knob;
};

TEST_P(VectorWheelPaint, AtRest) {
    const test::Picture picture = Paint();
    picture.Save(Name("rest"));
    const Rgb white{255, 255, 255};
    EXPECT_TRUE(test::Near(picture.At(PointerPixel().x, PointerPixel().y), white, 2))
        << picture.At(PointerPixel().x, PointerPixel().y);
    EXPECT_TRUE(
        test::Near(picture.At(OutlinePixel().x, OutlinePixel().y), RgbOf(knob.GearOutColor()), 12))
        << picture.At(OutlinePixel().x, OutlinePixel().y) << " outline";
    EXPECT_TRUE(test::Near(picture.At(0, 0), RgbOf(test::kPanel), 0)) << "transparent corner";
    // The cap: the grey of the cap colour, lighter at the top than at the bottom.
    const Rgb upper = picture.At(20 * s, 8 * s);
    const Rgb lower = picture.At(20 * s, 31 * s);
    EXPECT_GT(upper.r, lower.r);
    EXPECT_LE(std::abs(upper.r - upper.b), 6) << "grey";
    // Round and centred: the outline at the four compass points matches.
    const int c = 20 * s;
    // Columns c - 1 - reach and c + reach mirror each other about the line between pixels c - 1
    // and c, where the centre of an even width lies.
    const int reach = static_cast<int>(knob.CapRadius()) - 1;
    const Rgb left = picture.At(c - 1 - reach, c - 1);
    const Rgb right = picture.At(c + reach, c - 1);
    EXPECT_TRUE(test::Near(left, right, 3)) << left << " " << right;
    // Anti-aliased: on the diagonal the outline's outer edge blends with the panel.
    int blended = 0;
    // Walks in from the corner and stops at the first pixel that is not exactly the panel colour.
    // Pixels still on the panel add nothing, so blended can reach 1 at most, and does if that
    // first pixel is neither panel nor full outline.
    for (int x = 0; x < c; ++x) {
        const Rgb p = picture.At(x, x);
        blended += !test::Near(p, RgbOf(test::kPanel), 3) &&
                   !test::Near(p, RgbOf(knob.GearOutColor()), 3) && p.r < RgbOf(test::kPanel).r;
        if (!test::Near(p, RgbOf(test::kPanel), 0))
            break;
    }
    EXPECT_EQ(blended, 1) << "the first pixel off the panel is a partial one";
}

TEST_P(VectorWheelPaint, PressedOnceTheHighlightHasRisen) {
    // Read before the press, because CapRadius follows the sinking cap.
    const double resting = knob.CapRadius();
    knob.SetPressed(true);
    // Ten frames: enough for the highlight to have started, not to have finished.
    test::RunFrames(160);
    const double midway = knob.FXLevel();
    EXPECT_GT(midway, 0.2);
    EXPECT_LT(midway, 0.98);
    test::RunFrames(600);
    ASSERT_EQ(knob.FXLevel(), 1.0f);
    EXPECT_EQ(knob.CapRadius(), resting - (s == 1 ? 2 : 4)) << "sinks by a dent";
    const test::Picture picture = Paint();
    picture.Save(Name("pressed"));
    EXPECT_TRUE(test::Near(picture.At(PointerPixel().x, PointerPixel().y),
                           RgbOf(knob.FillPressedColor()), 2))
        << picture.At(PointerPixel().x, PointerPixel().y);
    // OutlinePixel is fixed, unlike PointerPixel, so it now lies outside the smaller cap.
    EXPECT_TRUE(test::Near(picture.At(OutlinePixel().x, OutlinePixel().y), RgbOf(test::kPanel), 0))
        << "the cap has shrunk away from its resting outline";
    knob.SetPressed(false);
    // After 125 frames the level has to land on 0 itself, not merely near it.
    test::RunFrames(2000);
    EXPECT_EQ(knob.FXLevel(), 0.0f);
}

TEST_P(VectorWheelPaint, DisabledShowsAFaintPointer) {
    knob.SetOptions(knob.Options().With(WO::wwShowDisabled));
    const test::Picture picture = Paint();
    picture.Save(Name("disabled"));
    const Rgb pointer = picture.At(PointerPixel().x, PointerPixel().y);
    // Beside the pointer at the same height, so that the shading of the cap from top to bottom
    // does not enter the comparison.
    const Rgb cap = picture.At(PointerPixel().x - 3 * s, PointerPixel().y);
    EXPECT_GT(pointer.r, cap.r + 30) << pointer << " over " << cap;
    EXPECT_LT(pointer.r, 200) << "a third of white over the cap";
    knob.SetPressed(true);
    test::RunFrames(400);
    EXPECT_EQ(knob.FXLevel(), 0.0f) << "no highlight while shown disabled";
}

INSTANTIATE_TEST_SUITE_P(Densities, VectorWheelPaint, ::testing::Values(96, 192));

TEST(VectorWheelPaint30, ACapOnePixelSmallerWhenPressed) {
    TVectorWheel knob;
    test::ApplyKnobSet(knob);
    knob.SetBounds(0, 0, 30, 30);
    EXPECT_EQ(knob.CapRadius(), 14.0);
    // A picture is painted when it is made, so this one keeps the resting cap while the knob goes
    // on to change.
    const test::Picture rest(knob, knob.GetRect_Outside());
    knob.SetPressed(true);
    test::RunFrames(800);
    // The dent is 1 pixel at a size of 30, against 2 at 40.
    EXPECT_EQ(knob.CapRadius(), 13.0);
    const test::Picture pressed(knob, knob.GetRect_Outside());
    // (14, 1) lies 13.5 pixels above the centre: on the outline at rest, outside it pressed.
    EXPECT_TRUE(test::Near(rest.At(14, 1), RgbOf(knob.GearOutColor()), 16)) << rest.At(14, 1);
    EXPECT_TRUE(test::Near(pressed.At(14, 1), RgbOf(test::kPanel), 0)) << pressed.At(14, 1);
    EXPECT_GE(knob.GetRect_Outside().bottom, 30) << "the shadow has room below";
}

TEST(VectorWheelPaintStyles, EveryStyleDrawsSomething) {
    // With 3 rails, 2 gears and 4 pointers, each cap style is painted 24 times, on a new knob each
    // time.
    for (int cap = 0; cap <= static_cast<int>(TVectorWheelCapStyle::VWC_Flat); ++cap) {
        for (int rail : {0, 7, 9}) {
            for (int gear : {0, 2}) {
                for (int pointer : {1, 3, 4, 5}) {
                    TVectorWheel knob;
                    knob.SetBounds(0, 0, 32, 32);
                    knob.SetCapStyle(static_cast<TVectorWheelCapStyle>(cap));
                    knob.SetRailStyle(static_cast<TVectorWheelRailStyle>(rail));
                    knob.SetGearStyle(static_cast<TVectorWheelGearStyle>(gear));
                    knob.SetPointerStyle(static_cast<TVectorWheelPointerStyle>(pointer));
                    knob.SetValue(20000);
                    const test::Picture picture(knob, knob.GetRect_Outside());
                    int changed = 0;
                    for (int y = 0; y < 32; ++y) {
                        for (int x = 0; x < 32; ++x)
                            changed += !test::Near(picture.At(x, y), RgbOf(test::kPanel), 0);
                    }
                    // VWC_Nothing leaves only the pointer.
                    EXPECT_GT(changed, cap == 1 ? 5 : 40)
                        << cap << " " << rail << " " << gear << " " << pointer;
                }
            }
        }
    }
}

// The gear and the cap are kept from one paint to the next; whatever they are drawn from, and
// the pixels beneath them, must make a knob that has changed paint like a new one.
std::vector<std::uint8_t> PixelsOf(const TDIB& dib, const Rect& area) {
    std::vector<std::uint8_t> bytes;
    for (int y = area.top; y < area.bottom; ++y) {
        // Rows are fetched one by one, so their spacing and order in memory do not matter; 4 bytes
        // a pixel holds for the 32-bit bitmaps used here.
        const std::uint8_t* row = dib.PixelAddress(area.left, y);
        bytes.insert(bytes.end(), row, row + area.Width() * 4);
    }
    return bytes;
}

// Each call starts from a new bitmap filled with the background, while the knob keeps what it has
// stored: painting a knob here also prepares what its next paint may reuse.
std::vector<std::uint8_t> PaintedOver(TVectorWheel& knob, TColor background) {
    const Rect outside = knob.GetRect_Outside();
    TDIB dib(outside.right, outside.bottom, 32, DIBMemory::MemoryOnly);
    dib.FillRect({0, 0, dib.Width(), dib.Height()}, ColorToPixel(background));
    knob.PaintInto(dib);
    return PixelsOf(dib, {0, 0, dib.Width(), dib.Height()});
}

// Returns the knob it was given, so that it can be set up inside a call.
TVectorWheel& EditorKnob(TVectorWheel& knob) {
    test::ApplyKnobSet(knob);
    knob.SetBounds(0, 0, 40, 40);
    knob.SetValue(20000);
    return knob;
}

// Two knobs take the same change: warm has painted before it and holds a kept body, fresh has not.
// Equal bytes mean that nothing stale was reused. In the pressed cases both run the clock for 800
// ms, so that the highlight has settled and the two do not differ by a level still moving.
TEST(VectorWheelBodyCache, AChangedKnobPaintsLikeANewOne) {
    const struct {
        const char* name;
        std::function<void(TVectorWheel&)> change;
    } cases[] = {
        {"cap colour", [](TVectorWheel& k) { k.SetCapColor(0x3050A0); }},
        {"rail colour, so the outline", [](TVectorWheel& k) { k.SetRailColor(0x2090F0); }},
        {"gear and its colour",
         [](TVectorWheel& k) {
             k.SetGearStyle(TVectorWheelGearStyle::VWG_Smooth);
             k.SetGearColor(0x40A040);
         }},
        {"cap style", [](TVectorWheel& k) { k.SetCapStyle(TVectorWheelCapStyle::VWC_Bevelled); }},
        {"cap shadow", [](TVectorWheel& k) { k.SetCapShadowSize(0.5f); }},
        {"cap size", [](TVectorWheel& k) { k.SetCapSize(0.8f); }},
        {"size", [](TVectorWheel& k) { k.SetBounds(0, 0, 30, 30); }},
        {"display density",
         [](TVectorWheel& k) {
             k.QuickCanvas().SetDispMetrics(test::MetricsFor(192));
             k.SetBounds(0, 0, 80, 80);
         }},
        {"pressed",
         [](TVectorWheel& k) {
             k.SetPressed(true);
             test::RunFrames(800);
         }},
        {"pressed with a pressed cap colour",
         [](TVectorWheel& k) {
             k.SetCapPressedColor(0xA03030);
             k.SetPressed(true);
             test::RunFrames(800);
         }},
        {"shown disabled",
         [](TVectorWheel& k) { k.SetOptions(k.Options().With(WO::wwShowDisabled)); }},
        {"disabled", [](TVectorWheel& k) { k.SetEnabled(false); }},
        {"value", [](TVectorWheel& k) { k.SetValue(60000); }},
    };
    TVectorWheel plain;
    const std::vector<std::uint8_t> unchanged = PaintedOver(EditorKnob(plain), test::kPanel);
    for (const auto& c : cases) {
        TVectorWheel warm;
        // Painted for its effect on the knob alone; the bytes are dropped.
        PaintedOver(EditorKnob(warm), test::kPanel);
        c.change(warm);
        TVectorWheel fresh;
        c.change(EditorKnob(fresh));
        const std::vector<std::uint8_t> expected = PaintedOver(fresh, test::kPanel);
        // Guards the test itself: a change that did not show would let the comparison below hold
        // even with a stale body.
        EXPECT_NE(expected, unchanged) << c.name << " shows";
        EXPECT_EQ(PaintedOver(warm, test::kPanel), expected) << c.name;
    }
}

// The shadow and the smooth edges mix with the background, so a body kept from painting over the
// panel would be wrong over white, and wrong over a single differing pixel.
TEST(VectorWheelBodyCache, WhatLiesBeneathIsDrawnOverAnew) {
    TVectorWheel knob;
    EditorKnob(knob);
    PaintedOver(knob, test::kPanel);
    TVectorWheel fresh;
    EXPECT_EQ(PaintedOver(knob, clWhite), PaintedOver(EditorKnob(fresh), clWhite));

    // One pixel beneath the shadow differs.
    const Rect outside = knob.GetRect_Outside();
    const auto paintOverSpeck = [&](TVectorWheel& k) {
        TDIB dib(outside.right, outside.bottom, 32, DIBMemory::MemoryOnly);
        dib.FillRect({0, 0, dib.Width(), dib.Height()}, ColorToPixel(test::kPanel));
        // A red pixel at x 20, in the third row from the bottom.
        dib.FillRect({20, outside.bottom - 3, 21, outside.bottom - 2}, ColorToPixel(0x0000FF));
        k.PaintInto(dib);
        return PixelsOf(dib, {0, 0, dib.Width(), dib.Height()});
    };
    // Brings what the knob keeps back to the plain panel, so that the speck is the only difference
    // from the last paint.
    PaintedOver(knob, test::kPanel);
    TVectorWheel other;
    EXPECT_EQ(paintOverSpeck(knob), paintOverSpeck(EditorKnob(other)));
}

// The first paint of this knob is a clipped one. It must give the lower half right and must not
// leave a half-drawn body behind for the full paint that follows.
TEST(VectorWheelBodyCache, APartialPaintLeavesTheRestRight) {
    TVectorWheel knob;
    EditorKnob(knob);
    TVectorWheel fresh;
    const std::vector<std::uint8_t> whole = PaintedOver(EditorKnob(fresh), test::kPanel);
    const Rect outside = knob.GetRect_Outside();
    const int half = outside.bottom / 2;

    // Only the lower half is painted, over the panel; above lies something else.
    TDIB dib(outside.right, outside.bottom, 32, DIBMemory::MemoryOnly);
    dib.FillRect({0, 0, dib.Width(), half}, ColorToPixel(clWhite));
    dib.FillRect({0, half, dib.Width(), dib.Height()}, ColorToPixel(test::kPanel));
    dib.SetClipRect({0, half, dib.Width(), dib.Height()});
    knob.PaintInto(dib);
    const std::size_t rowBytes = static_cast<std::size_t>(outside.right) * 4;
    // The lower half of a full paint starts half * rowBytes into the bytes, since rows follow each
    // other there without gaps.
    EXPECT_EQ(PixelsOf(dib, {0, half, outside.right, outside.bottom}),
              std::vector<std::uint8_t>(whole.begin() + half * rowBytes, whole.end()));
    // The top row stands for the part outside the clip; white is 0xFF in all four bytes of a
    // pixel, so an untouched row is 0xFF throughout.
    EXPECT_EQ(PixelsOf(dib, {0, 0, outside.right, 1}), std::vector<std::uint8_t>(rowBytes, 0xFF))
        << "nothing drawn outside the clip";

    // Then the whole of it, over the panel everywhere.
    EXPECT_EQ(PaintedOver(knob, test::kPanel), whole);
}

} // namespace
} // namespace varnel
