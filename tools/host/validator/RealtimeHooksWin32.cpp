/*
 * Swaps entries in the import tables of loaded modules for hook functions that count a call when
 * the calling thread is marked as rendering, then pass it to the real function. One macro list
 * yields both the hook functions and the table that PatchImports matches import names against.
 * Install must run first: it reserves the thread-local slot, hooks this program's LoadLibrary
 * calls, then patches the modules already in the process, while later ones are patched as those
 * hooks return. Enter and Leave set and clear the mark on the calling thread, and Counts copies
 * the totals, which all threads share.
 */
#include "RealtimeHooksWin32.h"

#include "varnel/plugin.h"

#include "WindowsApi.h"

#include <psapi.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>

namespace varnel::validate::rthooks {

namespace {

// The order is a contract: Counts writes the totals in it, and RealtimeProbe::Read maps raw[0] to
// raw[4] onto its named fields by position. A new counter before kCounterCount also needs a larger
// array there, since Counts writes kCounterCount values.
enum Counter { kAllocations, kFrees, kLocks, kSleeps, kInputOutput, kCounterCount };

// Totals for the whole process since its start. Nothing here resets them, so a reader takes one
// reading before the work and compares a later one with it, as CheckRealtime does with `before`.
std::atomic<long> counters[kCounterCount];

// Win32's own thread-local slot: the C runtime's emulated thread-locals may allocate on a
// thread's first access, from inside a hooked call.
DWORD renderingSlot = TLS_OUT_OF_INDEXES;

// Runs inside hooked calls, so it must not allocate, lock or call anything that might. The hook
// works out `when` from its own arguments: free(nullptr) passes false and leaves kFrees as it was.
inline void Count(Counter counter, bool when = true) {
    // The slot's read clears the thread's last error, which the caller may be about to read.
    const DWORD error = GetLastError();
    // A new thread's slot holds null, so threads that never called Enter, such as a user-interface
    // thread, are forwarded without being counted.
    const bool rendering = TlsGetValue(renderingSlot) != nullptr;
    SetLastError(error);
    if (rendering && when)
        counters[counter].fetch_add(1, std::memory_order_relaxed);
}

// Socket types without winsock2.h, which would have to come before windows.h.
using Socket = UINT_PTR;
// Stays incomplete: the hooks pass pointers to it along and never look inside.
struct SocketAddress;

// Every counted import: counter, return type, name, parameters, arguments, and when a call
// counts. The same name from any DLL (msvcrt.dll, ucrtbase.dll or an api-ms-win set) is the
// same function. Variadic functions (printf and its kin) are not forwarded; what they print
// reaches the file through fwrite, fputc or WriteFile of the C runtime, which a module linked
// against mingw-w64's own printf calls through its imports.
#define VARNEL_HOOKS(X)                                                                            \
    X(kAllocations, void*, malloc, (size_t n), (n), true)                                          \
    X(kAllocations, void*, calloc, (size_t n, size_t s), (n, s), true)                             \
    X(kAllocations, void*, realloc, (void* p, size_t n), (p, n), true)                             \
    X(kAllocations, void*, _recalloc, (void* p, size_t n, size_t s), (p, n, s), true)              \
    X(kAllocations, void*, _aligned_malloc, (size_t n, size_t a), (n, a), true)                    \
    X(kAllocations, void*, _aligned_realloc, (void* p, size_t n, size_t a), (p, n, a), true)       \
    X(kAllocations, char*, _strdup, (const char* s), (s), true)                                    \
    X(kAllocations, char*, strdup, (const char* s), (s), true)                                     \
    X(kAllocations, wchar_t*, _wcsdup, (const wchar_t* s), (s), true)                              \
    X(kAllocations, LPVOID, HeapAlloc, (HANDLE h, DWORD f, SIZE_T n), (h, f, n), true)             \
    X(kAllocations, LPVOID, HeapReAlloc, (HANDLE h, DWORD f, LPVOID p, SIZE_T n), (h, f, p, n),    \
      true)                                                                                        \
    X(kAllocations, HLOCAL, LocalAlloc, (UINT f, SIZE_T n), (f, n), true)                          \
    X(kAllocations, HGLOBAL, GlobalAlloc, (UINT f, SIZE_T n), (f, n), true)                        \
    X(kAllocations, LPVOID, VirtualAlloc, (LPVOID p, SIZE_T n, DWORD t, DWORD f), (p, n, t, f),    \
      true)                                                                                        \
    X(kFrees, void, free, (void* p), (p), p != nullptr)                                            \
    X(kFrees, void, _aligned_free, (void* p), (p), p != nullptr)                                   \
    X(kFrees, BOOL, HeapFree, (HANDLE h, DWORD f, LPVOID p), (h, f, p), p != nullptr)              \
    X(kFrees, HLOCAL, LocalFree, (HLOCAL p), (p), p != nullptr)                                    \
    X(kFrees, HGLOBAL, GlobalFree, (HGLOBAL p), (p), p != nullptr)                                 \
    X(kFrees, BOOL, VirtualFree, (LPVOID p, SIZE_T n, DWORD t), (p, n, t), true)                   \
    X(kLocks, void, EnterCriticalSection, (LPCRITICAL_SECTION c), (c), true)                       \
    X(kLocks, void, AcquireSRWLockExclusive, (PSRWLOCK l), (l), true)                              \
    X(kLocks, void, AcquireSRWLockShared, (PSRWLOCK l), (l), true)                                 \
    X(kLocks, BOOL, SleepConditionVariableCS,                                                      \
      (PCONDITION_VARIABLE v, PCRITICAL_SECTION c, DWORD t), (v, c, t), true)                      \
    X(kLocks, BOOL, SleepConditionVariableSRW,                                                     \
      (PCONDITION_VARIABLE v, PSRWLOCK l, DWORD t, ULONG f), (v, l, t, f), true)                   \
    X(kLocks, DWORD, WaitForSingleObject, (HANDLE h, DWORD t), (h, t), true)                       \
    X(kLocks, DWORD, WaitForSingleObjectEx, (HANDLE h, DWORD t, BOOL a), (h, t, a), true)          \
    X(kLocks, DWORD, WaitForMultipleObjects, (DWORD n, const HANDLE* h, BOOL all, DWORD t),        \
      (n, h, all, t), true)                                                                        \
    X(kLocks, DWORD, WaitForMultipleObjectsEx,                                                     \
      (DWORD n, const HANDLE* h, BOOL all, DWORD t, BOOL a), (n, h, all, t, a), true)              \
    X(kLocks, DWORD, SignalObjectAndWait, (HANDLE s, HANDLE w, DWORD t, BOOL a), (s, w, t, a),     \
      true)                                                                                        \
    X(kLocks, BOOL, WaitOnAddress, (volatile void* a, void* c, SIZE_T n, DWORD t), (a, c, n, t),   \
      true)                                                                                        \
    X(kSleeps, void, Sleep, (DWORD t), (t), true)                                                  \
    X(kSleeps, DWORD, SleepEx, (DWORD t, BOOL a), (t, a), true)                                    \
    X(kInputOutput, HANDLE, CreateFileA,                                                           \
      (LPCSTR p, DWORD a, DWORD s, LPSECURITY_ATTRIBUTES x, DWORD c, DWORD f, HANDLE t),           \
      (p, a, s, x, c, f, t), true)                                                                 \
    X(kInputOutput, HANDLE, CreateFileW,                                                           \
      (LPCWSTR p, DWORD a, DWORD s, LPSECURITY_ATTRIBUTES x, DWORD c, DWORD f, HANDLE t),          \
      (p, a, s, x, c, f, t), true)                                                                 \
    X(kInputOutput, BOOL, ReadFile, (HANDLE h, LPVOID b, DWORD n, LPDWORD r, LPOVERLAPPED o),      \
      (h, b, n, r, o), true)                                                                       \
    X(kInputOutput, BOOL, WriteFile, (HANDLE h, LPCVOID b, DWORD n, LPDWORD w, LPOVERLAPPED o),    \
      (h, b, n, w, o), true)                                                                       \
    X(kInputOutput, BOOL, CloseHandle, (HANDLE h), (h), true)                                      \
    X(kInputOutput, FILE*, fopen, (const char* p, const char* m), (p, m), true)                    \
    X(kInputOutput, FILE*, _wfopen, (const wchar_t* p, const wchar_t* m), (p, m), true)            \
    X(kInputOutput, size_t, fread, (void* b, size_t s, size_t n, FILE* f), (b, s, n, f), true)     \
    X(kInputOutput, size_t, fwrite, (const void* b, size_t s, size_t n, FILE* f), (b, s, n, f),    \
      true)                                                                                        \
    X(kInputOutput, int, fputc, (int c, FILE* f), (c, f), true)                                    \
    X(kInputOutput, int, fputs, (const char* s, FILE* f), (s, f), true)                            \
    X(kInputOutput, int, puts, (const char* s), (s), true)                                         \
    X(kInputOutput, int, fflush, (FILE * f), (f), true)                                            \
    X(kInputOutput, int, vfprintf, (FILE * f, const char* s, va_list a), (f, s, a), true)          \
    X(kInputOutput, int, _read, (int fd, void* b, unsigned n), (fd, b, n), true)                   \
    X(kInputOutput, int, _write, (int fd, const void* b, unsigned n), (fd, b, n), true)            \
    X(kInputOutput, int, _close, (int fd), (fd), true)                                             \
    X(kInputOutput, Socket, socket, (int d, int t, int p), (d, t, p), true)                        \
    X(kInputOutput, int, connect, (Socket s, const SocketAddress* a, int n), (s, a, n), true)      \
    X(kInputOutput, Socket, accept, (Socket s, SocketAddress * a, int* n), (s, a, n), true)        \
    X(kInputOutput, int, send, (Socket s, const char* b, int n, int f), (s, b, n, f), true)        \
    X(kInputOutput, int, recv, (Socket s, char* b, int n, int f), (s, b, n, f), true)              \
    X(kInputOutput, int, sendto,                                                                   \
      (Socket s, const char* b, int n, int f, const SocketAddress* a, int l), (s, b, n, f, a, l),  \
      true)                                                                                        \
    X(kInputOutput, int, recvfrom, (Socket s, char* b, int n, int f, SocketAddress* a, int* l),    \
      (s, b, n, f, a, l), true)

// The function each hook forwards to: what the first patched slot of its name held. It is
// stored before any slot points at the hook.
using Real = std::atomic<void*>;
// The acquire load pairs with the release store in PatchImports. Fn must match the real function's
// signature exactly, as the cast checks nothing.
template <typename Fn> Fn Forward(const Real& real) {
    return reinterpret_cast<Fn>(real.load(std::memory_order_acquire));
}

// For free this gives Hook_free(void* p), which runs Count(kFrees, p != nullptr) and then returns
// real_free's function called with (p); `args` brings its own parentheses. Counting comes before
// the call, so the last error that the real function sets reaches the caller untouched. WINAPI can
// be left out because it changes nothing in 64-bit code.
#define VARNEL_DEFINE(counter, ret, name, params, args, when)                                      \
    Real real_##name{nullptr};                                                                     \
    ret Hook_##name params {                                                                       \
        Count(counter, when);                                                                      \
        return Forward<ret(*) params>(real_##name) args;                                           \
    }
VARNEL_HOOKS(VARNEL_DEFINE)
#undef VARNEL_DEFINE

// The open family takes a mode only when a file may be created.
Real real__open{nullptr};
// Written by hand because the macro list has no way to pass on a variable argument list. The
// double underscore is the macro's own naming: Hook_ followed by _open.
int Hook__open(const char* path, int flags, ...) {
    va_list list;
    va_start(list, flags);
    const int mode = va_arg(list, int);
    va_end(list);
    Count(kInputOutput);
    // The pointer type keeps its ellipsis so that the call is made the way a variadic function
    // expects.
    return Forward<int (*)(const char*, int, ...)>(real__open)(path, flags, mode);
}

Real real__wopen{nullptr};
// The wide-path twin of Hook__open, with a real function of its own because the two names are
// separate imports.
int Hook__wopen(const wchar_t* path, int flags, ...) {
    va_list list;
    va_start(list, flags);
    const int mode = va_arg(list, int);
    va_end(list);
    Count(kInputOutput);
    return Forward<int (*)(const wchar_t*, int, ...)>(real__wopen)(path, flags, mode);
}

// One row of a hook table: the import name to look for, the function to put in the slot, and the
// place that keeps the function it replaced.
struct Hook {
    const char* name;
    void* replacement;
    Real* real;
};

// Builds the row from the same list entry as the hook function, so a name added to the list gets
// both. The trailing comma lets further rows follow the expansion.
#define VARNEL_ENTRY(counter, ret, name, params, args, when)                                       \
    {#name, reinterpret_cast<void*>(&Hook_##name), &real_##name},
// Searched from top to bottom while patching, not while a hooked call runs, so its length costs
// the render thread nothing.
const Hook kCountingHooks[] = {
    VARNEL_HOOKS(VARNEL_ENTRY){"_open", reinterpret_cast<void*>(&Hook__open), &real__open},
    {"_wopen", reinterpret_cast<void*>(&Hook__wopen), &real__wopen}};
#undef VARNEL_ENTRY
#undef VARNEL_HOOKS

// Held while an import table is rewritten. Two threads patching the same page could otherwise save
// each other's temporary protection and restore the wrong one. The counting hooks do not take it,
// so patching never makes a render thread wait here.
std::mutex patching;

// Points the import slots of the given names at the hooks; returns the slots patched. A slot
// whose function is not the one the hook already forwards to (the same name from another DLL,
// with other semantics) stays as it is.
template <std::size_t N> int PatchImports(HMODULE module, const Hook (&hooks)[N]) {
    // A module handle is the address its image is mapped at, and the offsets in its headers are
    // relative to that address.
    auto* const base = reinterpret_cast<std::uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // The module has no import table, so there is nothing to patch.
    if (directory.VirtualAddress == 0)
        return 0;
    int patched = 0;
    // The descriptors, one for each imported DLL, end with a zeroed entry, which the test on Name
    // detects.
    for (auto* d =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         d->Name != 0; ++d) {
        if (d->OriginalFirstThunk == 0)
            continue; // no names to go by
        // Two parallel arrays describe a DLL's imports: this one still holds the names after
        // loading, while the loader has overwritten the one at FirstThunk with function addresses.
        // They must advance together, or a hook would land in another function's slot.
        const auto* names =
            reinterpret_cast<const IMAGE_THUNK_DATA64*>(base + d->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA64*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            // Imported by number, so there is no name to compare. The loop header still moves both
            // pointers on.
            if (IMAGE_SNAP_BY_ORDINAL64(names->u1.Ordinal))
                continue;
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            const char* name = reinterpret_cast<const char*>(byName->Name);
            for (const Hook& hook : hooks) {
                if (std::strcmp(hook.name, name) != 0)
                    continue;
                void* const current = reinterpret_cast<void*>(slots->u1.Function);
                // Patched on an earlier visit: LoadLibrary returns the same handle again for a
                // module that is already loaded.
                if (current == hook.replacement)
                    break;
                // The first slot found for a name finds null here and stores its function. Later
                // the exchange fails and writes the stored function into `expected`. If malloc was
                // first seen at address A, another slot holding A is patched too, but one holding
                // B is left alone, because the hook would send its calls to A.
                void* expected = nullptr;
                if (!hook.real->compare_exchange_strong(expected, current,
                                                        std::memory_order_release) &&
                    expected != current)
                    break;
                // The loader may leave the import table read-only, so the page is made writable
                // for this one store. If that is refused, the slot keeps its function and is not
                // counted as patched.
                DWORD protection = 0;
                if (VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE,
                                   &protection)) {
                    // From here on other threads may enter the hook, which is why the real
                    // function was stored first: Forward would otherwise call null.
                    slots->u1.Function = reinterpret_cast<ULONGLONG>(hook.replacement);
                    // Puts the old protection back. The call needs somewhere to write the
                    // protection it replaces, so the same variable is used again.
                    VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection,
                                   &protection);
                    ++patched;
                }
                break;
            }
        }
    }
    return patched;
}

void PatchIfModule(HMODULE module) {
    // Null means the load failed; returning before any system call keeps the loader's last error
    // for the caller. Modules without the plug-in entry point are left alone, the runtime DLLs
    // among them, so a plug-in's malloc counts once and not again for the HeapAlloc inside it.
    if (module == nullptr || GetProcAddress(module, VARNEL_ENTRY_NAME) == nullptr)
        return;
    // Taken here and not in PatchImports, so a caller must not already hold it: std::mutex cannot
    // be locked twice by one thread.
    const std::lock_guard<std::mutex> lock(patching);
    PatchImports(module, kCountingHooks);
}

// Kept out of the macro list because these hooks patch what was loaded instead of counting, and
// they go into this program's own imports, not into the plug-in modules.
Real real_LoadLibraryA{nullptr};
Real real_LoadLibraryW{nullptr};
Real real_LoadLibraryExA{nullptr};
Real real_LoadLibraryExW{nullptr};

// By the time the real call returns, the module's start-up code has run, so its calls were not
// counted. The patch is in place before the caller gets the handle and can look up the entry
// point.
HMODULE WINAPI Hook_LoadLibraryA(LPCSTR path) {
    const HMODULE module = Forward<decltype(&LoadLibraryA)>(real_LoadLibraryA)(path);
    PatchIfModule(module);
    return module;
}

HMODULE WINAPI Hook_LoadLibraryW(LPCWSTR path) {
    const HMODULE module = Forward<decltype(&LoadLibraryW)>(real_LoadLibraryW)(path);
    PatchIfModule(module);
    return module;
}

// The file handle and flags pass through unchanged, and decltype supplies the pointer type
// together with its calling convention.
HMODULE WINAPI Hook_LoadLibraryExA(LPCSTR path, HANDLE file, DWORD flags) {
    const HMODULE module =
        Forward<decltype(&LoadLibraryExA)>(real_LoadLibraryExA)(path, file, flags);
    PatchIfModule(module);
    return module;
}

HMODULE WINAPI Hook_LoadLibraryExW(LPCWSTR path, HANDLE file, DWORD flags) {
    const HMODULE module =
        Forward<decltype(&LoadLibraryExW)>(real_LoadLibraryExW)(path, file, flags);
    PatchIfModule(module);
    return module;
}

// The program may import just some of these names; Install is content when at least one slot was
// patched.
const Hook kLoaderHooks[] = {
    {"LoadLibraryA", reinterpret_cast<void*>(&Hook_LoadLibraryA), &real_LoadLibraryA},
    {"LoadLibraryW", reinterpret_cast<void*>(&Hook_LoadLibraryW), &real_LoadLibraryW},
    {"LoadLibraryExA", reinterpret_cast<void*>(&Hook_LoadLibraryExA), &real_LoadLibraryExA},
    {"LoadLibraryExW", reinterpret_cast<void*>(&Hook_LoadLibraryExW), &real_LoadLibraryExW},
};

} // namespace

