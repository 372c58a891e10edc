#pragma once

#include <string>
#include <vector>

// What the operating system tells of this process's memory and of the objects it holds.
namespace varnel::validate {

// The resident set in KiB; on Windows the private memory committed, since the working set also
// counts the pages of mapped images and wine's private-usage figure stays flat through a leak.
long ResidentKiB();

// Whether a file of the module's name is still mapped into this process.
bool ModuleMapped(const std::string& path);

// One count the system keeps of what the process holds (heap blocks, handles, threads, ...).
struct SystemCounter {
    std::string name;
    long value = 0;
};

// The system's counts of the process's objects that a module loaded and unloaded over and over
// could leave behind one at a time, each too small to show in the resident set. Some take a
// while to read: they are read now and then, not per cycle.
std::vector<SystemCounter> SystemCounters();

} // namespace varnel::validate
