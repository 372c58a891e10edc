#pragma once

#include "platform/Export.h"

namespace varnel::platform {

// "headless", or the window system: "x11" on Linux, "win32" on Windows. VARNEL_PLATFORM when
// set, else x11 when DISPLAY is set (win32 always), else headless. A window system that cannot
// be reached falls back to headless with a warning.
VARNEL_PLATFORM_API const char* BackendName();
VARNEL_PLATFORM_API bool IsHeadless();

} // namespace varnel::platform
