#pragma once

#include "ParameterSettings.h"

#include <ostream>
#include <string>

namespace varnel::host {

class Reporter;

// Prints the info record and the parameter table of a fresh instance.
void PrintInfo(const std::string& modulePath, std::ostream& out);

// Prints only the parameter table of a fresh instance: what --set accepts, with the settings
// given applied (checked as the command would check them: a bad one throws UsageError).
void PrintParameterList(const std::string& modulePath, const ParameterOptions& settings,
                        std::ostream& out, Reporter& reporter);

} // namespace varnel::host
