#include "platform/Clock.h"

#include "platform/RuntimeState.h"

namespace varnel::platform {

// The counter runs in microseconds of the runtime's clock, so that it is virtual too under
// headless and every timer sees one time.
std::int64_t QueryCounter() {
    return TheBackend().NowUs();
}
std::int64_t CounterFrequency() {
    return 1000000;
}

} // namespace varnel::platform
