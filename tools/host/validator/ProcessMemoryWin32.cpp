#include "ProcessMemory.h"

#include "WindowsApi.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdint>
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

namespace {

// Busy blocks of every heap of the process (the C runtime's among them).
long HeapBlocks() {
    std::vector<HANDLE> heaps(64);
    for (;;) {
        const DWORD n = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
        if (n <= heaps.size()) {
            heaps.resize(n);
            break;
        }
        heaps.resize(n + 16);
    }
    long blocks = 0;
    for (HANDLE heap : heaps) {
        if (!HeapLock(heap))
            continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heap, &entry)) {
            if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0)
                ++blocks;
        }
        HeapUnlock(heap);
    }
    return blocks;
}

// Slots in use, counted by taking every free one and giving them back (nothing else in the
// process takes slots while the check's single thread counts): those below the last free one.
template <typename Alloc, typename Free>
long SlotsInUse(Alloc alloc, Free free, DWORD outOfIndexes) {
    std::vector<DWORD> taken;
    taken.reserve(8192);
    for (DWORD index = alloc(); index != outOfIndexes; index = alloc())
        taken.push_back(index);
    DWORD highest = 0;
    for (DWORD index : taken) {
        highest = std::max(highest, index);
        free(index);
    }
    return static_cast<long>(highest) + 1 - static_cast<long>(taken.size());
}

// Open handles, counted one by one: wine keeps no count of them (GetProcessHandleCount says 0).
long OpenHandles() {
    long n = 0;
    DWORD flags = 0;
    for (std::uintptr_t value = 4; value < 0x10000; value += 4)
        n += GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) ? 1 : 0;
    return n;
}

long Threads() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    long n = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        n += entry.th32OwnerProcessID == GetCurrentProcessId() ? 1 : 0;
    CloseHandle(snapshot);
    return n;
}

BOOL CALLBACK CountOwnWindow(HWND hwnd, LPARAM count) {
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    *reinterpret_cast<long*>(count) += process == GetCurrentProcessId() ? 1 : 0;
    return TRUE;
}

// Top-level and message-only windows of this process (children go with their parents).
long Windows() {
    long n = 0;
    EnumWindows(&CountOwnWindow, reinterpret_cast<LPARAM>(&n));
    for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); w != nullptr;
         w = FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr))
        CountOwnWindow(w, reinterpret_cast<LPARAM>(&n));
    return n;
}

// Names in an atom table (string atoms are 0xC000 to 0xFFFF): the global one, and the one of
// the window station that holds window class names and registered messages, which
// GetClipboardFormatName reads.
template <typename Name> long Atoms(Name name) {
    long n = 0;
    wchar_t text[256];
    for (UINT atom = 0xC000; atom <= 0xFFFF; ++atom)
        n += name(static_cast<ATOM>(atom), text, 256) > 0 ? 1 : 0;
    return n;
}

} // namespace

std::vector<SystemCounter> SystemCounters() {
    const long tls =
        SlotsInUse([] { return TlsAlloc(); }, [](DWORD i) { TlsFree(i); }, TLS_OUT_OF_INDEXES);
    const long fls = SlotsInUse([] { return FlsAlloc(nullptr); }, [](DWORD i) { FlsFree(i); },
                                FLS_OUT_OF_INDEXES);
    return {
        {"heap blocks", HeapBlocks()},
        {"TLS slots", tls},
        {"FLS slots", fls},
        {"handles", OpenHandles()},
        {"threads", Threads()},
        {"windows", Windows()},
        {"GDI objects", static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS))},
        {"USER objects", static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS))},
        {"global atoms",
         Atoms([](ATOM a, wchar_t* t, int n) { return GlobalGetAtomNameW(a, t, n); })},
        {"user atoms",
         Atoms([](ATOM a, wchar_t* t, int n) { return GetClipboardFormatNameW(a, t, n); })},
    };
}

} // namespace varnel::validate
