#include "platform/TimerQueue.h"

#include "platform/Backend.h"
#include "platform/Headless.h"
#include "platform/HeadlessBackend.h"
#include "platform/Lifetime.h"
#include "platform/RuntimeState.h"
#include "platform/ThreadEnd.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <vector>

namespace varnel::platform {

TimerQueueHandle TimerQueue::Create(TimerQueueCallback callback, void* context, int dueMs,
                                    int periodMs) {
    // Handles count up from 1, so 0 can mean failure here and "no callback running" in running_.
    if (callback == nullptr || dueMs < 0 || periodMs < 0)
        return 0;
    std::lock_guard lock(mutex_);
    EnsureThread();
    const TimerQueueHandle handle = next_++;
    timers_[handle] = {callback, context, backend_.NowMs() + dueMs, periodMs, false};
    wake_.notify_all();
    return handle;
}

bool TimerQueue::Change(TimerQueueHandle timer, int dueMs, int periodMs) {
    if (dueMs < 0 || periodMs < 0)
        return false;
    std::lock_guard lock(mutex_);
    auto it = timers_.find(timer);
    if (it == timers_.end())
        return false;
    it->second.dueMs = backend_.NowMs() + dueMs;
    it->second.periodMs = periodMs;
    // Tells RunDue to keep the due time set here; otherwise it would add a period to it, or erase
    // a one-shot timer once its callback returns.
    if (running_ == timer)
        it->second.changedWhileRunning = true;
    wake_.notify_all();
    return true;
}

bool TimerQueue::Delete(TimerQueueHandle timer) {
    std::unique_lock lock(mutex_);
    if (timers_.erase(timer) == 0)
        return false;
    // The worker would wait for itself if a callback deleted its own timer. Other threads wait, so
    // they can free the context afterwards.
    if (std::this_thread::get_id() != workerId_)
        done_.wait(lock, [&] { return running_ != timer; });
    return true;
}

int TimerQueue::Count() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(timers_.size());
}

// Lock held. Scans the whole map, which is ordered by handle and not by time; `due` is left
// untouched when there are no timers.
bool TimerQueue::EarliestDue(std::int64_t& due) const {
    bool any = false;
    for (const auto& [handle, t] : timers_) {
        if (!any || t.dueMs < due)
            due = t.dueMs;
        any = true;
    }
    return any;
}

void TimerQueue::AdvanceTo(std::int64_t target) {
    auto* headless = dynamic_cast<HeadlessBackend*>(&backend_);
    if (headless == nullptr)
        return;
    std::unique_lock lock(mutex_);
    std::int64_t due = 0;
    while (EarliestDue(due) && due <= target) {
        // Stops at each due time, so callbacks see the clock at their own moment: a 10 ms periodic
        // timer advanced by 35 runs at 10, 20 and 30, then the clock goes to 35. The max keeps an
        // overdue timer from turning the clock back.
        headless->SetNow(std::max(due, headless->NowMs()));
        if (worker_.joinable()) {
            runRequested_ = true;
            runAt_ = headless->NowMs();
            wake_.notify_all();
            done_.wait(lock, [&] { return !runRequested_; });
        }
    }
    headless->SetNow(std::max(target, headless->NowMs()));
}

void TimerQueue::EnsureThread() {
    if (worker_.joinable())
        return;
    // Run takes mutex_ first, so no callback can start before workerId_ is set below.
    const std::uint64_t generation = ++generation_;
    worker_ = std::thread([this, generation] { Run(generation); });
    workerId_ = worker_.get_id();
}

void TimerQueue::EndWorkerIfIdle() {
    std::thread ending;
    {
        std::lock_guard lock(mutex_);
        if (!worker_.joinable() || !timers_.empty() || std::this_thread::get_id() == workerId_)
            return;
        // Only workers up to this generation end: with ended_ at 1, a worker that Create starts
        // during the join has generation 2 and stays.
        ended_ = generation_;
        wake_.notify_all();
        ending = std::move(worker_);
    }
    // Joined without the lock, which the worker needs to wake up and return.
    ending.join();
}

bool TimerQueue::StopWorkerForUnload() {
    std::unique_lock lock(mutex_);
    if (!worker_.joinable() || std::this_thread::get_id() == workerId_)
        return false;
    timers_.clear();
    ended_ = generation_;
    parkAtEnd_ = true;
    wake_.notify_all();
    // A callback that runs comes back first; one that waits for the unloading thread (or the
    // loader) would never, and is stopped where it is.
    done_.wait_for(lock, std::chrono::seconds(2), [&] { return parked_; });
    lock.unlock();
    EndParkedThread(worker_);
    return true;
}

