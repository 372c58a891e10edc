// The wheel's value model under synthetic mouse, wheel and gesture input on the headless
// backend, with the virtual clock driving smoothing, the highlight and auto-repeat. No pixels.
#include "QuickPanelFixture.h"

#include "controls/CustomWheel.h"
#include "controls/MouseRelocation.h"
#include "controls/QuickCapture.h"
#include "platform/Cursor.h"
#include "platform/Headless.h"
#include "platform/Input.h"
#include "support/AnimationTimer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace varnel {
namespace {

using platform::MouseButton;
using WO = TWheelOption;
namespace headless = platform::headless;

// Shows one wheel on the panel with the pointer at its centre and counts its handler calls in
// changes and releases. The helpers change the headless input or clock and then pump, since the
// wheel sees input as messages; a test that calls the backend directly has to pump as well. Setup
// gives a test its range and clears the counts.
class WheelTest : public test::QuickPanel {
protected:
    static constexpr Rect kWheel{20, 20, 60, 60};
    // In screen coordinates: the wheel spans 20 to 60 on the panel, so its middle is at 40.
    static constexpr Point kCentre{kOrigin.x + 40, kOrigin.y + 40};

    void SetUp() override {
        QuickPanel::SetUp();
        wheel = std::make_unique<TCustomWheel>();
        wheel->SetBoundsRect(kWheel);
        wheel->SetParent(&panel);
        wheel->OnChange = [this](TComponent&) { ++changes; };
        wheel->OnRelease = [this](TComponent&) { ++releases; };
        Show();
        headless::MoveMouse(kCentre);
        Pump();
    }
    // A failed ASSERT leaves a test with keys or buttons still down, so they are let go here,
    // while the wheel can still receive the messages. The wheel goes before the panel it sits on.
    void TearDown() override {
        for (int key : {platform::VK_SHIFT, platform::VK_CONTROL, platform::VK_MENU})
            headless::ReleaseKey(key);
        for (MouseButton b : {MouseButton::Left, MouseButton::Right, MouseButton::Middle,
                              MouseButton::X1, MouseButton::X2})
            headless::ReleaseButton(b);
        Pump();
        wheel.reset();
        headless::MoveMouse({0, 0});
        QuickPanel::TearDown();
    }
    static void Pump() { platform::PumpMessages(); }
    // Whole steps are run, so the time is rounded up: 300 ms at 16 a step is 19 steps, or 304 ms.
    // Pumping after each step lets what has fallen due be handled before the clock goes on.
    static void RunFor(int ms, int step = 16) {
        for (int t = 0; t < ms; t += step) {
            headless::AdvanceClock(step);
            Pump();
        }
    }
    void Press(MouseButton button = MouseButton::Left, Point at = kCentre) {
        headless::MoveMouse(at);
        headless::PressButton(button);
        Pump();
    }
    void Release(MouseButton button = MouseButton::Left) {
        headless::ReleaseButton(button);
        Pump();
    }
    // Moves the pointer up by dy screen pixels (down when negative), one message.
    void MoveUp(int dy) {
        // Read afresh because a drag may have wrapped the pointer to another place since the last
        // move.
        const Point p = platform::GetCursorPos();
        headless::MoveMouse({p.x, p.y - dy});
        Pump();
    }
    void Notch(int delta = platform::WHEEL_DELTA) {
        headless::MoveMouse(kCentre);
        headless::TurnWheel(delta);
        Pump();
    }
    // The bounds come first, as a value set outside loading is clamped to them at once. The counts
    // are cleared last, so nothing done here shows up in them.
    void Setup(std::int32_t min, std::int32_t max, std::int32_t value, std::int32_t moveSpeed,
               std::int32_t slowMotionDiv) {
        wheel->SetMin(min);
        wheel->SetMax(max);
        wheel->SetValue(value);
        wheel->SetMoveSpeed(moveSpeed);
        wheel->SetSlowMotionDiv(slowMotionDiv);
        changes = releases = 0;
    }

