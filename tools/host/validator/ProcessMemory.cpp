/*
 * Answers from Linux's /proc/self, read afresh on each call, so callers compare readings taken at
 * different times.
 */
#include "ProcessMemory.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace varnel::validate {

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    // statm counts pages: with 4096-byte pages, 500 resident pages give 500 * 4 = 2000 KiB.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

bool ModuleMapped(const std::string& path) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    const std::string name = path.substr(path.find_last_of('/') + 1);
    while (std::getline(maps, line)) {
        // The path ends a maps line, so comparing the tail ignores the directory.
        if (line.size() >= name.size() &&
            line.compare(line.size() - name.size(), name.size(), name) == 0)
            return true;
    }
    return false;
}

std::vector<SystemCounter> SystemCounters() {
    namespace fs = std::filesystem;
    auto entries = [](const char* folder) {
        std::error_code error;
        long n = 0;
        // A folder that cannot be opened counts as 0. The descriptor iterating over fd is counted
        // too, equally in each reading.
        for (fs::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error))
            ++n;
        return n;
    };
    return {{"open files", entries("/proc/self/fd")}, {"threads", entries("/proc/self/task")}};
}

} // namespace varnel::validate
