#pragma once

#include <string>

// What the operating system tells of this process's memory.
namespace varnel::validate {

// The resident set in KiB; on Windows the private memory committed, since the working set also
// counts the pages of mapped images and wine's private-usage figure stays flat through a leak.
long ResidentKiB();

// Whether a file of the module's name is still mapped into this process.
bool ModuleMapped(const std::string& path);

} // namespace varnel::validate
