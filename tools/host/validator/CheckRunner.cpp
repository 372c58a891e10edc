/*
 * Runs work in a child process, so that a crash or hang there becomes a failed result instead of
 * ending the validator. RunChild starts this same executable again with other arguments, feeds the
 * child's output line by line to ChildOutput until the pipe closes or time runs out, then weighs
 * the exit status against the result the child reported.
 */
#include "CheckRunner.h"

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

namespace varnel::validate {

namespace {

std::string SignalName(int signal) {
    // Gives "SEGV" for signal 11, hence the prefix, and null for a signal without an abbreviation,
    // which is then shown by number.
    const char* name = sigabbrev_np(signal);
    return name ? std::string("SIG") + name : std::to_string(signal);
}

} // namespace

ChildReport RunChild(const ChildLaunch& launch) {
    ChildReport report;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        report.result.Fail(std::string("cannot create a pipe: ") + std::strerror(errno));
        return report;
    }
    std::vector<char*> argv;
    std::string self = "/proc/self/exe";
    argv.push_back(self.data());
    // argv points into these copies, so they must stay unchanged until the child has called execv.
    std::vector<std::string> arguments = launch.arguments;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        report.result.Fail(std::string("cannot fork: ") + std::strerror(errno));
        close(fds[0]);
        close(fds[1]);
        return report;
    }
    if (pid == 0) {
        // The copies made by dup2 lack the close-on-exec flag, so they survive execv while both
        // original pipe ends close.
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        if (!launch.preload.empty())
            setenv("LD_PRELOAD", launch.preload.c_str(), 1);
        execv("/proc/self/exe", argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers inherited
        // from the parent, and the parent reports status 127.
        _exit(127);
    }
    // The parent's own write end has to go, or read would never see the end of the output.
    close(fds[1]);

    ChildOutput output;
    std::string pending;
    bool timedOut = false;
    const auto deadline = start + std::chrono::seconds(launch.timeoutSeconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        // Waits at most a second at a time before the deadline is checked again: with 2500 ms
        // left, a silent child is polled for 1000, 1000 and about 500 ms.
        const int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n <= 0)
            break;
        pending.append(chunk, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            output.Line(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
    }
    // A child that dies in mid-line leaves text without a newline, which may still matter to the
    // diagnosis.
    if (!pending.empty())
        output.Line(pending);
    if (timedOut)
        kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    close(fds[0]);
    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // The child's own verdict stands only if it ended in time, without a signal, with a result
    // line and with status 0; the branches below turn anything else into a failure.
    report.result = output.result;
    const std::string diagnosis = Diagnosis(output.diagnostics);
    if (timedOut) {
        report.result.outcome = Outcome::Failed;
        report.result.reason = Format("timeout: killed after %d s", launch.timeoutSeconds);
    } else if (WIFSIGNALED(status)) {
        report.result.outcome = Outcome::Failed;
        report.result.reason = "crashed with " + SignalName(WTERMSIG(status));
        if (!diagnosis.empty())
            report.result.reason += " (" + diagnosis + ")";
    } else if (!output.sawResult || WEXITSTATUS(status) != 0) {
        // A sanitizer reports at exit (leaks, races) with an exit status of its own.
        std::string reason = Format("exited with status %d", WEXITSTATUS(status));
        if (!diagnosis.empty())
            reason += ": " + diagnosis;
        // Keeps the check's own reason behind the exit status, since the line below overwrites it.
        if (report.result.Failed())
            reason += "; " + report.result.reason;
        report.result.outcome = Outcome::Failed;
        report.result.reason = reason;
    }
    return report;
}

// The interposer is built next to the module; sanitizer runtimes must come first in a process,
// so there is nothing to preload under them.
CallCounting RenderThreadCounting() {
    if (kSanitizerBuild)
        return {"", "skipped under sanitizer"};
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // From /x/bin/tool this gives /x/lib/libvarnel_rtprobe.so.
    const auto path = exe.parent_path().parent_path() / "lib" / "libvarnel_rtprobe.so";
    if (error || !std::filesystem::exists(path, error))
        return {"", "interposer not found"};
    return {path.string(), ""};
}

int RunCheckInChild(const CheckInfo& check, const CheckContext& context) {
    return RunAndReport(check, context);
}

} // namespace varnel::validate
