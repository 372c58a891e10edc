#pragma once

#include "varnel/plugin.h"

#include <filesystem>
#include <stdexcept>
#include <string>

namespace varnel::host {

class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A mistake in the command line itself (a bad option value, an unknown name), as opposed to a
// failure while running; the command line exits with a different code for each.
class UsageError : public HostError {
public:
    using HostError::HostError;
};

// A loaded plug-in module: dlopen on construction, dlclose on destruction.
class ModuleLoader {
public:
#ifdef _WIN32
    static constexpr const char* kFileName = "VarnelPlug_x64.dll";
#else
    static constexpr const char* kFileName = "VarnelPlug_x64.so";
#endif

    // Throws HostError with the loader's message when the file cannot be loaded or has no entry.
    explicit ModuleLoader(const std::string& path);
    ~ModuleLoader();

    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    VarnelCreatePlugInstanceFn Entry() const {
        return entry_;
    }
    const std::string& Path() const {
        return path_;
    }

    // The module built next to this program: <dir of the executable>/../lib/VarnelPlug_x64.so,
    // or ../lib/quillon/VarnelPlug_x64.so where the package installs it;
    // on Windows VarnelPlug_x64.dll beside the executable, else in ../lib.
    static std::string DefaultModulePath();

private:
    std::string path_;
    void* handle_ = nullptr;
    VarnelCreatePlugInstanceFn entry_ = nullptr;
};

// A file of a plug-in bundle's folder, where an adapter finds the module and its runtime.
inline std::string BundleFile(const std::string& folder, const char* name) {
    return (std::filesystem::path(folder) / name).string();
}

// The runtime library that the module links against, loaded from a bundle before the module so
// that the module's dependency resolves to it (by its soname) wherever the bundle lives. On
// Windows the DLL carries its own copy of the runtime, and this loads nothing.
class RuntimeLibrary {
public:
    static constexpr const char* kFileName = "libvarnel_platform.so";

    // Throws HostError when the library cannot be loaded.
    explicit RuntimeLibrary(const std::string& path);
    ~RuntimeLibrary();
    RuntimeLibrary(const RuntimeLibrary&) = delete;
    RuntimeLibrary& operator=(const RuntimeLibrary&) = delete;

private:
    void* handle_ = nullptr;
};

} // namespace varnel::host
