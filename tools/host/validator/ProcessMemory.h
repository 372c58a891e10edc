#pragma once

#include <string>

// What the operating system tells of this process's memory.
namespace varnel::validate {

// The resident set (on Windows the working set) in KiB.
long ResidentKiB();

// Whether a file of the module's name is still mapped into this process.
bool ModuleMapped(const std::string& path);

} // namespace varnel::validate
