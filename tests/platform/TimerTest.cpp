/*
 * Exercises window timers, timer-queue timers and the frame clock, and the census that counts
 * them. Due times are reached by moving the virtual clock with headless::AdvanceClock, so expected
 * times and tick counts are exact. Ticks of window timers and frame callbacks arrive through the
 * message queue, so an advance is followed by pumping on the owner thread. Queue timers instead
 * call back on a worker thread, and the tests expect those calls to be done when AdvanceClock
 * returns.
 */
#include "BlockedLoop.h"
#include "TestWindow.h"

#include "platform/Census.h"
#include "platform/FrameClock.h"
#include "platform/Headless.h"
#include "platform/Lifetime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <thread>

namespace varnel::platform {
namespace {

using test::TestWindow;

TEST(UiTimers, TicksOnTheVirtualClockAndMergeWhenLate) {
    TestWindow w;
    ASSERT_TRUE(SetTimer(w.handle, 3, 10));
    PumpMessages();
    EXPECT_TRUE(w.Only(WM_TIMER).empty());
    headless::AdvanceClock(10);
    PumpMessages();
    ASSERT_EQ(w.Only(WM_TIMER).size(), 1u);
    EXPECT_EQ(w.Only(WM_TIMER)[0].wParam, 3u);
    headless::AdvanceClock(35); // three periods late: one tick, not three
    PumpMessages();
    EXPECT_EQ(w.Only(WM_TIMER).size(), 2u);
    // The late tick came at 45 ms after the timer was set, so the next is due at 55, not at 50: 9
    // ms more gives nothing, and the 1 ms after that gives the tick.
    headless::AdvanceClock(9);
    PumpMessages();
    EXPECT_EQ(w.Only(WM_TIMER).size(), 2u) << "the next tick is due a full period after the last";
    headless::AdvanceClock(1);
    PumpMessages();
    EXPECT_EQ(w.Only(WM_TIMER).size(), 3u);

    // Setting the same id again restarts it with the new interval.
    ASSERT_TRUE(SetTimer(w.handle, 3, 50));
    // The old 10 ms interval would have ticked by now, so an unchanged count shows that it was
    // replaced.
    headless::AdvanceClock(49);
    PumpMessages();
    EXPECT_EQ(w.Only(WM_TIMER).size(), 3u);
    EXPECT_TRUE(KillTimer(w.handle, 3));
    EXPECT_FALSE(KillTimer(w.handle, 3));
    headless::AdvanceClock(100);
    PumpMessages();
    EXPECT_EQ(w.Only(WM_TIMER).size(), 3u);

    // Only the owner thread can set a timer on its window.
    bool fromOther = true;
    // The flag starts as true, so a false can come only from SetTimer; the immediate join makes it
    // readable here.
    std::thread([&] { fromOther = SetTimer(w.handle, 4, 10); }).join();
    EXPECT_FALSE(fromOther);
}

TEST(UiTimers, AGetMessageWaitingForATimerWakesWhenTheClockMoves) {
    TestWindow w;
    SetTimer(w.handle, 1, 20);
    // The advance equals the timer's interval, so this one step makes the tick due while the owner
    // waits in GetMessage.
    std::thread clock = varnel::test::OnceTheLoopBlocks([] { headless::AdvanceClock(20); });
    Message msg;
    ASSERT_TRUE(GetMessage(msg));
    EXPECT_EQ(msg.message, WM_TIMER);
    clock.join();
}

// Collects the virtual time and the thread of each callback. Record takes the object as its
// context pointer, so a Calls must outlive the timer that uses it. The mutex is there because the
// worker appends while the test thread may read.
struct Calls {
    std::mutex mutex;
    std::vector<std::int64_t> at;
    std::thread::id thread;
    static void Record(void* c) {
        auto* self = static_cast<Calls*>(c);
        std::lock_guard lock(self->mutex);
        self->at.push_back(NowMs());
        self->thread = std::this_thread::get_id();
    }
    // Returns a copy made under the lock, so the caller holds no reference into a vector that the
    // worker may still grow.
    std::vector<std::int64_t> Times() {
        std::lock_guard lock(mutex);
        return at;
    }
};

TEST(TimerQueueTimers, RunOnTheWorkerAtEachDueTime) {
    const std::int64_t start = NowMs();
    Calls periodic;
    Calls once;
    // The last two arguments are the first delay and the period; a period of 0 makes the timer
    // one-shot.
    const TimerQueueHandle p = CreateTimerQueueTimer(&Calls::Record, &periodic, 10, 10);
    const TimerQueueHandle o = CreateTimerQueueTimer(&Calls::Record, &once, 25, 0);
    ASSERT_NE(p, 0u);
    ASSERT_NE(o, 0u);
    headless::AdvanceClock(35);
    // One advance of 35 ms still gives three calls, each seeing its own due time. Unlike window
    // timers, late periods are not merged.
    EXPECT_EQ(periodic.Times(), (std::vector<std::int64_t>{start + 10, start + 20, start + 30}));
    EXPECT_EQ(once.Times(), (std::vector<std::int64_t>{start + 25}));
    EXPECT_NE(periodic.thread, std::this_thread::get_id());
    EXPECT_FALSE(DeleteTimerQueueTimer(o)) << "a one-shot timer is gone after it ran";

    // The change counts from the current time, start + 35: the first call is due 2 ms later at 37,
    // the next 100 ms after that at 137. The advance ends at 145, short of the call at 237.
    EXPECT_TRUE(ChangeTimerQueueTimer(p, 2, 100));
    headless::AdvanceClock(110);
    EXPECT_EQ(periodic.Times().size(), 5u);
    EXPECT_EQ(periodic.Times()[3], start + 37);
    EXPECT_EQ(periodic.Times()[4], start + 137);
    EXPECT_TRUE(DeleteTimerQueueTimer(p));
    headless::AdvanceClock(500);
    EXPECT_EQ(periodic.Times().size(), 5u);
    EXPECT_EQ(CreateTimerQueueTimer(nullptr, nullptr, 1, 1), 0u);
}

TEST(TimerQueueTimers, DeleteWaitsForARunningCallback) {
    struct Slow {
        std::atomic<bool> started{false};
        std::atomic<bool> finished{false};
    } slow;
    const TimerQueueHandle t = CreateTimerQueueTimer(
        [](void* c) {
            auto* s = static_cast<Slow*>(c);
            s->started = true;
            // Holds the callback open in real time, so that the delete below arrives while it
            // runs. A delete that did not wait would return with finished still false.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            s->finished = true;
        },
        &slow, 5, 5);
    // The clock moves on a thread of its own, which leaves this one free to delete the timer in
    // the middle of the callback.
    std::thread clock([] { headless::AdvanceClock(5); });
    while (!slow.started)
        std::this_thread::yield();
    EXPECT_TRUE(DeleteTimerQueueTimer(t));
    EXPECT_TRUE(slow.finished) << "Delete returned while the callback still ran";
    clock.join();
}

// A delete waits for a running callback, but here the caller is that callback, so waiting would
// never end. With a period of 1 ms, the advance of 10 would give more calls if the delete had no
// effect.
TEST(TimerQueueTimers, ACallbackCanDeleteItself) {
    struct Self {
        TimerQueueHandle handle = 0;
        std::atomic<int> calls{0};
    } self;
    self.handle = CreateTimerQueueTimer(
        [](void* c) {
            auto* s = static_cast<Self*>(c);
            ++s->calls;
            DeleteTimerQueueTimer(s->handle);
        },
        &self, 1, 1);
    // The handle is stored before the clock moves, so the callback finds it set.
    headless::AdvanceClock(10);
    EXPECT_EQ(self.calls, 1);
}

// A module's last instance ends the worker, which must be gone before the module can unload;
// a timer made afterwards gets a worker again, and a live timer keeps its worker.
TEST(TimerQueueTimers, EndIdleWorkersEndsAnIdleWorkerOnly) {
    // Counts this process's threads, which Linux lists as one directory entry each. Elsewhere the
    // result is a constant -1, so the equality checks on it hold trivially and the block guarded
    // by withWorker is skipped.
    const auto threads = [] {
#ifdef __linux__
        return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                             std::filesystem::directory_iterator{});
#else
        return std::ptrdiff_t{-1}; // not counted here; the ticks are still checked
#endif
    };
    Calls calls;
    TimerQueueHandle t = CreateTimerQueueTimer(&Calls::Record, &calls, 10, 10);
    // Taken while the timer is live, so the count includes the worker.
    const auto withWorker = threads();
    EndIdleWorkers();
    EXPECT_EQ(threads(), withWorker) << "a worker with a timer was ended";
    headless::AdvanceClock(10);
    EXPECT_EQ(calls.Times().size(), 1u);

