#pragma once

#include <string>
#include <vector>

namespace varnel::host {

// What a shared object shows the dynamic linker, read from its file.
struct DynamicSurface {
    std::vector<std::string> exports; // defined global and weak symbols of the dynamic table
    std::vector<std::string> needed;  // DT_NEEDED libraries
};

// Throws HostError for a file that is not a 64-bit little-endian ELF object.
DynamicSurface ReadDynamicSurface(const std::string& path);

} // namespace varnel::host
