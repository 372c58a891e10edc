#pragma once

#include <ostream>
#include <string>

namespace varnel::host {

// Prints the info record and every parameter's name, default value and display text.
void PrintInfo(const std::string& modulePath, std::ostream& out);

} // namespace varnel::host