    // Held by pointer so that a test can destroy the wheel in the middle of a drag.
    std::unique_ptr<TCustomWheel> wheel;
    int changes = 0;
    int releases = 0;
};

TEST_F(WheelTest, DragSpeedFollowsMoveSpeedAndTheFineMode) {
    struct Case {
        std::int32_t max, moveSpeed, slowMotionDiv;
        bool ctrl;
        std::vector<std::pair<int, std::int32_t>> travel; // pixels so far -> value
    };
    // A pixel is worth MoveSpeed / 16. In the last row that is 1/16: 8 pixels make 0.5, which
    // still reads 0, and 9 make 0.5625, which reads 1, so fractions have to add up from move to
    // move. The last distances of the first and third rows lie past Max, where the value stays.
    const Case cases[] = {
        // 512 values a pixel: 128 pixels cover the range.
        {65536, 8192, 16, false, {{1, 512}, {2, 1024}, {128, 65536}, {140, 65536}}},
        // With Ctrl, 1/16 of that.
        {65536, 8192, 16, true, {{1, 32}, {16, 512}, {128, 4096}}},
        // 16 pixels a step on 0..3.
        {3, 1, 4, false, {{8, 0}, {9, 1}, {16, 1}, {32, 2}, {48, 3}, {80, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.moveSpeed << "/" << c.slowMotionDiv << " ctrl " << c.ctrl);
        Setup(0, c.max, 0, c.moveSpeed, c.slowMotionDiv);
        if (c.ctrl)
            headless::PressKey(platform::VK_CONTROL);
        Press();
        ASSERT_EQ(wheel->DragState(), 1);
        EXPECT_TRUE(headless::CursorHidden());
        int at = 0;
        std::int32_t last = 0;
        int expectedChanges = 0;
        for (const auto& [pixels, value] : c.travel) {
            // Distances count from the press, so at runs on through the travel. Single-pixel moves
            // let the test see each change of value for itself and compare their number with the
            // OnChange calls.
            for (; at < pixels; ++at) {
                MoveUp(1);
                if (wheel->Value() != last)
                    ++expectedChanges;
                last = wheel->Value();
            }
            EXPECT_EQ(wheel->Value(), value) << "after " << pixels << " px";
            EXPECT_DOUBLE_EQ(wheel->VisualPosition(), wheel->TargetPosition())
                << "a mouse drag is not smoothed";
        }
        EXPECT_EQ(changes, expectedChanges) << "OnChange on every change and only then";
        Release();
        if (c.ctrl)
            headless::ReleaseKey(platform::VK_CONTROL);
        EXPECT_EQ(releases, 1);
        EXPECT_EQ(wheel->DragState(), 0);
        EXPECT_FALSE(wheel->Pressed());
    }
}

TEST_F(WheelTest, AWheelNotchStepsHalfTheMoveSpeedAndAlwaysReleases) {
    struct Case {
        std::int32_t max, moveSpeed, value;
        int key; // held during the notch, 0 for none
        int delta;
        std::int32_t expected;
    };
    // A delta of 120 is one notch: from 100, half of 32 is 16 and gives 116. Half of a MoveSpeed
    // of 1 would be less than a step, so the first two rows expect a whole one. The last row
    // starts at Max and checks that OnRelease comes even without a change.
    const Case cases[] = {
        {3, 1, 0, 0, 120, 1},                               // one step per notch
        {3, 1, 1, 0, -120, 0},                              //
        {65536, 32, 100, 0, 120, 116},                      // MoveSpeed / 2
        {65536, 32, 100, platform::VK_CONTROL, 120, 108},   // / 4
        {65536, 32, 100, platform::VK_SHIFT, 120, 132},     // MoveSpeed with the multiplier 2
        {65536, 32, 65536, platform::VK_SHIFT, 120, 65536}, // at the end: no change, a release
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.moveSpeed << " from " << c.value << " key " << c.key);
        Setup(0, c.max, c.value, c.moveSpeed, 4);
        if (c.key)
            headless::PressKey(c.key);
        Notch(c.delta);
        if (c.key)
            headless::ReleaseKey(c.key);
        EXPECT_EQ(wheel->Value(), c.expected);
        EXPECT_EQ(changes, c.expected != c.value ? 1 : 0);
        EXPECT_EQ(releases, 1);
    }
    // Swallowed while a drag runs.
    Setup(0, 65536, 100, 32, 4);
    Press();
    headless::TurnWheel(120);
    Pump();
    EXPECT_EQ(wheel->Value(), 100);
    Release();
}

TEST_F(WheelTest, MiddleClickResetsOnceThenOnlyReleases) {
    Setup(0, 160, 40, 8, 16);
    wheel->SetDefaultValue(127);
    Press(MouseButton::Middle);
    Release(MouseButton::Middle);
    EXPECT_EQ(wheel->Value(), 127);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(TControl::CaptureControl(), nullptr);
    EXPECT_FALSE(MouseRelocationActive()) << "a reset starts no drag";
    // The value is already the default, so OnChange stays at 1 while OnRelease goes on to 2.
    Press(MouseButton::Middle);
    Release(MouseButton::Middle);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(releases, 2);

    // Alt with the left button resets only when there is a default.
    wheel->SetValue(5);
    // Alt stays down to the end of the test, so the press after the default is removed is an Alt
    // press too. TearDown lets the key go.
    headless::PressKey(platform::VK_MENU);
    Press();
    Release();
    EXPECT_EQ(wheel->Value(), 127);
    wheel->SetDefaultValue(TCustomSelector::kNoDefault);
    wheel->SetValue(5);
    Press();
    EXPECT_EQ(wheel->DragState(), 1) << "without a default Alt starts a drag";
    Release();
    EXPECT_EQ(wheel->Value(), 5);
}

TEST_F(WheelTest, AValueSetFromCodeGlidesAndIsThereToOnePercentAfter137Ms) {
    Setup(0, 65536, 0, 32, 4);
    wheel->SetOptions(wheel->Options().With(WO::wwSmoothing));
    // One RunFor(16) below has to be exactly one frame, or the powers of 1 - f would not match.
    ASSERT_EQ(support::FrameInterval(), 16);
    const double f = support::SmoothingFactor();
    EXPECT_NEAR(f, 0.41484258, 1e-7);
    wheel->SetValue(65536);
    EXPECT_EQ(changes, 0) << "a value from code fires no OnChange";
    EXPECT_EQ(wheel->VisualPosition(), 0.0) << "no immediate step";
    for (int frame = 1; frame <= 9; ++frame) {
        RunFor(16);
        // Each frame closes the share f of the remaining gap, so after n frames (1 - f)^n is left:
        // about 0.0137 after 8 and 0.0080 after 9.
        EXPECT_NEAR(wheel->VisualPosition(), 1 - std::pow(1 - f, frame), 1e-6) << frame;
    }
    // 128 ms is short of 137.5, 144 beyond it.
    EXPECT_LT(1 - std::pow(1 - f, 8), 0.99);
    EXPECT_GT(wheel->VisualPosition(), 0.99);
    // Ten more frames. By the formula alone 19 frames would leave about 0.00004, so the exact 1.0
    // expected next needs a final snap to the target.
    RunFor(160);
    EXPECT_EQ(wheel->VisualPosition(), 1.0) << "settles on the target";
    EXPECT_FALSE(support::UnregisterFrameCallbacksOf(wheel.get())) << "and stops animating";

    // Without smoothing, or hidden, the display jumps.
    wheel->SetOptions(wheel->Options().Without(WO::wwSmoothing));
    wheel->SetValue(0);
    EXPECT_EQ(wheel->VisualPosition(), 0.0);
    wheel->SetOptions(wheel->Options().With(WO::wwSmoothing));
    // Smoothing is on again here, so the jump to 32768 / 65536 = 0.5 comes from being hidden.
    wheel->SetVisible(false);
    wheel->SetValue(32768);
    EXPECT_EQ(wheel->VisualPosition(), 0.5);
}

TEST(WheelLoading, WideRangesAreSmoothedAfterLoading) {
    struct Case {
        std::int32_t max;
        bool smoothed;
    };
    // The limit lies between 32 and 33. The options set below leave wwSmoothing out, so where it
    // is on afterwards, loading has added it, and wwBigLine has to survive that.
    for (const Case c : {Case{3, false}, Case{32, false}, Case{33, true}, Case{44100, true}}) {
        TCustomWheel wheel;
        wheel.BeginLoading();
        wheel.SetOptions({WO::wwBigLine});
        wheel.SetMax(c.max);
        wheel.SetValue(c.max / 2);
        wheel.Loaded();
        EXPECT_EQ(wheel.HasOption(WO::wwSmoothing), c.smoothed) << c.max;
        EXPECT_TRUE(wheel.HasOption(WO::wwBigLine));
        EXPECT_DOUBLE_EQ(wheel.VisualPosition(), wheel.TargetPosition()) << "not showing: jumps";
    }
}

TEST_F(WheelTest, ADragPastTheTravelRectangleGoesOnAndTheCursorComesBackWhereItBegan) {
    Setup(0, 65536, 0, 32, 4); // 2 values a pixel
    Press();
    EXPECT_EQ(MouseRelocationTravel(), (Rect{32, 32, 1920 - 32, 1080 - 32}));
    // From y = 190 to y = 10: beyond the travel rectangle's top.
    MoveUp(kCentre.y - 10);
    EXPECT_EQ(wheel->Value(), 2 * (kCentre.y - 10));
    const Point wrapped = platform::GetCursorPos();
    // The pointer, at y = 10, moves down by the travel rectangle's height of 1048 - 32 = 1016 and
    // lands on 1026.
    EXPECT_EQ(wrapped, (Point{kCentre.x, 10 + 1048 - 32})) << "wrapped to the bottom";
    MoveUp(600);
    // 180 and 600 pixels at 2 values each make 1560; the jump of 1016 pixels must not count.
    EXPECT_EQ(wheel->Value(), 2 * (kCentre.y - 10 + 600)) << "the jump itself moves nothing";
    Release();
    EXPECT_EQ(platform::GetCursorPos(), kCentre);
    EXPECT_FALSE(headless::CursorHidden());
    EXPECT_FALSE(MouseRelocationActive());

    // Within a cursor clip the travel rectangle shrinks to it.
    const Rect clip{100, 100, 500, 400};
    platform::ClipCursor(&clip);
    Press();
    EXPECT_EQ(MouseRelocationTravel(), (Rect{132, 132, 468, 368}));
    Release();
    platform::ClipCursor(nullptr);
}

TEST_F(WheelTest, APauseHoldsTwentyPixelsAndShiftPassesThrough) {
    Setup(0, 65536, 32760, 32, 4); // 2 values a pixel
    wheel->SetOptions(wheel->Options().With(WO::wwPause));
    wheel->SetDefaultValue(32768);
    ASSERT_EQ(wheel->Pauses(), std::vector<std::int32_t>{32768});
    struct Case {
        bool shift;
        std::vector<std::pair<int, std::int32_t>> travel;
    };
    // Four pixels reach the pause at 32768. It then swallows 20 more, up to pixel 24, and pixel 25
    // gives 32770; at 30 the value is 32760 + 2 * (30 - 20) = 32780. With Shift the fifth pixel
    // already gives 32770.
    const Case cases[] = {
        {false, {{3, 32766}, {4, 32768}, {24, 32768}, {25, 32770}, {30, 32780}}},
        {true, {{3, 32766}, {4, 32768}, {5, 32770}}},
    };
    for (const Case& c : cases) {
        wheel->SetValue(32760);
        if (c.shift)
            headless::PressKey(platform::VK_SHIFT);
        Press();
        int at = 0;
        for (const auto& [pixels, value] : c.travel) {
            for (; at < pixels; ++at)
                MoveUp(1);
            EXPECT_EQ(wheel->Value(), value) << "shift " << c.shift << " after " << pixels;
        }
        Release();
        if (c.shift)
            headless::ReleaseKey(platform::VK_SHIFT);
    }
    // A drag that starts on the pause leaves it downwards at once, upwards after its width.
    wheel->SetValue(32768);
    Press();
    MoveUp(-1);
    EXPECT_EQ(wheel->Value(), 32766);
    Release();
    // Upwards, too, the first pixel moves the value when the drag starts on the pause.
    wheel->SetValue(32768);
    Press();
    MoveUp(1);
    EXPECT_EQ(wheel->Value(), 32770);
    Release();
    // Wheel steps stop on the pause, Alt jumps to it.
    wheel->SetValue(32760);
    // A full step of 16 would end at 32776, so the notch is cut short at the pause.
    Notch();
    EXPECT_EQ(wheel->Value(), 32768);
    wheel->SetValue(100);
    headless::PressKey(platform::VK_MENU);
    Notch();
    EXPECT_EQ(wheel->Value(), 32768);
    // The next Alt notch finds no pause above and goes to Max; the one down comes back to the
    // pause.
    Notch();
    EXPECT_EQ(wheel->Value(), 65536);
    Notch(-120);
    EXPECT_EQ(wheel->Value(), 32768);
}

TEST_F(WheelTest, AnEndlessWheelWrapsBothWays) {
    Setup(0, 9, 9, 1, 4);
    wheel->SetOptions(wheel->Options().With(WO::wwEndless));
    Notch();
    EXPECT_EQ(wheel->Value(), 0);
    Notch(-120);
    EXPECT_EQ(wheel->Value(), 9);
    Press();
    // At MoveSpeed 1 a step takes 16 pixels. The move up goes from 9 to 0, and 32 pixels down go
    // back through 9 to 8.
    MoveUp(16);
    EXPECT_EQ(wheel->Value(), 0) << "dragged past the end";
    MoveUp(-32);
    EXPECT_EQ(wheel->Value(), 8);
    Release();
    // The step from 9 to 0 counts as well, hence 1/10 and not 1/9.
    EXPECT_DOUBLE_EQ(wheel->InvVisualRange(), 0.1) << "ten positions around";
}

TEST_F(WheelTest, SideButtonsRepeatAtIntervalsThatDependOnTheRange) {
    struct Case {
        std::int32_t max, moveSpeed;
        int runMs;
        std::vector<int> stepTimes; // ms after the press
        std::int32_t final;
    };
    // The smaller ranges wait 240 ms and then step every 60; the widest steps every 30 ms from the
    // start, by 32 / 16 = 2 each time, so four steps make 8.
    const Case cases[] = {
        {3, 1, 360, {0, 240, 300}, 3}, // the fourth step would pass Max
        {32, 1, 360, {0, 240, 300, 360}, 4},
        {65536, 32, 90, {0, 30, 60, 90}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max);
        Setup(0, c.max, 0, c.moveSpeed, 4);
        std::vector<int> times;
        int now = 0;
        // Takes the place of the fixture's counter and notes the time of each step. The step at 0
        // comes from the pump inside Press.
        wheel->OnChange = [&](TComponent&) { times.push_back(now); };
        Press(MouseButton::X2);
        EXPECT_EQ(wheel->DragState(), 3);
        EXPECT_TRUE(headless::CursorHidden()) << "a side button drags the hidden cursor";
        while (now < c.runMs) {
            ++now;
            headless::AdvanceClock(1);
            Pump();
        }
        EXPECT_EQ(times, c.stepTimes);
        EXPECT_EQ(wheel->Value(), c.final);
        Release(MouseButton::X2);
        EXPECT_EQ(releases, 1);
        RunFor(200, 10);
        EXPECT_EQ(wheel->Value(), c.final) << "stopped on release";
        // The handler refers to times and now, which end with this pass of the loop.
        wheel->OnChange = nullptr;
    }
}

TEST_F(WheelTest, IncrementZonesShowArrowsAndRepeatFromThere) {
    Setup(0, 3, 1, 1, 4);
    wheel->SetOptions(wheel->Options().With(WO::wwIncMode));
    wheel->SetCursor(platform::cursor::HandPoint);
    // 40 pixels high: the idle zones are the outer 5 pixels.
    const int top = kOrigin.y + kWheel.top;
    headless::MoveMouse({kCentre.x, top + 2});
    Pump();
    EXPECT_GT(wheel->RepeatSpeed(), 0);
    EXPECT_EQ(headless::CursorShapeShown(), platform::cursor::ZoneUp);
    headless::MoveMouse({kCentre.x, top + 39});
    Pump();
    EXPECT_LT(wheel->RepeatSpeed(), 0);
    EXPECT_EQ(headless::CursorShapeShown(), platform::cursor::ZoneDown);
    headless::MoveMouse(kCentre);
    Pump();
    EXPECT_EQ(wheel->RepeatSpeed(), 0);
    EXPECT_EQ(wheel->Cursor(), platform::cursor::HandPoint) << "the user's cursor is back";

    // Pressing in the top zone steps up at once and again after the first delay.
    headless::MoveMouse({kCentre.x, top + 4}); // one pixel inside the inner edge: speed 1
    Pump();
    ASSERT_EQ(wheel->RepeatSpeed(), 1);
    // Press without a position would first move the pointer to the centre, out of the zone.
    headless::PressButton(MouseButton::Left);
    Pump();
    EXPECT_EQ(wheel->DragState(), 2);
    EXPECT_EQ(wheel->Value(), 2);
    EXPECT_FALSE(headless::CursorHidden()) << "a zone press keeps the cursor";
    RunFor(240, 10);
    EXPECT_EQ(wheel->Value(), 3);
    Release();
    EXPECT_EQ(releases, 1);
    // The pointer has not left the zone, yet the speed has to be back at 0.
    EXPECT_EQ(wheel->RepeatSpeed(), 0);
}

TEST_F(WheelTest, OnlyOneDragRunsInTheProcess) {
    Setup(0, 65536, 0, 32, 4);
    // Another control (of another editor, say) drags already.
    const int elsewhere = 0;
    // Only the address of elsewhere matters; it serves as the owner's identity.
    ASSERT_TRUE(StartMouseRelocation(&elsewhere, 0));
    EXPECT_FALSE(StartMouseRelocation(wheel.get(), 0));
    Press();
    EXPECT_EQ(wheel->DragState(), 0);
    EXPECT_FALSE(wheel->Pressed());
    MoveUp(5);
    EXPECT_EQ(wheel->Value(), 0);
    Release();
    EXPECT_EQ(releases, 0);
    EXPECT_FALSE(EndMouseRelocation(wheel.get())) << "only the owner ends a drag";
    EXPECT_TRUE(EndMouseRelocation(&elsewhere));

    Press();
    EXPECT_EQ(wheel->DragState(), 1) << "free again";
    MoveUp(5);
    EXPECT_EQ(wheel->Value(), 10);
    Release();
}

TEST_F(WheelTest, GesturesMoveResetAndRelease) {
    Setup(0, 65536, 1000, 32, 4); // 2 values a pixel
    wheel->SetDefaultValue(500);
    namespace g = platform::gesture;
    const auto send = [](int id, int flags, std::int32_t argument) {
        headless::Gesture({id, flags, argument}, kCentre);
        Pump();
    };
    send(g::Zoom, g::Begin, 100);
    EXPECT_TRUE(wheel->Pressed());
    // The argument is compared with the 100 at Begin: 40 more is 20 pixels, so 40 values.
    send(g::Zoom, 0, 140); // 20 pixels
    EXPECT_EQ(wheel->Value(), 1040);
    send(g::Zoom, g::End, 140);
    EXPECT_FALSE(wheel->Pressed());
    EXPECT_EQ(releases, 1);

    // Rotating clockwise by a radian is 64 pixels upwards.
    send(g::Rotate, g::Begin, 0);
    // 64 pixels at 2 values each make 128. The argument is negative for clockwise.
    send(g::Rotate, 0, -static_cast<std::int32_t>(g::ArgumentPerRadian));
    EXPECT_EQ(wheel->Value(), 1040 + 128);
    send(g::Rotate, g::End, -static_cast<std::int32_t>(g::ArgumentPerRadian));
    EXPECT_EQ(releases, 2);

    send(g::TwoFingerTap, 0, 0);
    EXPECT_EQ(wheel->Value(), 500);
    EXPECT_EQ(releases, 3);
}

TEST_F(WheelTest, TheHighlightRisesOnPressAndFallsSlowerAfterwards) {
    Setup(0, 65536, 0, 32, 4);
    Press();
    EXPECT_TRUE(wheel->FXOn());
    RunFor(304);
    EXPECT_GE(wheel->FXLevel(), 0.99f) << "up in about 300 ms";
    RunFor(300);
    EXPECT_EQ(wheel->FXLevel(), 1.0f);
    Release();
    RunFor(304);
    EXPECT_GT(wheel->FXLevel(), 0.2f) << "down three times slower";
    // Runs 38 frames, or 608 ms. With the 304 before, that is 912, three times the 304 of the
    // rise, so about 1% is left.
    RunFor(600);
    EXPECT_LE(wheel->FXLevel(), 0.0101f);
    RunFor(600);
    EXPECT_EQ(wheel->FXLevel(), 0.0f);
    EXPECT_FALSE(support::UnregisterFrameCallbacksOf(wheel.get()));

    // On demand: pressing changes nothing. On over: the mouse decides.
    wheel->SetFXWhen(TFXWhen::FX_OnDemand);
    Press();
    EXPECT_FALSE(wheel->FXOn());
    Release();
    wheel->SetFXWhen(TFXWhen::FX_OnOver);
    // The pointer has been over the wheel since SetUp, so it has to leave first for the next move
    // to be an entry.
    headless::MoveMouse({kOrigin.x + 150, kOrigin.y + 90});
    Pump();
    headless::MoveMouse(kCentre);
    Pump();
    EXPECT_TRUE(wheel->MouseOver());
    EXPECT_TRUE(wheel->FXOn());
    headless::MoveMouse({kOrigin.x + 150, kOrigin.y + 90});
    Pump();
    EXPECT_FALSE(wheel->FXOn());
    // wwShowDisabled refuses it.
    wheel->SetOptions(wheel->Options().With(WO::wwShowDisabled));
    headless::MoveMouse(kCentre);
    Pump();
    EXPECT_FALSE(wheel->FXOn());
}

TEST_F(WheelTest, DestroyingAPressedWheelEndsItsDrag) {
    Setup(0, 65536, 0, 32, 4);
    Press();
    MoveUp(40);
    ASSERT_TRUE(headless::CursorHidden());
    // The button is still down here. Destruction has to end the drag, put the cursor back and call
    // OnRelease, whose counter lives in the fixture and outlasts the wheel.
    wheel.reset();
    EXPECT_FALSE(MouseRelocationActive());
    EXPECT_FALSE(headless::CursorHidden());
    EXPECT_EQ(platform::GetCursorPos(), kCentre);
    EXPECT_EQ(TControl::CaptureControl(), nullptr);
    EXPECT_EQ(QuickCaptureOwner(), nullptr);
    EXPECT_EQ(releases, 1) << "the value had changed";
    Release();
}

} // namespace
} // namespace varnel
