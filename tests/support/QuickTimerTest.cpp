/*
 * Runs TQuickTimer and the shared repeat timer against a headless clock. A tick that falls due is
 * queued as a message to one timer window, and pumping hands it to the timer's handler, where
 * Ticks records it. Moving the clock and pumping are separate steps, so a test can look at the
 * queue between them or let a handler fall behind. Plain timers queue each tick, while those with
 * NoOverflow keep one pending and count the rest as merged.
 */
#include "support/QuickTimer.h"

#include "platform/Clock.h"
#include "platform/Headless.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace varnel::support {
namespace {

namespace headless = platform::headless;

struct Ticks {
    std::vector<int> merged;
    std::vector<std::int64_t> at;
    std::function<void(TQuickTimer*)> during;

    // MergedTicks has to be read in here, since it is back at 0 once the handler is done.
    // Recording comes before the action, so an action sees a Count that includes its own tick.
    static void OnTimer(void* object, TQuickTimer* sender) {
        auto* self = static_cast<Ticks*>(object);
        self->merged.push_back(sender->MergedTicks());
        self->at.push_back(platform::NowMs());
        if (self->during)
            self->during(sender);
    }
    TNotifyEvent Event() { return {&OnTimer, this}; }
    int Count() const { return static_cast<int>(merged.size()); }
};

// The timers share one window, so this counts the waiting ticks of all of them together.
int QueuedTicks() {
    return platform::CountQueuedMessages(TQuickTimer::TimerWindow(), QuickTimerTickMessage,
                                         QuickTimerTickMessage);
}

// The whole time passes before anything is handled, so ticks that fell due on the way are all
// stamped with the end time. Use Step where the time of each tick matters.
void RunFor(int ms) {
    headless::AdvanceClock(ms);
    platform::PumpMessages();
}

// A loop that keeps up: every tick is handled at the millisecond it falls due.
void Step(int ms) {
    for (int i = 0; i < ms; ++i)
        RunFor(1);
}

TEST(QuickTimer, PlainTicksEachQueueAMessage) {
    Ticks ticks;
    TQuickTimer timer;
    EXPECT_EQ(timer.Interval(), 100);
    EXPECT_FALSE(timer.NoOverflow());
    EXPECT_EQ(timer.Mode(), TQuickTimerMode::QT_Normal);
    timer.SetOnTimer(ticks.Event());
    timer.SetEnabled(true);
    ASSERT_TRUE(timer.Enabled());
    ASSERT_NE(TQuickTimer::TimerWindow(), 0u);
    RunFor(99);
    EXPECT_EQ(ticks.Count(), 0);
    RunFor(1);
    EXPECT_EQ(ticks.merged, (std::vector<int>{0}));
    headless::AdvanceClock(300);
    EXPECT_EQ(QueuedTicks(), 3) << "plain ticks do not merge";
    platform::PumpMessages();
    EXPECT_EQ(ticks.merged, (std::vector<int>{0, 0, 0, 0}));
}

TEST(QuickTimer, SlowHandlerGetsOneTickThenAMergedCount) {
    Ticks ticks;
    TQuickTimer timer;
    timer.SetNoOverflow(true);
    int mostQueued = 0;
    ticks.during = [&](TQuickTimer*) {
        if (ticks.Count() == 1) {
            // This handler takes three and a half intervals.
            for (int i = 0; i < 7; ++i) {
                // Seven steps of 50 ms pass without a pump while the first tick is still being
                // handled. Since that tick counts as pending, the queue must stay empty.
                headless::AdvanceClock(50);
                mostQueued = std::max(mostQueued, QueuedTicks());
            }
        }
    };
    timer.SetOnTimer(ticks.Event());
    timer.SetEnabled(true);
    RunFor(100);
    ASSERT_EQ(ticks.Count(), 1);
    EXPECT_EQ(ticks.merged[0], 0);
    EXPECT_EQ(mostQueued, 0) << "nothing is posted while a tick is still pending";
    for (int i = 0; i < 4; ++i) {
        headless::AdvanceClock(50);
        mostQueued = std::max(mostQueued, QueuedTicks());
    }
    EXPECT_LE(mostQueued, 1);
    platform::PumpMessages();
    ASSERT_EQ(ticks.Count(), 2);
    // Counted from enabling, the ticks at 200, 300 and 400 ms fell due inside the handler, so the
    // following one has to report at least two as merged.
    EXPECT_GE(ticks.merged[1], 2);
    EXPECT_EQ(timer.MergedTicks(), 0) << "the count is only for the handler";

    // An unhurried loop that never pumps still holds a single tick of this timer.
    headless::AdvanceClock(1000);
    EXPECT_EQ(QueuedTicks(), 1);
    platform::PumpMessages();
    RunFor(100); // the ticks of that long wait come with the next message
    ASSERT_EQ(ticks.Count(), 4);
    // Ten ticks fell due in the 1000 ms: one was queued and the other nine were merged.
    EXPECT_EQ(ticks.merged[3], 9);
}

TEST(QuickTimer, DisablingRemovesItsQueuedTicksOnly) {
    Ticks mine, theirs;
    TQuickTimer a, b;
    a.SetOnTimer(mine.Event());
    b.SetOnTimer(theirs.Event());
    b.SetInterval(50);
    a.SetEnabled(true);
    b.SetEnabled(true);
    headless::AdvanceClock(300);
    // In 300 ms the 100 ms timer queues 3 ticks and the 50 ms timer 6, with nothing handled in
    // between.
    EXPECT_EQ(QueuedTicks(), 3 + 6);
    a.SetEnabled(false);
    EXPECT_FALSE(a.Enabled());
    EXPECT_EQ(QueuedTicks(), 6);
    RunFor(1000);
    EXPECT_EQ(mine.Count(), 0) << "OnTimer after Enabled := false returned";
    // The 6 ticks already queued survive the other timer's stop, and 1000 / 50 = 20 more follow.
    EXPECT_EQ(theirs.Count(), 6 + 20);

    // Disabling from inside its own handler stops the ticks already queued behind it.
    theirs.during = [](TQuickTimer* t) { t->SetEnabled(false); };
    const int before = theirs.Count();
    // Four ticks are queued before the pump. The first one's handler disables the timer, and the
    // three behind it must be dropped.
    headless::AdvanceClock(200);
    platform::PumpMessages();
    EXPECT_EQ(theirs.Count(), before + 1);
}

TEST(QuickTimer, IntervalChangeWhileEnabledRestartsTheTimer) {
    Ticks ticks;
    TQuickTimer timer;
    timer.SetOnTimer(ticks.Event());
    timer.SetEnabled(true);
    const std::int64_t start = platform::NowMs();
    Step(50);
    timer.SetInterval(30);
    EXPECT_TRUE(timer.Enabled());
    Step(100);
    // The 50 ms already waited are thrown away and a full 30 ms starts from the change, so the
    // ticks come at 80, 110 and 140 rather than at 100. The next would be due at 170, after the
    // last step to 150.
    EXPECT_EQ(ticks.at, (std::vector<std::int64_t>{start + 80, start + 110, start + 140}));
    timer.SetEnabled(false);
    timer.SetInterval(10); // while disabled: stored, nothing starts
    Step(100);
    EXPECT_EQ(ticks.Count(), 3);
}

// An interval of 0 cannot be started; the caller learns this from Enabled staying false.
TEST(QuickTimer, EnablingCanFail) {
    TQuickTimer zero;
    zero.SetInterval(0);
    zero.SetEnabled(true);
    EXPECT_FALSE(zero.Enabled());
}

TEST(QuickTimer, ResolutionRequests) {
    TQuickTimer timer;
    EXPECT_EQ(timer.Resolution(), -1) << "a new timer requests none";
    timer.SetResolution(5);
    EXPECT_EQ(timer.Resolution(), 5);
    EXPECT_EQ(platform::CurrentTimerResolution(), 5);
    timer.SetResolution(0);
    EXPECT_EQ(timer.Resolution(), platform::MinimumTimerResolution()) << "clamped";
    // -1 withdraws the request, after which the platform reports 0, meaning that no resolution is
    // in force.
    timer.SetResolution(-1);
    EXPECT_EQ(platform::CurrentTimerResolution(), 0);
}

TEST(QuickTimer, VideoTicksLandJustAfterARefresh) {
    headless::SetCompositorRate(60, 1);
    Ticks ticks;
    TQuickTimer timer;
    timer.SetNoOverflow(true);
    timer.SetMode(TQuickTimerMode::QT_Video);
    timer.SetInterval(16);
    timer.SetOnTimer(ticks.Event());
    timer.SetEnabled(true);
    Step(400);
    timer.SetEnabled(false);
    headless::SetCompositorRate(0, 1);
    ASSERT_GE(ticks.Count(), 20);
    // One refresh in whole microseconds, 16666. The remainder of a tick's time by this period is
    // its distance from the last refresh, taking refreshes to lie at multiples of it.
    const std::int64_t periodUs = 1000000 / 60;
    for (std::size_t i = 1; i < ticks.at.size(); ++i) {
        const std::int64_t sinceBlank = (ticks.at[i] * 1000) % periodUs;
        EXPECT_LT(sinceBlank, 3000) << "tick " << i << " at " << ticks.at[i] << " ms";
        // The first gap is left out, as the first tick may still be finding its place. Later gaps
        // stay near 16.7 ms although the clock counts whole milliseconds.
        if (i >= 2) {
            EXPECT_NEAR(ticks.at[i] - ticks.at[i - 1], 16.7, 1.5) << "tick " << i;
        }
    }
}

TEST(RepeatTimer, OneAtATimeAndStoppedByEventOrObject) {
    Ticks first, second;
    // There is one repeat timer for the whole module, and starting it again takes it from its
    // previous owner. Stopping it works only for the current owner, by event or by object, and
    // returns false for others.
    StartRepeatTimer(50, first.Event());
    ASSERT_NE(RepeatTimer(), nullptr);
    EXPECT_TRUE(RepeatTimer()->NoOverflow());
    Step(100);
    EXPECT_EQ(first.Count(), 2);
    StartRepeatTimer(30, second.Event()); // replaces the first
    Step(90);
    EXPECT_EQ(first.Count(), 2);
    EXPECT_EQ(second.Count(), 3);
    EXPECT_FALSE(StopRepeatTimer(first.Event()));
    EXPECT_FALSE(StopRepeatTimer({second.Event().code, &first})) << "both parts must match";
    EXPECT_FALSE(StopRepeatTimerOf(&first));
    EXPECT_TRUE(StopRepeatTimerOf(&second));
    Step(300);
    EXPECT_EQ(second.Count(), 3);
    StartRepeatTimer(30, first.Event());
    EXPECT_TRUE(StopRepeatTimer(first.Event()));
    Step(300);
    EXPECT_EQ(first.Count(), 2);
    // Shutting down removes both the repeat timer and the window that the timers share.
    TQuickTimer::ShutdownModule();
    EXPECT_EQ(RepeatTimer(), nullptr);
    EXPECT_EQ(TQuickTimer::TimerWindow(), 0u);
}

} // namespace
} // namespace varnel::support