void TimerQueue::RunDue(std::unique_lock<std::mutex>& lock, std::int64_t now) {
    std::vector<std::pair<std::int64_t, TimerQueueHandle>> due;
    for (const auto& [handle, t] : timers_) {
        if (t.dueMs <= now)
            due.emplace_back(t.dueMs, handle);
    }
    // Equal due times run in handle order, that is, in order of creation.
    std::sort(due.begin(), due.end());
    for (const auto& [when, handle] : due) {
        auto it = timers_.find(handle);
        if (it == timers_.end())
            continue; // deleted by an earlier callback
        // A copy, because the callback may delete its own timer while the lock is released.
        Timer timer = it->second;
        it->second.changedWhileRunning = false;
        running_ = handle;
        lock.unlock();
        timer.callback(timer.context);
        lock.lock();
        running_ = 0;
        done_.notify_all();
        // Looked up again, since the entry may have been erased during the callback.
        it = timers_.find(handle);
        if (it == timers_.end())
            continue;
        if (it->second.changedWhileRunning) {
            it->second.changedWhileRunning = false;
        } else if (it->second.periodMs == 0) {
            timers_.erase(it);
        } else {
            // A late worker skips the periods it missed rather than running them in a burst.
            std::int64_t next = it->second.dueMs + it->second.periodMs;
            // With a due time of 100, a period of 10 and now at 135, next is 110 and moves by (25
            // / 10 + 1) * 10 = 30 to 140, always past now.
            if (next <= now)
                next += ((now - next) / it->second.periodMs + 1) * it->second.periodMs;
            it->second.dueMs = next;
        }
    }
}

void TimerQueue::Run(std::uint64_t generation) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (generation <= ended_ && parkAtEnd_) {
            parked_ = true;
            done_.notify_all();
            lock.unlock();
            ParkThreadForUnload();
        }
        if (generation <= ended_)
            return;
        if (backend_.HasVirtualClock()) {
            wake_.wait(lock, [&] { return runRequested_ || generation <= ended_; });
            if (!runRequested_)
                continue;
            RunDue(lock, runAt_);
            runRequested_ = false;
            done_.notify_all();
            continue;
        }
        std::int64_t due = 0;
        if (!EarliestDue(due)) {
            wake_.wait(lock);
            continue;
        }
        const std::int64_t now = backend_.NowMs();
        if (due > now) {
            wake_.wait_for(lock, std::chrono::milliseconds(due - now));
            continue;
        }
        RunDue(lock, now);
    }
}

namespace {

// Never destroyed, like the runtime, unless it ends with its module: the worker may be
// mid-callback at process exit.
alignas(TimerQueue) unsigned char queueStorage[sizeof(TimerQueue)];
TimerQueue* liveQueue = nullptr;

} // namespace

TimerQueue& TheTimerQueue() {
    // The static pointer is set once and not reset, so nothing may call this after
    // DestroyTimerQueue.
    static TimerQueue* const queue = liveQueue = new (queueStorage) TimerQueue(TheBackend());
    return *queue;
}

void DestroyTimerQueue() {
    if (liveQueue == nullptr)
        return;
    // Leaves the worker running while a timer remains, and destroying a joinable std::thread
    // terminates the program, so every timer must be deleted first.
    liveQueue->EndWorkerIfIdle();
    liveQueue->~TimerQueue();
    liveQueue = nullptr;
}

bool StopTimerWorkerForUnload() {
    return liveQueue != nullptr && liveQueue->StopWorkerForUnload();
}

void EndIdleWorkers() {
    // Asks liveQueue rather than TheTimerQueue, which would create a queue just to find it idle.
    if (liveQueue != nullptr)
        liveQueue->EndWorkerIfIdle();
}

TimerQueueHandle CreateTimerQueueTimer(TimerQueueCallback callback, void* context, int dueMs,
                                       int periodMs) {
    return TheTimerQueue().Create(callback, context, dueMs, periodMs);
}

bool ChangeTimerQueueTimer(TimerQueueHandle timer, int dueMs, int periodMs) {
    return TheTimerQueue().Change(timer, dueMs, periodMs);
}

bool DeleteTimerQueueTimer(TimerQueueHandle timer) {
    return TheTimerQueue().Delete(timer);
}

namespace {
std::atomic<int> requestedResolution{0};
}

int MinimumTimerResolution() {
    return 1;
}

int RequestTimerResolution(int ms) {
    // Negative gives 0 (released), 0 is raised to 1, and 5 stays 5. The latest request replaces
    // the one before, whoever made it.
    const int value = ms < 0 ? 0 : std::max(ms, MinimumTimerResolution());
    requestedResolution.store(value);
    return value;
}

int CurrentTimerResolution() {
    return requestedResolution.load();
}

bool SetTimer(WindowHandle window, std::uintptr_t id, int intervalMs) {
    ThreadQueue& q = CurrentQueue();
    {
        std::lock_guard lock(TheRuntime().mutex);
        const WindowData* w = FindWindow(window);
        // Only the owner may set a timer, because q.timers is used without a lock below.
        if (w == nullptr || w->owner != &q)
            return false;
    }
    // A zero interval would make a loop that never gets idle.
    const int interval = std::max(intervalMs, 1);
    const std::int64_t due = TheBackend().NowMs() + interval;
    for (UiTimer& t : q.timers) {
        if (t.window == window && t.id == id) {
            t.intervalMs = interval;
            t.dueMs = due;
            return true;
        }
    }
    q.timers.push_back({window, id, interval, due});
    return true;
}

bool KillTimer(WindowHandle window, std::uintptr_t id) {
    ThreadQueue& q = CurrentQueue();
    return std::erase_if(q.timers,
                         [&](const UiTimer& t) { return t.window == window && t.id == id; }) > 0;
}

void headless::AdvanceClock(std::int64_t ms) {
    if (ms < 0 || TheHeadless() == nullptr)
        return;
    TheTimerQueue().AdvanceTo(TheBackend().NowMs() + ms);
    // Loops asleep until a UI timer's due time must look at the moved clock again.
    WakeAllQueues();
}

} // namespace varnel::platform
