#include "ProcessMemory.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <psapi.h>

#include <filesystem>

namespace varnel::validate {

long ResidentKiB() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return 0;
    return static_cast<long>(counters.WorkingSetSize / 1024);
}

// Walks the address space rather than asking the loader, so that an image left mapped after
// the loader has let go of it is found too.
bool ModuleMapped(const std::string& path) {
    const std::wstring name = std::filesystem::u8path(path).filename().wstring();
    MEMORY_BASIC_INFORMATION region{};
    const char* address = nullptr;
    while (VirtualQuery(address, &region, sizeof region) == sizeof region) {
        if (region.Type == MEM_IMAGE && region.AllocationBase == region.BaseAddress) {
            wchar_t file[MAX_PATH];
            const DWORD n =
                GetMappedFileNameW(GetCurrentProcess(), region.BaseAddress, file, MAX_PATH);
            const std::wstring mapped(file, n);
            if (n > 0 && mapped.size() >= name.size() &&
                _wcsicmp(mapped.c_str() + mapped.size() - name.size(), name.c_str()) == 0)
                return true;
        }
        address = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    }
    return false;
}

} // namespace varnel::validate
