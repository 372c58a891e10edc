// What the DLL's statically linked C and C++ runtime holds, given back when a host unloads it.
//
// winpthreads and libgcc's emulated thread-locals, linked in statically, keep a record per thread
// that has used them, lazily made bodies of mutexes and condition variables (std::mutex never
// destroys its own), a key table and a TLS slot; winpthreads' own unload cleanup does nothing.
// That was about 2.6 KiB, 20 heap blocks, one TLS slot and two handles per load, and a host that
// loads the module for every scan and project would run out of TLS slots after about a thousand
// loads. So the module's allocations come from a heap of its own, destroyed at unload, its TLS
// slots, critical sections and semaphores are recorded and given back, and the unloading thread
// is ended for winpthreads as a thread's end would.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace {

// Each block starts with a header: its tag (the block's address mixed with the heap's handle)
// tells our blocks from those the system's C runtime made and handed us (msvcrt's _strdup and
// _wgetcwd allocate for the caller), which go back to its free. 16 bytes keep the 16-byte
// alignment of the blocks.
struct alignas(16) BlockHeader {
    std::uintptr_t tag;
};
static_assert(sizeof(BlockHeader) == 16);

std::atomic<HANDLE> moduleHeap{nullptr};

HANDLE Heap() {
    HANDLE heap = moduleHeap.load(std::memory_order_acquire);
    if (heap != nullptr)
        return heap;
    const HANDLE fresh = HeapCreate(0, 0, 0);
    if (fresh == nullptr)
        return nullptr;
    if (!moduleHeap.compare_exchange_strong(heap, fresh, std::memory_order_acq_rel)) {
        HeapDestroy(fresh); // another thread was first
        return heap;
    }
    return fresh;
}

std::uintptr_t TagOf(const void* user) {
    return reinterpret_cast<std::uintptr_t>(user) ^
           reinterpret_cast<std::uintptr_t>(moduleHeap.load(std::memory_order_relaxed)) ^
           0x5A17C0DE9E3779B9ull;
}

BlockHeader* HeaderOf(void* user) {
    return static_cast<BlockHeader*>(user) - 1;
}

bool Ours(void* user) {
    return moduleHeap.load(std::memory_order_acquire) != nullptr &&
           HeaderOf(user)->tag == TagOf(user);
}

void* Tagged(void* block) {
    if (block == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    auto* header = static_cast<BlockHeader*>(block);
    void* user = header + 1;
    header->tag = TagOf(user);
    return user;
}

void* Allocate(std::size_t size, DWORD flags) {
    const HANDLE heap = Heap();
    if (heap == nullptr || size > SIZE_MAX - sizeof(BlockHeader)) {
        errno = ENOMEM;
        return nullptr;
    }
    return Tagged(HeapAlloc(heap, flags, size + sizeof(BlockHeader)));
}

// The system's C runtime function NAME, looked up once (no guarded static: this is below
// everything that could use one). Both look-ups take the system loader's lock, so the module's
// entry point makes them all at load: a first CloseHandle on a thread that holds one of our locks
// would otherwise wait for an unload that holds the loader's lock and waits for ours.
template <typename Function>
Function SystemFunction(std::atomic<Function>& cache, const wchar_t* library, const char* name) {
    Function function = cache.load(std::memory_order_acquire);
    if (function == nullptr) {
        function = reinterpret_cast<Function>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(library), name)));
        cache.store(function, std::memory_order_release);
    }
    return function;
}

std::atomic<void(__cdecl*)(void*)> systemFree{nullptr};
std::atomic<void*(__cdecl*)(void*, std::size_t)> systemRealloc{nullptr};

} // namespace

// The C runtime's allocation functions for everything linked into the module (operator new,
// the C++ library, winpthreads, FreeType, libpng); the import library's are not linked then.
extern "C" {

void* __cdecl malloc(std::size_t size) {
    return Allocate(size, 0);
}

void* __cdecl calloc(std::size_t count, std::size_t size) {
    if (size != 0 && count > SIZE_MAX / size) {
        errno = ENOMEM;
        return nullptr;
    }
    return Allocate(count * size, HEAP_ZERO_MEMORY);
}

void __cdecl free(void* user) {
    if (user == nullptr)
        return;
    if (Ours(user)) {
        BlockHeader* header = HeaderOf(user);
        header->tag = 0;
        HeapFree(moduleHeap.load(std::memory_order_relaxed), 0, header);
    } else {
        SystemFunction(systemFree, L"msvcrt.dll", "free")(user);
    }
}

void* __cdecl realloc(void* user, std::size_t size) {
    if (user == nullptr)
        return malloc(size);
    if (!Ours(user))
        return SystemFunction(systemRealloc, L"msvcrt.dll", "realloc")(user, size);
    if (size == 0) {
        free(user);
        return nullptr;
    }
    if (size > SIZE_MAX - sizeof(BlockHeader)) {
        errno = ENOMEM;
        return nullptr;
    }
    void* block = HeapReAlloc(moduleHeap.load(std::memory_order_relaxed), 0, HeaderOf(user),
                              size + sizeof(BlockHeader));
    return Tagged(block); // on failure the old block stays, as realloc's does
}

} // extern "C"

