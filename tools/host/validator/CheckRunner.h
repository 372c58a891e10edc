#pragma once

#include "Check.h"

#include <string>
#include <vector>

namespace varnel::validate {

// How to start a check's child: this program again, with the interposer preloaded when there
// is one, killed when it runs past the timeout.
struct ChildLaunch {
    std::vector<std::string> arguments; // after the program name
    std::string preload;                // empty: nothing preloaded
    int timeoutSeconds = 60;
};

struct ChildReport {
    CheckResult result;
    double seconds = 0.0;
};

ChildReport RunChild(const ChildLaunch& launch);

// How the children count the render thread's calls: what to preload into them (empty: nothing),
// and why there is no counting (empty when there is).
struct CallCounting {
    std::string preload;
    std::string unavailable;
};
CallCounting RenderThreadCounting();

// In the child: runs the check and writes its result in the form RunChild reads.
int RunCheckInChild(const CheckInfo& check, const CheckContext& context);

} // namespace varnel::validate
