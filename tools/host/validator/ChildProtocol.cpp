/*
 * Carries a check's result from child to parent as tagged lines of text. RunAndReport prints the
 * figures and then one result line; the parent passes what it reads, line by line, to
 * ChildOutput::Line, which sorts it into result and diagnostics. Figures and reasons must not
 * contain a newline, because the rest would arrive as a diagnostic.
 */
#include "ChildProtocol.h"

#include <cstring>
#include <iostream>
#include <sstream>

namespace varnel::validate {

namespace {

// The trailing space is part of the tag: the writer adds none, and the parser cuts off exactly the
// tag's length.
constexpr const char* kFigureTag = "@@figure ";
constexpr const char* kResultTag = "@@result ";

} // namespace

void ChildOutput::Line(const std::string& line) {
    if (line.rfind(kFigureTag, 0) == 0) {
        result.figures.push_back(line.substr(std::strlen(kFigureTag)));
    } else if (line.rfind(kResultTag, 0) == 0) {
        sawResult = true;
        std::istringstream words(line.substr(std::strlen(kResultTag)));
        std::string word;
        words >> word;
        // "@@result skip no window" gives Skipped with the reason "no window"; an unknown or
        // absent word counts as Failed.
        result.outcome = word == "ok"     ? Outcome::Passed
                         : word == "skip" ? Outcome::Skipped
                                          : Outcome::Failed;
        std::getline(words >> std::ws, result.reason);
    } else {
        diagnostics.push_back(line);
    }
}

std::string Diagnosis(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (line.find("SUMMARY:") != std::string::npos)
            return line;
    }
    // A separate pass, so that a summary further down still wins over these headers.
    for (const std::string& line : lines) {
        if (line.find("WARNING: ThreadSanitizer") != std::string::npos ||
            line.find("ERROR: AddressSanitizer") != std::string::npos ||
            line.find("runtime error:") != std::string::npos)
            return line;
    }
    return lines.empty() ? std::string() : lines.back();
}

int RunAndReport(const CheckInfo& check, const CheckContext& context) {
    CheckResult result;
    try {
        result = check.run(context);
    } catch (const std::exception& error) {
        // Figures collected before the throw are lost, since result is assigned only when run
        // returns.
        result.Fail(std::string("error: ") + error.what());
    }
    for (const std::string& figure : result.figures)
        std::cout << kFigureTag << figure << '\n';
    const char* word = result.outcome == Outcome::Passed    ? "ok"
                       : result.outcome == Outcome::Skipped ? "skip"
                                                            : "fail";
    // std::endl flushes, so the result is out before anything that runs at exit can end the
    // process.
    std::cout << kResultTag << word << ' ' << result.reason << std::endl;
    // The outcome travels in the result line; a non-zero status means something went wrong
    // after it (a sanitizer's report at exit).
    return 0;
}

} // namespace varnel::validate
