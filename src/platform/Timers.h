#pragma once

#include "platform/Export.h"
#include "platform/Types.h"

#include <cstdint>

namespace varnel::platform {

// UI-thread timers: WM_TIMER (wParam = id) to the window on its owner thread, when its queue
// has nothing else. Ticks missed while the thread was busy merge into one. Call on the thread
// that owns the window. Setting an existing id restarts it with the new interval.
VARNEL_PLATFORM_API bool SetTimer(WindowHandle window, std::uintptr_t id, int intervalMs);
VARNEL_PLATFORM_API bool KillTimer(WindowHandle window, std::uintptr_t id);

// Timer-queue timers: the callback runs on the runtime's timer thread, so it may only do
// thread-safe things (PostMessage). periodMs 0 makes a one-shot timer.
using TimerQueueCallback = void (*)(void* context);
using TimerQueueHandle = std::uintptr_t;
VARNEL_PLATFORM_API TimerQueueHandle CreateTimerQueueTimer(TimerQueueCallback callback,
                                                           void* context, int dueMs, int periodMs);
// Called from the callback itself, this sets when it runs next.
VARNEL_PLATFORM_API bool ChangeTimerQueueTimer(TimerQueueHandle timer, int dueMs, int periodMs);
// After this returns the callback is not running and will not run again; from the callback
// itself it does not wait.
VARNEL_PLATFORM_API bool DeleteTimerQueueTimer(TimerQueueHandle timer);

// The finest timer resolution the system offers, in ms, and a request for it; -1 releases.
// The runtime's timers are exact on the headless clock and as exact as the kernel under x11,
// so requests are recorded and reported only.
VARNEL_PLATFORM_API int MinimumTimerResolution();
VARNEL_PLATFORM_API int RequestTimerResolution(int ms);
VARNEL_PLATFORM_API int CurrentTimerResolution(); // 0 when nothing is requested

} // namespace varnel::platform
