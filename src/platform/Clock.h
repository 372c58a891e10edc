#pragma once

#include "platform/Export.h"

#include <cstdint>

namespace varnel::platform {

// The runtime's monotonic clock in milliseconds; every timer runs on it. Under the headless
// backend it is virtual and moves only through AdvanceClock.
VARNEL_PLATFORM_API std::int64_t NowMs();
// A high-resolution counter and its ticks per second.
VARNEL_PLATFORM_API std::int64_t QueryCounter();
VARNEL_PLATFORM_API std::int64_t CounterFrequency();

} // namespace varnel::platform
