#include "BundleReference.h"

#include <dlfcn.h>

namespace varnel::lv2::test {

std::shared_ptr<host::ModuleLoader> BundleModule() {
    // The runtime library first, as the adapter loads it, so that both use the same copy. It
    // stays loaded for the life of the process.
    static void* const runtime =
        dlopen(QUILLON_LV2_BUNDLE "/libvarnel_platform.so", RTLD_NOW | RTLD_LOCAL);
    if (!runtime)
        throw host::HostError("cannot load the bundle's runtime library");
    return std::make_shared<host::ModuleLoader>(QUILLON_LV2_BUNDLE "/VarnelPlug_x64.so");
}

} // namespace varnel::lv2::test
