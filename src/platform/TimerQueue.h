#pragma once

#include "platform/Timers.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

namespace varnel::platform {

class Backend;

// One worker thread that runs every timer-queue callback at its due time on the runtime's
// clock. On a virtual clock it runs only when AdvanceTo moves time.
class TimerQueue {
public:
    explicit TimerQueue(Backend& backend) : backend_(backend) {}
    TimerQueue(const TimerQueue&) = delete;
    TimerQueue& operator=(const TimerQueue&) = delete;

    TimerQueueHandle Create(TimerQueueCallback callback, void* context, int dueMs, int periodMs);
    bool Change(TimerQueueHandle timer, int dueMs, int periodMs);
    bool Delete(TimerQueueHandle timer);
    int Count();
    // Ends the worker thread and waits for it, when no timer is left; the next Create starts
    // another.
    void EndWorkerIfIdle();
    // The module that carries the runtime is being unloaded with timers left (an instance
    // alive): drops them and stops the worker where it holds nothing, without waiting for its
    // end, which the system's loader would not let come. Whether there was a worker to stop.
    bool StopWorkerForUnload();
    // Virtual clock: runs every callback due up to `target`, in due order, then leaves the
    // clock at `target`.
    void AdvanceTo(std::int64_t target);

private:
    struct Timer {
        TimerQueueCallback callback = nullptr;
        void* context = nullptr;
        std::int64_t dueMs = 0;
        int periodMs = 0;
        bool changedWhileRunning = false;
    };

    void Run(std::uint64_t generation);
    void EnsureThread(); // lock held
    // Runs the timers due at `now`; lock held on entry and exit.
    void RunDue(std::unique_lock<std::mutex>& lock, std::int64_t now);
    bool EarliestDue(std::int64_t& due) const;

    Backend& backend_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::map<TimerQueueHandle, Timer> timers_;
    TimerQueueHandle next_ = 1;
    TimerQueueHandle running_ = 0;
    std::thread::id workerId_;
    std::thread worker_;
    std::uint64_t generation_ = 0; // of the latest worker
    std::uint64_t ended_ = 0;      // workers of this generation and earlier are to end
    bool runRequested_ = false;    // virtual clock: AdvanceTo asks the worker for one pass
    bool parkAtEnd_ = false;       // the worker is to stop in place rather than return
    bool parked_ = false;
    std::int64_t runAt_ = 0;
};

TimerQueue& TheTimerQueue();
// Where the runtime ends with the module that carries it; the worker must have ended.
void DestroyTimerQueue();
// StopWorkerForUnload on the queue, if there is one.
bool StopTimerWorkerForUnload();

} // namespace varnel::platform
