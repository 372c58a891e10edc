#pragma once

#include "platform/Export.h"

namespace varnel::platform {

// "headless" or "x11": VARNEL_PLATFORM when set, else x11 when DISPLAY is set, else headless.
// An x11 choice whose display cannot be opened falls back to headless with a warning.
VARNEL_PLATFORM_API const char* BackendName();
VARNEL_PLATFORM_API bool IsHeadless();

} // namespace varnel::platform
