/*
 * Counts the live objects of the runtime and copies its list of top-level windows.
 */
#include "platform/Census.h"

#include "platform/FrameClock.h"
#include "platform/RuntimeState.h"
#include "platform/TimerQueue.h"

namespace varnel::platform {

Census TakeCensus() {
    Census census;
    // These three counts are read before the lock is taken, so the census is not one atomic
    // snapshot if other threads are busy.
    census.threadTimers = static_cast<int>(CurrentQueue().timers.size());
    census.queueTimers = TheTimerQueue().Count();
    census.frameCallbacks = FrameCallbackCount();
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.mutex);
    for (std::size_t i = 1; i < Runtime::SlotCount; ++i) {
        const WindowData* w = rt.slots[i].data.get();
        if (w != nullptr && !w->foreign)
            ++census.windows;
    }
    return census;
}

std::vector<WindowHandle> GetTopLevelWindows() {
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.mutex);
    return rt.topLevels;
}

} // namespace varnel::platform
