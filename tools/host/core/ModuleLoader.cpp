#include "ModuleLoader.h"

#include <dlfcn.h>

#include <filesystem>

namespace varnel::host {

ModuleLoader::ModuleLoader(const std::string& path) : path_(path) {
    // A bare name would make dlopen search the library path; loading what the user named is the
    // point, so always give it a path.
    std::string resolved = path;
    if (resolved.find('/') == std::string::npos)
        resolved = "./" + resolved;
    handle_ = dlopen(resolved.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* error = dlerror();
        throw HostError("cannot load module " + path + ": " + (error ? error : "unknown error"));
    }
    entry_ = reinterpret_cast<VarnelCreatePlugInstanceFn>(dlsym(handle_, VARNEL_ENTRY_NAME));
    if (!entry_) {
        dlclose(handle_);
        throw HostError("module " + path + " has no " VARNEL_ENTRY_NAME);
    }
}

ModuleLoader::~ModuleLoader() {
    dlclose(handle_);
}

RuntimeLibrary::RuntimeLibrary(const std::string& path)
    : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) {
        const char* error = dlerror();
        throw HostError("cannot load " + path + ": " + (error ? error : "unknown error"));
    }
}

RuntimeLibrary::~RuntimeLibrary() {
    dlclose(handle_);
}

std::string ModuleLoader::DefaultModulePath() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return kFileName;
    const auto lib = exe.parent_path().parent_path() / "lib";
    // Installed, the module has a folder of its own (/usr/lib/quillon); built, it is in lib.
    if (const auto installed = lib / "quillon" / kFileName;
        std::filesystem::exists(installed, error))
        return installed.string();
    return (lib / kFileName).string();
}

} // namespace varnel::host
