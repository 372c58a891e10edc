#pragma once

namespace varnel::platform {

// A wake-up signal that another thread can raise without blocking, and that the owner can wait
// on together with other file descriptors. Raised signals stick until the owner drains them.
class EventWaker {
public:
    EventWaker();
    ~EventWaker();
    EventWaker(const EventWaker&) = delete;
    EventWaker& operator=(const EventWaker&) = delete;

    void Raise();
    void Drain();
    int Descriptor() const { return fd_; }
    // Waits for a raise; timeoutMs < 0 waits forever. Drains before returning.
    void Wait(int timeoutMs);

private:
    int fd_ = -1;
};

} // namespace varnel::platform
