// The bundle's binary surface: the factory, and the calls a host makes around loading the library
// (ModuleEntry and ModuleExit on Linux, InitDll and ExitDll on Windows).

#include "BundleFolder.h"
#include "Factory.h"

#ifdef _WIN32
#define QUILLON_VST3_EXPORT __declspec(dllexport)
#else
#define QUILLON_VST3_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

#ifdef _WIN32
QUILLON_VST3_EXPORT bool InitDll() {
    return true;
}

QUILLON_VST3_EXPORT bool ExitDll() {
    return true;
}
#else
QUILLON_VST3_EXPORT bool ModuleEntry(void*) {
    return true;
}

QUILLON_VST3_EXPORT bool ModuleExit() {
    return true;
}
#endif

QUILLON_VST3_EXPORT void* GetPluginFactory() {
    try {
        return varnel::vst3::Factory::Create(varnel::vst3::BundleFolder());
    } catch (...) {
        return nullptr;
    }
}

} // extern "C"
