/*
 * Drives the frame callbacks of the animation service with a headless clock that the tests move by
 * hand, and checks the smoothing and display interval arithmetic beside them. RunFor advances the
 * clock and pumps messages, which is when a registered Animated gets its frame and records what
 * the service reports. The frame interval, smoothing level and callback list outlive a single
 * test. The tests therefore set the interval they rely on and take their callbacks out before the
 * objects go, and the test without a service has to run before any that registers.
 */
#include "support/AnimationTimer.h"

#include "platform/Headless.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace varnel::support {
namespace {

// Records its frames and can run an action inside one.
struct Animated {
    std::vector<int> elapsed;
    std::vector<int> frames;
    std::vector<double> decay;
    std::function<void()> during;

    // A callback is a plain function plus an object pointer, so the first argument leads back to
    // the recorder. The other three are passed unread to ElapsedMs. FramesElapsed and DecayFactor
    // take no frame arguments, so they are sampled here, while the frame is running.
    static void Frame(void* object, std::uintptr_t a, std::uintptr_t b, std::uintptr_t c) {
        auto* self = static_cast<Animated*>(object);
        self->elapsed.push_back(ElapsedMs(a, b, c));
        self->frames.push_back(FramesElapsed());
        self->decay.push_back(DecayFactor(600));
        // The action comes after the recording, so a frame counts even when the action unregisters
        // this very object.
        if (self->during)
            self->during();
    }
    // Registrations are compared by function and object, so a pair built anew here matches the one
    // registered earlier.
    FrameCallback Callback() { return {&Frame, this}; }
    int Calls() const { return static_cast<int>(elapsed.size()); }
};

// The clock jumps in one go before the pump, so a long step arrives as one late frame and not as
// several.
void RunFor(int ms) {
    platform::headless::AdvanceClock(ms);
    platform::PumpMessages();
}

// First in this file: nothing is registered in the module yet.
TEST(AnimationTimer, UnregisteringBeforeAnyRegistrationIsRefused) {
    ASSERT_FALSE(HasAnimationService());
    Animated a;
    EXPECT_FALSE(UnregisterFrameCallback(a.Callback()));
    EXPECT_FALSE(UnregisterFrameCallbacksOf(&a));
    // A refused removal must not start the service as a side effect.
    EXPECT_FALSE(HasAnimationService());
}

TEST(AnimationTimer, SmoothingFactorFollowsIntervalAndLevel) {
    struct Case {
        int interval, level;
        float factor;
    };
    // The factor is the share of the remaining way covered in one frame: 1 - 0.01^(16 / 137.5) =
    // 0.4148. A level of 0 or below gives 1, which goes the whole way at once.
    const Case cases[] = {{16, 128, 0.41484258f}, {16, 0, 1.0f}, {16, -3, 1.0f}};
    for (const Case& c : cases) {
        SetSmoothingLevel(c.level);
        SetFrameInterval(c.interval);
        EXPECT_EQ(SmoothingFactor(), c.factor) << c.interval << " ms, level " << c.level;
    }
    // The default level covers 99% of the way in 137.5 ms whatever the frame rate.
    SetSmoothingLevel(128);
    for (int interval : {5, 10, 25}) {
        SetFrameInterval(interval);
        // After n frames (1 - factor)^n of the way is left. At 10 ms n is 13.75, and 0.01 must
        // remain as at the other intervals.
        const double frames = 137.5 / interval;
        EXPECT_NEAR(std::pow(1.0 - SmoothingFactor(), frames), 0.01, 1e-6) << interval;
    }
    SetFrameInterval(16);
}

TEST(AnimationTimer, DisplayFrameIntervalRounding) {
    struct Case {
        const char* what;
        int n;
        std::uint32_t num, den;
        int modeHz;
        int expected;
    };
    // A positive result comes from the compositor's rate, a negative one from the display mode or
    // the default. 144 Hz is 6.94 ms, cut to 6 and doubled to 12; as a mode it is halved to 72 Hz,
    // 13.9 ms, cut to 13. With n = 1 two refreshes at 60 Hz take 33.3 ms, giving 33.
    const Case cases[] = {
        {"compositor 60 Hz", 0, 60, 1, 60, 16},
        {"compositor 144 Hz, doubled", 0, 144, 1, 144, 12},
        {"compositor 240 Hz, doubled", 0, 240, 1, 240, 8},
        {"compositor 200 Hz: R(5) is 4", 0, 200, 1, 200, 8},
        {"compositor 59.94 Hz", 0, 60000, 1001, 60, 16},
        {"compositor 30 Hz is too slow, mode below 50", 0, 30, 1, 30, -16},
        {"compositor 30 Hz is too slow, mode 75 Hz", 0, 30, 1, 75, -13},
        {"no compositor, mode 144 Hz halves to 72", 0, 0, 1, 144, -13},
        {"no compositor, mode 240 Hz halves twice", 0, 0, 1, 240, -16},
        {"no compositor, mode 60 Hz", 0, 0, 1, 60, -16},
        {"nothing known", 0, 0, 1, 0, -16},
        {"two refreshes at 60 Hz", 1, 60, 1, 60, 33},
        {"two refreshes, default", 1, 0, 1, 0, -33},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayFrameIntervalFrom(c.n, c.num, c.den, c.modeHz), c.expected) << c.what;

    // The same facts through the runtime's display.
    platform::headless::SetCompositorRate(144, 1);
    EXPECT_EQ(DisplayFrameInterval(0), 12);
    // A rate of 0 means no compositor, so the answer now has to come from the display's refresh
    // rate.
    platform::headless::SetCompositorRate(0, 1);
    platform::headless::SetDisplayRefreshHz(144);
    EXPECT_EQ(DisplayFrameInterval(0), -13);
    platform::headless::SetDisplayRefreshHz(60);
}

TEST(AnimationTimer, CallNowRegisterAndUnregister) {
    SetFrameInterval(16);
    Animated a;
    ASSERT_TRUE(RegisterFrameCallback(a.Callback(), true));
    EXPECT_EQ(a.Calls(), 1) << "callNow runs it before Register returns";
    // A repeated registration is answered with 2: registered, but no extra immediate call.
    EXPECT_TRUE(RegisterFrameCallback(a.Callback(), true));
    EXPECT_EQ(a.Calls(), 1);
    RunFor(16);
    EXPECT_EQ(a.Calls(), 2) << "registered once, called once per frame";

    Animated never;
    EXPECT_FALSE(UnregisterFrameCallback(never.Callback()));
    EXPECT_FALSE(UnregisterFrameCallback({a.Callback().code, &never})) << "both parts must match";
    EXPECT_TRUE(UnregisterFrameCallback(a.Callback()));
    EXPECT_FALSE(UnregisterFrameCallback(a.Callback()));
    RunFor(64);
    EXPECT_EQ(a.Calls(), 2);
    // Without a function there is nothing to call, so registration fails even with callNow set.
    EXPECT_FALSE(RegisterFrameCallback({nullptr, &a}, true));
}

TEST(AnimationTimer, FramesReportTheirStepAndDecay) {
    SetFrameInterval(16);
    Animated a;
    ASSERT_TRUE(RegisterFrameCallback(a.Callback(), false));
    EXPECT_EQ(a.Calls(), 0);
    RunFor(16);
    RunFor(48); // the loop was late: one frame that stands for three
    ASSERT_EQ(a.Calls(), 2);
    EXPECT_EQ(a.elapsed, (std::vector<int>{16, 48}));
    EXPECT_EQ(a.frames, (std::vector<int>{1, 3}));
    // DecayFactor(600) is what remains when 99% fades in 600 ms: 0.01^(16 / 600) = 0.8844. The 48
    // ms frame gives the cube of that, so one late frame fades as much as three punctual ones.
    EXPECT_NEAR(a.decay[0], 0.88443652, 1e-8);
    EXPECT_NEAR(a.decay[1], std::pow(0.01, 48.0 / 600), 1e-12);
    // A duration of zero or less leaves nothing over and must not reach the division.
    EXPECT_EQ(DecayFactor(0), 0.0);
    EXPECT_EQ(DecayFactor(-5), 0.0);

    SetFrameInterval(10); // reaches the running service
    RunFor(10);
    EXPECT_EQ(a.Calls(), 3);
    EXPECT_EQ(a.elapsed.back(), 10);
    // The recorder is a local object, so its callback has to go before the test returns.
    UnregisterFrameCallbacksOf(&a);
    SetFrameInterval(16);
}

TEST(AnimationTimer, CallbacksChangeTheListWhileBeingCalled) {
    SetFrameInterval(16);
    Animated first, second, added, other;
    // The first callback removes itself and its successor and adds a new one while the service is
    // walking the list. The walk must skip second, leave added for the next frame and still reach
    // other.
    first.during = [&] {
        EXPECT_TRUE(UnregisterFrameCallback(first.Callback()));
        EXPECT_TRUE(UnregisterFrameCallback(second.Callback()));
        EXPECT_TRUE(RegisterFrameCallback(added.Callback(), false));
    };
    ASSERT_TRUE(RegisterFrameCallback(first.Callback(), false));
    ASSERT_TRUE(RegisterFrameCallback(second.Callback(), false));
    ASSERT_TRUE(RegisterFrameCallback(other.Callback(), false));
    RunFor(16);
    EXPECT_EQ(first.Calls(), 1);
    EXPECT_EQ(second.Calls(), 0) << "removed earlier in the same frame";
    EXPECT_EQ(added.Calls(), 0) << "added during a frame, called from the next";
    EXPECT_EQ(other.Calls(), 1);
    RunFor(16);
    EXPECT_EQ(first.Calls(), 1);
    EXPECT_EQ(added.Calls(), 1);
    EXPECT_EQ(other.Calls(), 2);

    // Every callback of one object goes at once.
    const FrameCallback extra{[](void*, std::uintptr_t, std::uintptr_t, std::uintptr_t) {}, &other};
    // Two registrations now share the object other. One call removes both, so the next finds
    // nothing and returns false.
    ASSERT_TRUE(RegisterFrameCallback(extra, false));
    EXPECT_TRUE(UnregisterFrameCallbacksOf(&other));
    EXPECT_FALSE(UnregisterFrameCallbacksOf(&other));
    RunFor(16);
    EXPECT_EQ(other.Calls(), 2);
    EXPECT_EQ(added.Calls(), 2);
    UnregisterFrameCallbacksOf(&added);
}

} // namespace
} // namespace varnel::support