// Each RealtimeProbe constructor calls this, and the once flag makes repeated calls cheap. An
// exception passes through call_once to the caller and leaves the flag unset, so a later call
// tries again.
void Install() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Must precede all patching, since Count reads this slot as soon as a counting hook is
        // reached.
        renderingSlot = TlsAlloc();
        if (renderingSlot == TLS_OUT_OF_INDEXES)
            throw std::runtime_error("no thread-local slot for the render-thread hooks");
        int patched = 0;
        {
            // The inner block releases the lock before PatchIfModule takes it again below; holding
            // it that long would deadlock.
            const std::lock_guard<std::mutex> lock(patching);
            patched = PatchImports(GetModuleHandleW(nullptr), kLoaderHooks);
        }
        // With no loader call hooked, modules loaded later would go unpatched and their counts
        // would stay at zero, which looks just like a clean result. Throwing makes that visible.
        if (patched == 0)
            throw std::runtime_error("cannot hook this program's LoadLibrary imports");
        // Done after the loader hooks are set, so a module that another thread loads meanwhile is
        // caught by one route or the other; being caught by both does no harm.
        HMODULE modules[1024];
        DWORD bytes = 0;
        if (EnumProcessModules(GetCurrentProcess(), modules, sizeof modules, &bytes)) {
            // `bytes` is the size needed for all modules, not the size written. With 1500 modules
            // of 8 bytes each it is 12000, which gives 1500 entries, so the second test stops at
            // the array's 1024.
            for (DWORD i = 0; i < bytes / sizeof(HMODULE) && i < 1024; ++i)
                PatchIfModule(modules[i]);
        }
    });
}

// Any non-null value would do, as Count tests for null alone. Marks do not nest: one Leave ends
// the marking however many Enter calls came before. RenderCounted puts the pair around a single
// Render call, which keeps the caller's own allocations out of the totals.
void Enter() {
    TlsSetValue(renderingSlot, reinterpret_cast<void*>(1));
}

void Leave() {
    TlsSetValue(renderingSlot, nullptr);
}

// `out` needs room for kCounterCount values. The counters are read one after another, so calls on
// other threads may fall between two reads; a thread does see all of its own earlier counts.
void Counts(long* out) {
    for (int i = 0; i < kCounterCount; ++i)
        out[i] = counters[i].load(std::memory_order_relaxed);
}

} // namespace varnel::validate::rthooks
