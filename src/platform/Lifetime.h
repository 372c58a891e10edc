#pragma once

#include "platform/Export.h"

namespace varnel::platform {

// Ends the runtime's worker threads that have nothing to do (the timer queue's, when it holds no
// timers) and waits for them; they start again when next needed. A module that carries the
// runtime calls this when its last instance is gone: its threads must have ended before it is
// unloaded, and the system's loader, which runs the unload, would not let a thread end then.
VARNEL_PLATFORM_API void EndIdleWorkers();

// Called first at module load. Where the runtime is linked into the module (Windows), it ends
// when the module is unloaded, after the static objects made after this call, so that loading the
// module again starts afresh and leaves nothing behind; where the runtime is a library of its own
// that the process shares, it stays.
VARNEL_PLATFORM_API void EndRuntimeWithModule();

} // namespace varnel::platform
