#pragma once

#include "platform/Headless.h"

#include <thread>
#include <utility>

namespace varnel::test {

// Runs action on a thread of its own once a message loop has blocked for want of messages, so
// that what the action posts is seen to wake a sleeping loop rather than one still running.
template <typename Action> std::thread OnceTheLoopBlocks(Action action) {
    return std::thread([action = std::move(action)]() mutable {
        while (platform::headless::BlockedLoops() == 0)
            std::this_thread::yield();
        action();
    });
}

} // namespace varnel::test
