#pragma once

// Which libraries a module may link, one implementation per system: BinarySurfaceCheckPosix.cpp
// (the runtimes and what they need in turn) and BinarySurfaceCheckWin32.cpp (the system's DLLs).
#include <filesystem>
#include <functional>
#include <string>

namespace varnel::validate {

struct LibraryPolicy {
    std::function<bool(const std::string& name)> allowed;
    std::string refusal;  // the reason for a library that is not, before its name
    std::string listName; // the figure's label of what the module links
    std::string error;    // why there is no policy; empty when there is
};

LibraryPolicy ModuleLibraryPolicy(const std::filesystem::path& modulePath);

} // namespace varnel::validate
