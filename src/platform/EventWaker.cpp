#include "platform/EventWaker.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace varnel::platform {

EventWaker::EventWaker() : native_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (native_ < 0) {
        std::perror("varnel: eventfd");
        std::abort(); // without it no thread could ever be woken
    }
}

EventWaker::~EventWaker() {
    close(static_cast<int>(native_));
}

void EventWaker::Raise() {
    const std::uint64_t one = 1;
    // Cannot block: the descriptor is non-blocking and the counter never gets near overflow.
    [[maybe_unused]] const auto n = write(static_cast<int>(native_), &one, sizeof one);
}

void EventWaker::Drain() {
    std::uint64_t value = 0;
    [[maybe_unused]] const auto n = read(static_cast<int>(native_), &value, sizeof value);
}

void EventWaker::Wait(int timeoutMs) {
    pollfd p{static_cast<int>(native_), POLLIN, 0};
    while (poll(&p, 1, timeoutMs) < 0 && errno == EINTR) {
    }
    Drain();
}

} // namespace varnel::platform
