#pragma once

// An X server of a test program's own, for the tests that need real windows.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace varnel::test {

inline bool OnPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Starts Xvfb on a display it picks itself and reports once it accepts clients, so parallel test
// programs never share or race for one; points DISPLAY and the runtime's backend at it (before
// the runtime's first use, which picks the backend); stops it, by its process id, when destroyed.
class XvfbServer {
public:
    explicit XvfbServer(const char* screen) {
        if (!OnPath("Xvfb"))
            return;
        int ready[2];
        if (pipe(ready) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        std::string number;
        char c = 0;
        while (read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ready[0]);
        if (number.empty())
            return;
        display_ = ":" + number;
        setenv("DISPLAY", display_.c_str(), 1);
        setenv("VARNEL_PLATFORM", "x11", 1);
    }
    ~XvfbServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Started() const { return !display_.empty(); }
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace varnel::test
