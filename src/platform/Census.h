#pragma once

// What the runtime holds right now, for hosts and validators that look for windows, timers
// and callbacks a module leaves behind.

#include "platform/Export.h"
#include "platform/Types.h"

#include <vector>

namespace varnel::platform {

struct Census {
    int windows = 0;      // live windows of the process, stand-ins for foreign ones excluded
    int threadTimers = 0; // UI-thread timers of the calling thread
    int queueTimers = 0;  // timer-queue timers
    int frameCallbacks = 0;
    friend bool operator==(const Census&, const Census&) = default;
};

VARNEL_PLATFORM_API Census TakeCensus();
// Our windows without a parent, bottom-most first.
VARNEL_PLATFORM_API std::vector<WindowHandle> GetTopLevelWindows();

} // namespace varnel::platform
