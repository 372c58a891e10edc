// The bundle's binary surface: the factory and the two calls a Linux host makes around loading.

#include "Factory.h"

#include <dlfcn.h>

#include <filesystem>

namespace {

// Contents/x86_64-linux, where the module and its runtime library sit beside this library.
std::filesystem::path BundleFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&BundleFolder), &info) == 0 || !info.dli_fname)
        return ".";
    return std::filesystem::path(info.dli_fname).parent_path();
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) bool ModuleEntry(void*) {
    return true;
}

__attribute__((visibility("default"))) bool ModuleExit() {
    return true;
}

__attribute__((visibility("default"))) void* GetPluginFactory() {
    try {
        return varnel::vst3::Factory::Create(BundleFolder());
    } catch (...) {
        return nullptr;
    }
}

} // extern "C"
