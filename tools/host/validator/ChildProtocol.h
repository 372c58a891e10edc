#pragma once

#include "Check.h"

#include <string>
#include <vector>

// The lines by which a check's child tells its parent what it found.
namespace varnel::validate {

// Parses the child's protocol lines; everything else it printed (a sanitizer's report) is kept
// as diagnostics.
struct ChildOutput {
    bool sawResult = false;
    CheckResult result;
    std::vector<std::string> diagnostics;

    void Line(const std::string& line);
};

// The most telling diagnostic line: a sanitizer's summary, else the last one printed.
std::string Diagnosis(const std::vector<std::string>& lines);

// Runs the check and prints its result in the form ChildOutput reads.
int RunAndReport(const CheckInfo& check, const CheckContext& context);

} // namespace varnel::validate