namespace {

// The TLS slots that the module's code took and has not given back, each as its index + 1 (0 is
// a free entry). Few ever exist: one of winpthreads', one of the runtime's.
std::atomic<DWORD> trackedSlots[32];
SRWLOCK slotsLock = SRWLOCK_INIT;

std::atomic<DWORD(WINAPI*)()> systemTlsAlloc{nullptr};
std::atomic<BOOL(WINAPI*)(DWORD)> systemTlsFree{nullptr};

DWORD WINAPI TrackedTlsAlloc() {
    const DWORD index = SystemFunction(systemTlsAlloc, L"kernel32.dll", "TlsAlloc")();
    if (index == TLS_OUT_OF_INDEXES)
        return index;
    AcquireSRWLockExclusive(&slotsLock);
    for (auto& slot : trackedSlots) {
        if (slot.load(std::memory_order_relaxed) == 0) {
            slot.store(index + 1, std::memory_order_relaxed);
            break;
        }
    }
    ReleaseSRWLockExclusive(&slotsLock);
    return index;
}

BOOL WINAPI TrackedTlsFree(DWORD index) {
    AcquireSRWLockExclusive(&slotsLock);
    for (auto& slot : trackedSlots) {
        if (slot.load(std::memory_order_relaxed) == index + 1)
            slot.store(0, std::memory_order_relaxed);
    }
    ReleaseSRWLockExclusive(&slotsLock);
    return SystemFunction(systemTlsFree, L"kernel32.dll", "TlsFree")(index);
}

// The critical sections and semaphores that the module's code made and has not given back:
// winpthreads makes three of the one and two of the other for each condition variable it uses,
// among them those of its static read-write lock of thread keys, which is never destroyed.
// A growing array from the module's heap, under the slots' lock.
class LiveObjects {
public:
    void Add(void* object) {
        AcquireSRWLockExclusive(&slotsLock);
        if (count_ == capacity_) {
            const std::size_t capacity = capacity_ == 0 ? 64 : capacity_ * 2;
            void* grown = objects_ == nullptr
                              ? HeapAlloc(Heap(), 0, capacity * sizeof *objects_)
                              : HeapReAlloc(Heap(), 0, objects_, capacity * sizeof *objects_);
            if (grown != nullptr) {
                objects_ = static_cast<void**>(grown);
                capacity_ = capacity;
            }
        }
        if (count_ < capacity_) // without room it is only not given back at unload
            objects_[count_++] = object;
        ReleaseSRWLockExclusive(&slotsLock);
    }

    bool Remove(void* object) {
        AcquireSRWLockExclusive(&slotsLock);
        bool found = false;
        for (std::size_t i = count_; i-- > 0;) {
            if (objects_[i] == object) {
                objects_[i] = objects_[--count_];
                found = true;
                break;
            }
        }
        ReleaseSRWLockExclusive(&slotsLock);
        return found;
    }

    // The last one left, taken off the list; nullptr when none is.
    void* TakeLast() {
        AcquireSRWLockExclusive(&slotsLock);
        void* object = count_ > 0 ? objects_[--count_] : nullptr;
        ReleaseSRWLockExclusive(&slotsLock);
        return object;
    }

    // The array goes with the heap.
    void Forget() { objects_ = nullptr, count_ = capacity_ = 0; }

private:
    void** objects_ = nullptr;
    std::size_t count_ = 0;
    std::size_t capacity_ = 0;
};

LiveObjects liveSections;
LiveObjects liveSemaphores;

std::atomic<void(WINAPI*)(CRITICAL_SECTION*)> systemInitializeSection{nullptr};
std::atomic<void(WINAPI*)(CRITICAL_SECTION*)> systemDeleteSection{nullptr};
std::atomic<HANDLE(WINAPI*)(SECURITY_ATTRIBUTES*, LONG, LONG, const char*)> systemCreateSemaphore{
    nullptr};
std::atomic<BOOL(WINAPI*)(HANDLE)> systemCloseHandle{nullptr};

void WINAPI TrackedInitializeCriticalSection(CRITICAL_SECTION* section) {
    SystemFunction(systemInitializeSection, L"kernel32.dll", "InitializeCriticalSection")(section);
    liveSections.Add(section);
}

void WINAPI TrackedDeleteCriticalSection(CRITICAL_SECTION* section) {
    liveSections.Remove(section);
    SystemFunction(systemDeleteSection, L"kernel32.dll", "DeleteCriticalSection")(section);
}

HANDLE WINAPI TrackedCreateSemaphoreA(SECURITY_ATTRIBUTES* security, LONG initial, LONG maximum,
                                      const char* name) {
    const HANDLE semaphore = SystemFunction(systemCreateSemaphore, L"kernel32.dll",
                                            "CreateSemaphoreA")(security, initial, maximum, name);
    if (semaphore != nullptr)
        liveSemaphores.Add(semaphore);
    return semaphore;
}

BOOL WINAPI TrackedCloseHandle(HANDLE handle) {
    liveSemaphores.Remove(handle);
    return SystemFunction(systemCloseHandle, L"kernel32.dll", "CloseHandle")(handle);
}

} // namespace

