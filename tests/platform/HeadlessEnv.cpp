#include <cstdlib>

namespace {

// Runs before main, so before the runtime picks its backend on first use.
const bool headlessChosen = [] {
    setenv("VARNEL_PLATFORM", "headless", 1);
    return true;
}();

} // namespace
