#include "ProcessMemory.h"

#include "WindowsApi.h"

#include <psapi.h>

#include <filesystem>

namespace varnel::validate {

// Summed over the address space rather than asked of GetProcessMemoryInfo, whose private usage
// wine does not keep.
long ResidentKiB() {
    long kib = 0;
    MEMORY_BASIC_INFORMATION region{};
    const char* address = nullptr;
    while (VirtualQuery(address, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            kib += static_cast<long>(region.RegionSize / 1024);
        address = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    }
    return kib;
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