    EXPECT_TRUE(DeleteTimerQueueTimer(t));
    EndIdleWorkers();
    if (withWorker >= 0) {
        // The kernel may list a joined thread for a moment after the join has returned.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (threads() != withWorker - 1 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(threads(), withWorker - 1) << "the idle worker still runs";
    }
    EndIdleWorkers(); // nothing left to end

    t = CreateTimerQueueTimer(&Calls::Record, &calls, 10, 10);
    EXPECT_EQ(threads(), withWorker);
    headless::AdvanceClock(20);
    // One call came from the first timer, and 20 ms at a period of 10 adds two.
    EXPECT_EQ(calls.Times().size(), 3u) << "no worker ran the timer made after the end";
    EXPECT_TRUE(DeleteTimerQueueTimer(t));
}

// Followers run on the frames that a plain callback asks for and never start the clock alone:
// an editor with nothing moving keeps the process asleep.
TEST(FrameClockFollowers, RunOnlyWhileAPlainCallbackDrivesTheClock) {
    FrameClock* clock = AcquireFrameClock();
    ASSERT_NE(clock, nullptr);
    // Timer counts are compared with this starting value, so timers that already exist do not
    // matter.
    const int timers = TakeCensus().threadTimers;
    int followed = 0;
    int driven = 0;
    const FrameCallback follower{[](void* counter, std::uintptr_t, std::uintptr_t, std::uintptr_t) {
                                     ++*static_cast<int*>(counter);
                                 },
                                 &followed};
    const FrameCallback driver{[](void* counter, std::uintptr_t, std::uintptr_t, std::uintptr_t) {
                                   ++*static_cast<int*>(counter);
                               },
                               &driven};

    ASSERT_EQ(clock->RegisterFollower(follower), 1);
    EXPECT_EQ(TakeCensus().threadTimers, timers) << "a follower alone starts nothing";
    ASSERT_EQ(clock->RegisterCallback(driver), 1);
    EXPECT_EQ(TakeCensus().threadTimers, timers + 1);
    for (int i = 0; i < 3; ++i) {
        // Each pass advances one interval and pumps it, giving one frame; a single advance of
        // three intervals could merge into fewer ticks.
        headless::AdvanceClock(clock->TickInterval());
        PumpMessages();
    }
    EXPECT_EQ(driven, 3);
    EXPECT_EQ(followed, 3) << "every frame that runs";

    EXPECT_TRUE(clock->UnregisterCallback(driver));
    EXPECT_EQ(TakeCensus().threadTimers, timers) << "followers alone let the clock stop";
    // Ten intervals pass with just the follower registered, and its count stays at 3.
    headless::AdvanceClock(10 * clock->TickInterval());
    PumpMessages();
    EXPECT_EQ(followed, 3);

    // Registered again as a plain callback, a follower drives the clock itself.
    EXPECT_EQ(clock->RegisterCallback(follower), 2);
    EXPECT_EQ(TakeCensus().threadTimers, timers + 1);
    // The follower is now registered in both ways, yet one unregister removes it entirely: the
    // clock stops and the callback count falls to 0.
    EXPECT_TRUE(clock->UnregisterCallback(follower));
    EXPECT_EQ(TakeCensus().threadTimers, timers);
    EXPECT_EQ(clock->CallbackCount(), 0);
    clock->ReleaseService();
}

// The census counts what a module may leave behind: windows, both kinds of timers, frame
// callbacks; each goes back when it is given back.
TEST(Census, CountsWindowsTimersAndFrameCallbacks) {
    // Counts are checked as differences from this snapshot, since earlier tests in the same
    // process may have left something, such as the frame clock's window.
    const Census before = TakeCensus();
    {
        TestWindow w;
        EXPECT_EQ(TakeCensus().windows, before.windows + 1);
        ASSERT_TRUE(SetTimer(w.handle, 1, 10));
        EXPECT_EQ(TakeCensus().threadTimers, before.threadTimers + 1);
        // The clock is not moved in this test, so the timer stays pending and is still counted
        // below.
        const TimerQueueHandle queued = CreateTimerQueueTimer([](void*) {}, nullptr, 1000, 1000);
        FrameClock* clock = AcquireFrameClock();
        // A second snapshot, so that whatever acquiring the clock adds by itself is not taken for
        // the callback registered next.
        const Census acquired = TakeCensus();
        const FrameCallback callback{[](void*, std::uintptr_t, std::uintptr_t, std::uintptr_t) {},
                                     &w};
        ASSERT_EQ(clock->RegisterCallback(callback), 1);
        const Census during = TakeCensus();
        EXPECT_EQ(during.queueTimers, before.queueTimers + 1);
        EXPECT_EQ(during.frameCallbacks, acquired.frameCallbacks + 1);
        // Everything is given back by hand while w still exists; the window itself goes at the end
        // of the block.
        clock->UnregisterCallback(callback);
        clock->ReleaseService();
        DeleteTimerQueueTimer(queued);
        KillTimer(w.handle, 1);
    }
    const Census after = TakeCensus();
    EXPECT_EQ(after.threadTimers, before.threadTimers) << "the clock's timer stops with it";
    EXPECT_EQ(after.queueTimers, before.queueTimers);
    EXPECT_EQ(after.frameCallbacks, before.frameCallbacks);
    // The count is equal if the clock's window was already in the first snapshot, and one higher
    // if it was made here and stays.
    EXPECT_LE(after.windows, before.windows + 1) << "at most the frame clock's own window";
}

} // namespace
} // namespace varnel::platform