// The import slots through which every call of the module to these functions goes,
// winpthreads' included; the import library's are not linked then.
extern "C" {
extern decltype(&TrackedTlsAlloc) __imp_TlsAlloc;
extern decltype(&TrackedTlsFree) __imp_TlsFree;
extern decltype(&TrackedInitializeCriticalSection) __imp_InitializeCriticalSection;
extern decltype(&TrackedDeleteCriticalSection) __imp_DeleteCriticalSection;
extern decltype(&TrackedCreateSemaphoreA) __imp_CreateSemaphoreA;
extern decltype(&TrackedCloseHandle) __imp_CloseHandle;
decltype(&TrackedTlsAlloc) __imp_TlsAlloc = &TrackedTlsAlloc;
decltype(&TrackedTlsFree) __imp_TlsFree = &TrackedTlsFree;
decltype(&TrackedInitializeCriticalSection) __imp_InitializeCriticalSection =
    &TrackedInitializeCriticalSection;
decltype(&TrackedDeleteCriticalSection) __imp_DeleteCriticalSection = &TrackedDeleteCriticalSection;
decltype(&TrackedCreateSemaphoreA) __imp_CreateSemaphoreA = &TrackedCreateSemaphoreA;
decltype(&TrackedCloseHandle) __imp_CloseHandle = &TrackedCloseHandle;

// winpthreads' TLS callback, whose thread-end step frees the calling thread's record and runs
// its keys' destructors (those of the emulated thread-locals among them).
extern PIMAGE_TLS_CALLBACK __xl_f;
BOOL WINAPI DllMainCRTStartup(HANDLE module, DWORD reason, LPVOID reserved);

// The module's entry point (linked with --entry): the C runtime's, and after its unload step,
// when nothing of the module runs any more, what the runtime left.
BOOL WINAPI VarnelModuleEntry(HANDLE module, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        SystemFunction(systemFree, L"msvcrt.dll", "free");
        SystemFunction(systemRealloc, L"msvcrt.dll", "realloc");
        SystemFunction(systemTlsAlloc, L"kernel32.dll", "TlsAlloc");
        SystemFunction(systemTlsFree, L"kernel32.dll", "TlsFree");
        SystemFunction(systemInitializeSection, L"kernel32.dll", "InitializeCriticalSection");
        SystemFunction(systemDeleteSection, L"kernel32.dll", "DeleteCriticalSection");
        SystemFunction(systemCreateSemaphore, L"kernel32.dll", "CreateSemaphoreA");
        SystemFunction(systemCloseHandle, L"kernel32.dll", "CloseHandle");
    }
    const BOOL result = DllMainCRTStartup(module, reason, reserved);
    // At the process's end (reserved set) other threads may have stopped anywhere: nothing is
    // given back then, as the system takes it all.
    if (reason != DLL_PROCESS_DETACH || reserved != nullptr)
        return result;
    if (__xl_f != nullptr)
        __xl_f(module, DLL_THREAD_DETACH, nullptr);
    for (auto& slot : trackedSlots) {
        if (const DWORD entry = slot.exchange(0, std::memory_order_relaxed); entry != 0)
            SystemFunction(systemTlsFree, L"kernel32.dll", "TlsFree")(entry - 1);
    }
    while (void* section = liveSections.TakeLast())
        SystemFunction(systemDeleteSection, L"kernel32.dll",
                       "DeleteCriticalSection")(static_cast<CRITICAL_SECTION*>(section));
    while (void* semaphore = liveSemaphores.TakeLast())
        SystemFunction(systemCloseHandle, L"kernel32.dll", "CloseHandle")(semaphore);
    liveSections.Forget();
    liveSemaphores.Forget();

    if (const HANDLE heap = moduleHeap.exchange(nullptr, std::memory_order_acq_rel))
        HeapDestroy(heap);
    return result;
}

} // extern "C"
