#pragma once

#include <cstdint>

namespace varnel::platform {

// A wake-up signal that another thread can raise without blocking, and that the owner can wait
// on together with the window system's own events. Raised signals stick until the owner drains
// them.
class EventWaker {
public:
    EventWaker();
    ~EventWaker();
    EventWaker(const EventWaker&) = delete;
    EventWaker& operator=(const EventWaker&) = delete;

    void Raise();
    void Drain();
    // An eventfd descriptor on Linux, an event object's handle on Windows.
    std::intptr_t Native() const { return native_; }
    // Waits for a raise; timeoutMs < 0 waits forever. Drains before returning.
    void Wait(int timeoutMs);

private:
    std::intptr_t native_ = -1;
};

} // namespace varnel::platform
