// The bundle's library as a Linux host opens it.
#include "ModuleLoader.h"
#include "Vst3Host.h"

#include <dlfcn.h>

namespace varnel::vst3::test {

std::string BundleBinary() {
    return std::string(QUILLON_VST3_BUNDLE) + "/Contents/x86_64-linux/Quillon.so";
}

// RTLD_NOW resolves the library's undefined functions here, so a missing one fails the load with a
// message instead of stopping a later call.
Vst3Library::Vst3Library(const std::string& path)
    : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) {
        const char* error = dlerror();
        throw host::HostError("cannot load " + path + ": " + (error ? error : "?"));
    }
    using EntryFn = bool (*)(void*);
    // ModuleEntry gets the dlopen handle and has to succeed before Factory is used; a missing
    // export counts as a failure just like a false result.
    const auto entry = reinterpret_cast<EntryFn>(dlsym(handle_, "ModuleEntry"));
    if (!entry || !entry(handle_))
        throw host::HostError("ModuleEntry failed");
}

// ModuleExit is code inside the library, so it runs before dlclose; a library without it is simply
// closed.
Vst3Library::~Vst3Library() {
    using ExitFn = bool (*)();
    if (const auto exit = reinterpret_cast<ExitFn>(dlsym(handle_, "ModuleExit")))
        exit();
    dlclose(handle_);
}

v3_plugin_factory** Vst3Library::Factory() const {
    using FactoryFn = void* (*)();
    const auto get = reinterpret_cast<FactoryFn>(dlsym(handle_, "GetPluginFactory"));
    return get ? static_cast<v3_plugin_factory**>(get()) : nullptr;
}

} // namespace varnel::vst3::test
