#include "TestEnvironment.h"

#include <cstdlib>

namespace {

// Runs before main, so before the runtime picks its backend on first use.
const bool headlessChosen = [] {
    varnel::test::SetEnv("VARNEL_PLATFORM", "headless");
    return true;
}();

} // namespace
