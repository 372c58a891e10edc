/*
 * Finds the module that holds this function, reads its path as wide text and returns the folder in
 * UTF-8, or "." when either lookup fails.
 */
#include "BundleFolder.h"

#include "WindowsText.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <filesystem>
#include <vector>

namespace varnel::vst3 {

std::string BundleFolder() {
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&BundleFolder), &self))
        return ".";
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(self, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0)
            return ".";
        // A filled buffer means a cut path: 260 of 260 doubles the buffer to 520 and asks again.
        if (length < name.size())
            break;
        name.resize(name.size() * 2);
    }
    return host::Utf8FromWide(std::filesystem::path(name.data()).parent_path().c_str());
}

} // namespace varnel::vst3
