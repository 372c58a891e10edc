// Binary surface of a Windows module: its export table and the DLLs its import table names.
#include "Checks.h"
#include "ElfSymbols.h"
#include "Workbench.h"

#include "WindowsApi.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string_view>

namespace varnel::validate {

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Runtimes that installers put into the system folder beside Windows' own DLLs; a module that
// needs them does not run on a Windows without them.
bool Redistributable(const std::string& lowerName) {
    constexpr std::array<std::string_view, 6> kPrefixes = {"msvcp", "vcruntime", "concrt",
                                                           "vcomp", "libstdc++", "libgcc"};
    return std::any_of(kPrefixes.begin(), kPrefixes.end(), [&](std::string_view prefix) {
        return lowerName.compare(0, prefix.size(), prefix) == 0;
    });
}

// A DLL of the system: one of the system folder's, or an API set, which the loader maps onto
// them.
bool SystemDll(const std::string& name, const std::filesystem::path& systemFolder) {
    const std::string lower = Lower(name);
    if (lower.rfind("api-ms-win-", 0) == 0 || lower.rfind("ext-ms-win-", 0) == 0)
        return true;
    if (Redistributable(lower))
        return false;
    std::error_code error;
    return std::filesystem::is_regular_file(systemFolder / std::filesystem::u8path(name), error);
}

std::filesystem::path SystemFolder() {
    wchar_t folder[MAX_PATH];
    const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::filesystem::path(std::wstring(folder, n))
                                 : std::filesystem::path();
}

} // namespace

CheckResult CheckBinarySurface(const CheckContext& context) {
    CheckResult result;
    const host::DynamicSurface surface = host::ReadDynamicSurface(context.modulePath);

    std::string exports;
    for (const std::string& name : surface.exports)
        exports += (exports.empty() ? "" : " ") + name;
    result.Figure("exports: " + exports);
    if (surface.exports.size() != 1 || surface.exports.front() != VARNEL_ENTRY_NAME)
        result.Fail("exports more than " VARNEL_ENTRY_NAME ": " + exports);

    const std::filesystem::path systemFolder = SystemFolder();
    if (systemFolder.empty()) {
        result.Fail("cannot find the system folder");
        return result;
    }
    std::string needed;
    for (const std::string& name : surface.needed) {
        needed += (needed.empty() ? "" : " ") + name;
        if (!SystemDll(name, systemFolder))
            result.Fail("imports from a DLL that is not the system's: " + name);
    }
    result.Figure("imports from: " + needed);
    return result;
}

} // namespace varnel::validate
