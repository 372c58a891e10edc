#include "CheckRunner.h"

#include "Workbench.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

namespace varnel::validate {

namespace {

constexpr const char* kFigureTag = "@@figure ";
constexpr const char* kResultTag = "@@result ";

// Parses the child's protocol lines; everything else it printed (a sanitizer's report) is kept
// as diagnostics.
struct ChildOutput {
    bool sawResult = false;
    CheckResult result;
    std::vector<std::string> diagnostics;

    void Line(const std::string& line) {
        if (line.rfind(kFigureTag, 0) == 0) {
            result.figures.push_back(line.substr(std::strlen(kFigureTag)));
        } else if (line.rfind(kResultTag, 0) == 0) {
            sawResult = true;
            std::istringstream words(line.substr(std::strlen(kResultTag)));
            std::string word;
            words >> word;
            result.outcome = word == "ok"     ? Outcome::Passed
                             : word == "skip" ? Outcome::Skipped
                                              : Outcome::Failed;
            std::getline(words >> std::ws, result.reason);
        } else {
            diagnostics.push_back(line);
        }
    }
};

std::string SignalName(int signal) {
    const char* name = sigabbrev_np(signal);
    return name ? std::string("SIG") + name : std::to_string(signal);
}

// The most telling diagnostic line: a sanitizer's summary, else the last one printed.
std::string Diagnosis(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (line.find("SUMMARY:") != std::string::npos)
            return line;
    }
    for (const std::string& line : lines) {
        if (line.find("WARNING: ThreadSanitizer") != std::string::npos ||
            line.find("ERROR: AddressSanitizer") != std::string::npos ||
            line.find("runtime error:") != std::string::npos)
            return line;
    }
    return lines.empty() ? std::string() : lines.back();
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
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        if (!launch.preload.empty())
            setenv("LD_PRELOAD", launch.preload.c_str(), 1);
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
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
        if (report.result.Failed())
            reason += "; " + report.result.reason;
        report.result.outcome = Outcome::Failed;
        report.result.reason = reason;
    }
    return report;
}

int RunCheckInChild(const CheckInfo& check, const CheckContext& context) {
    CheckResult result;
    try {
        result = check.run(context);
    } catch (const std::exception& error) {
        result.Fail(std::string("error: ") + error.what());
    }
    for (const std::string& figure : result.figures)
        std::cout << kFigureTag << figure << '\n';
    const char* word = result.outcome == Outcome::Passed    ? "ok"
                       : result.outcome == Outcome::Skipped ? "skip"
                                                            : "fail";
    std::cout << kResultTag << word << ' ' << result.reason << std::endl;
    // The outcome travels in the result line; a non-zero status means something went wrong
    // after it (a sanitizer's report at exit).
    return 0;
}

} // namespace varnel::validate
