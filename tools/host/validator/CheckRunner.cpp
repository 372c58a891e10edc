/*
 * Runs one check in a child process and derives a ChildReport from what it printed and how it
 * ended. Output is cut into lines for ChildOutput until it ends or the deadline passes; then a
 * late child is killed, and the child is waited for. A timeout outranks a crash, and a crash
 * outranks a bad status or missing result.
 */
#include "CheckRunner.h"

#include "ChildProcess.h"
#include "ChildProtocol.h"
#include "Workbench.h"

namespace varnel::validate {

ChildReport RunChild(const ChildLaunch& launch) {
    ChildReport report;
    const auto start = ChildProcess::Clock::now();
    ChildProcess child;
    if (const std::string error = child.Start(launch); !error.empty()) {
        report.result.Fail(error);
        return report;
    }

    ChildOutput output;
    std::string pending;
    // A chunk may stop in mid-line: "ab\ncd" passes on "ab" and keeps "cd" until more arrives.
    const auto consume = [&](const char* data, std::size_t size) {
        pending.append(data, size);
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            std::string line = pending.substr(0, end);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            output.Line(line);
            pending.erase(0, end + 1);
        }
    };
    const bool timedOut = !child.Read(start + std::chrono::seconds(launch.timeoutSeconds), consume);
    if (!pending.empty())
        output.Line(pending);
    // Must come before Wait, which blocks until the child has ended.
    if (timedOut)
        child.Kill();
    const ChildEnd end = child.Wait();
    report.seconds = std::chrono::duration<double>(ChildProcess::Clock::now() - start).count();

    report.result = output.result;
    const std::string diagnosis = Diagnosis(output.diagnostics);
    // Tested before the crash, since on POSIX the kill itself is reported as a signal.
    if (timedOut) {
        report.result.outcome = Outcome::Failed;
        report.result.reason = Format("timeout: killed after %d s", launch.timeoutSeconds);
    } else if (!end.crash.empty()) {
        report.result.outcome = Outcome::Failed;
        report.result.reason = "crashed with " + end.crash;
        if (!diagnosis.empty())
            report.result.reason += " (" + diagnosis + ")";
    } else if (!output.sawResult || end.status != 0) {
        // A sanitizer reports at exit (leaks, races) with an exit status of its own.
        std::string reason = Format("exited with status %lu", end.status);
        if (!diagnosis.empty())
            reason += ": " + diagnosis;
        // A failure the child reported itself is kept behind the exit status.
        if (report.result.Failed())
            reason += "; " + report.result.reason;
        report.result.outcome = Outcome::Failed;
        report.result.reason = reason;
    }
    return report;
}

} // namespace varnel::validate
