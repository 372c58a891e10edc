#pragma once

// What running a check's child needs of the system, one implementation per system:
// CheckRunnerPosix.cpp (fork, exec, a pipe and poll) and CheckRunnerWin32.cpp (CreateProcessW and
// a polled pipe). What the child's output and its end mean is CheckRunner.cpp's.
#include "CheckRunner.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace varnel::validate {

// How a child process ended.
struct ChildEnd {
    std::string crash;        // the signal or exception that ended it; empty when it exited
    unsigned long status = 0; // its exit status otherwise
};

class ChildProcess {
public:
    using Clock = std::chrono::steady_clock;
    using Consume = std::function<void(const char* data, std::size_t size)>;

    ChildProcess();
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts this program again with the launch's arguments and preload, its output and errors
    // into one pipe. Returns why it could not, or empty.
    std::string Start(const ChildLaunch& launch);
    // Hands over what the child writes until it has ended and all it wrote is read (true), or
    // until the deadline (false).
    bool Read(Clock::time_point deadline, const Consume& consume);
    void Kill();
    ChildEnd Wait();

private:
    struct System;
    std::unique_ptr<System> system_;
};

} // namespace varnel::validate
