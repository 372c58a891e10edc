// The POSIX side of running a check's child.
#include "ChildProcess.h"
#include "ChildProtocol.h"
#include "Workbench.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace varnel::validate {

namespace {

// The abbreviation comes without its prefix, "SEGV" for SIGSEGV; an unknown signal gives null and
// is shown by number.
std::string SignalName(int signal) {
    const char* name = sigabbrev_np(signal);
    return name ? std::string("SIG") + name : std::to_string(signal);
}

} // namespace

struct ChildProcess::System {
    int output = -1; // the reading end of the child's pipe
    pid_t pid = -1;
};

ChildProcess::ChildProcess() : system_(std::make_unique<System>()) {}

// Kills and reaps a child that was not waited for, so none outlives this object. Wait resets pid
// to -1, which keeps a reaped pid, possibly reused by then, from being signalled.
ChildProcess::~ChildProcess() {
    if (system_->pid > 0) {
        kill(system_->pid, SIGKILL);
        Wait();
    }
    if (system_->output >= 0)
        close(system_->output);
}

std::string ChildProcess::Start(const ChildLaunch& launch) {
    int fds[2];
    // Close-on-exec drops both pipe ends in the new program; the copies dup2 makes lack the flag
    // and stay open.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return std::string("cannot create a pipe: ") + std::strerror(errno);
    std::vector<char*> argv;
    std::string self = "/proc/self/exe";
    argv.push_back(self.data());
    // execv takes mutable strings, so argv points into this copy, which must stay unchanged until
    // then.
    std::vector<std::string> arguments = launch.arguments;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) {
        // Saved first, because close may overwrite errno.
        const int error = errno;
        close(fds[0]);
        close(fds[1]);
        return std::string("cannot fork: ") + std::strerror(error);
    }
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        if (!launch.preload.empty())
            setenv("LD_PRELOAD", launch.preload.c_str(), 1);
        execv("/proc/self/exe", argv.data());
        // Unlike exit, this neither runs the parent's exit handlers nor flushes its copied stdio
        // buffers in the child.
        _exit(127);
    }
    // While the parent held a writing end, Read would never see the end of the output.
    close(fds[1]);
    system_->output = fds[0];
    system_->pid = pid;
    return {};
}

bool ChildProcess::Read(Clock::time_point deadline, const Consume& consume) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{system_->output, POLLIN, 0};
        // Waits a second at most, then checks the deadline again; the cap also keeps the value
        // within int.
        const int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready <= 0)
            continue; // interrupted, or nothing yet
        char chunk[4096];
        const ssize_t n = read(system_->output, chunk, sizeof chunk);
        // Zero means that every writing end is closed.
        if (n <= 0)
            return true;
        consume(chunk, static_cast<std::size_t>(n));
    }
}

void ChildProcess::Kill() {
    kill(system_->pid, SIGKILL);
}

ChildEnd ChildProcess::Wait() {
    int status = 0;
    // A signal can interrupt the wait before the child ends, so it is repeated.
    while (waitpid(system_->pid, &status, 0) < 0 && errno == EINTR) {
    }
    system_->pid = -1;
    if (WIFSIGNALED(status))
        return {SignalName(WTERMSIG(status)), 0};
    return {"", static_cast<unsigned long>(WEXITSTATUS(status))};
}

// The interposer is built next to the module; sanitizer runtimes must come first in a process,
// so there is nothing to preload under them.
CallCounting RenderThreadCounting() {
    if (kSanitizerBuild)
        return {"", "skipped under sanitizer"};
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // A program at /a/bin/tool looks for /a/lib/libvarnel_rtprobe.so.
    const auto path = exe.parent_path().parent_path() / "lib" / "libvarnel_rtprobe.so";
    // The symlink's error is tested first, since exists overwrites it.
    if (error || !std::filesystem::exists(path, error))
        return {"", "interposer not found"};
    return {path.string(), ""};
}

int RunCheckInChild(const CheckInfo& check, const CheckContext& context) {
    return RunAndReport(check, context);
}

} // namespace varnel::validate
