// quillon.clap as a Windows host opens it: LoadLibrary, clap_entry, init with the file's path.
#include "ClapHost.h"
#include "WindowsText.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <filesystem>
#include <stdexcept>

namespace varnel::clap::test {

// Found from the test program's folder (build/win64/bin), as the build lays the folder out.
std::string ClapFolder() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::filesystem::path folder =
        std::filesystem::path(self).parent_path().parent_path() / L"clap" / L"quillon";
    return host::Utf8FromWide(folder.c_str());
}

ClapLibrary::ClapLibrary(const std::string& path) : path_(path) {
    handle_ = LoadLibraryExW(host::WideFromUtf8(path).c_str(), nullptr, 0);
    if (!handle_)
        throw std::runtime_error("cannot load " + path + ": " +
                                 host::SystemErrorText(GetLastError()));
    entry_ = reinterpret_cast<const clap_plugin_entry_t*>(
        reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), "clap_entry")));
    if (!entry_ || !entry_->init(path.c_str())) {
        FreeLibrary(static_cast<HMODULE>(handle_));
        throw std::runtime_error(path + ": no clap_entry, or its init failed");
    }
}

ClapLibrary::~ClapLibrary() {
    entry_->deinit();
    FreeLibrary(static_cast<HMODULE>(handle_));
}

bool ClapLibrary::Exports(const char* name) const {
    return GetProcAddress(static_cast<HMODULE>(handle_), name) != nullptr;
}

} // namespace varnel::clap::test
