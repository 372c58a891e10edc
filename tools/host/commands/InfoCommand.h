#pragma once

#include <ostream>
#include <string>

namespace varnel::host {

// Prints the info record and the parameter table of a fresh instance.
void PrintInfo(const std::string& modulePath, std::ostream& out);

// Prints only the parameter table of a fresh instance: what --set accepts.
void PrintParameterList(const std::string& modulePath, std::ostream& out);

} // namespace varnel::host
