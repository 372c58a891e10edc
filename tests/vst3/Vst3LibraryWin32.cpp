// The bundle's library as a Windows host opens it: LoadLibrary, InitDll, GetPluginFactory.
#include "ModuleLoader.h"
#include "Vst3Host.h"
#include "WindowsText.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <filesystem>

namespace varnel::vst3::test {

namespace {

// A missing export comes back as a null function pointer, which callers test before the call.
template <class Fn> Fn Entry(void* handle, const char* name) {
    return reinterpret_cast<Fn>(
        reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name)));
}

} // namespace

// Found from the test program's folder (build/win64/bin), as the build lays the bundle out.
std::string BundleBinary() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // Two parent_path calls strip the program's name and then bin, so build/win64/bin/x.exe leads
    // to build/win64/vst3. Quillon.vst3 appears twice because the bundle folder and the binary
    // inside it share that name.
    const std::filesystem::path bundle = std::filesystem::path(self).parent_path().parent_path() /
                                         L"vst3" / L"Quillon.vst3" / L"Contents" / L"x86_64-win" /
                                         L"Quillon.vst3";
    return host::Utf8FromWide(bundle.c_str());
}

Vst3Library::Vst3Library(const std::string& path)
    : handle_(LoadLibraryExW(host::WideFromUtf8(path).c_str(), nullptr, 0)) {
    if (!handle_)
        throw host::HostError("cannot load " + path + ": " + host::SystemErrorText(GetLastError()));
    // Unlike ModuleEntry on Linux, InitDll takes no argument. It must return true before the
    // factory is asked for.
    const auto init = Entry<bool (*)()>(handle_, "InitDll");
    if (!init || !init())
        throw host::HostError("InitDll failed");
}

Vst3Library::~Vst3Library() {
    // ExitDll is optional, but has to be called while the DLL is still mapped, hence before
    // FreeLibrary.
    if (const auto exit = Entry<bool (*)()>(handle_, "ExitDll"))
        exit();
    FreeLibrary(static_cast<HMODULE>(handle_));
}

// The export is looked up on each call, and null means that the DLL has no GetPluginFactory.
v3_plugin_factory** Vst3Library::Factory() const {
    const auto get = Entry<void* (*)()>(handle_, "GetPluginFactory");
    return get ? static_cast<v3_plugin_factory**>(get()) : nullptr;
}

} // namespace varnel::vst3::test
