/*
 * Counts allocations, frees and mutex locks per thread by replacing the global operator new and
 * delete and by defining pthread_mutex_lock in the program. The hooks write to a thread-local set
 * of counters, and the probe object is only a switch for it: construction resets and starts the
 * counting, destruction resets and stops it. Probes on one thread must therefore not overlap, and
 * a probe must be read on the thread that made it.
 */
#include "AllocationProbe.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace varnel::test {

namespace {

struct ThreadCounters {
    bool counting = false;
    std::int64_t allocations = 0;
    std::int64_t frees = 0;
    std::int64_t locks = 0;
    // Zero means disarmed. With 3, two allocations succeed, the third throws, and later ones
    // succeed again.
    std::int64_t failCountdown = 0;
    bool failed = false;
};

thread_local ThreadCounters counters;

void* Allocate(std::size_t size, std::size_t alignment) {
    if (counters.counting) {
        // Counted before the failure check, so the allocation made to fail is included.
        ++counters.allocations;
        if (counters.failCountdown > 0 && --counters.failCountdown == 0) {
            counters.failed = true;
            throw std::bad_alloc();
        }
    }
    // malloc(0) may return null, which would be taken for a failure below, while operator new must
    // return a real pointer even for size zero.
    if (size == 0)
        size = 1;
    // aligned_alloc wants a multiple of the alignment: 100 bytes at 64 become 128. The plain forms
    // pass alignment 0 and go to malloc.
    void* p = alignment > alignof(std::max_align_t)
                  ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                  : std::malloc(size);
    if (!p)
        throw std::bad_alloc();
    return p;
}

// free() takes memory from both malloc and aligned_alloc, so every form of delete can end here.
// Deleting null is not counted.
void Free(void* p) noexcept {
    if (p && counters.counting)
        ++counters.frees;
    std::free(p);
}

} // namespace

AllocationProbe::AllocationProbe() {
    counters = {};
    counters.counting = true;
}

AllocationProbe::~AllocationProbe() {
    counters = {};
}

std::int64_t AllocationProbe::Allocations() const {
    return counters.allocations;
}

std::int64_t AllocationProbe::Frees() const {
    return counters.frees;
}

std::int64_t AllocationProbe::Locks() const {
    return counters.locks;
}

void AllocationProbe::FailAllocation(std::int64_t n) {
    counters.failCountdown = n;
    counters.failed = false;
}

bool AllocationProbe::Failed() const {
    return counters.failed;
}

} // namespace varnel::test

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex) {
    using LockFn = int (*)(pthread_mutex_t*);
    // RTLD_NEXT finds the next definition after this one, the real function; a plain call by name
    // would recurse.
    static const auto real = reinterpret_cast<LockFn>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    if (varnel::test::counters.counting)
        ++varnel::test::counters.locks;
    return real(mutex);
}

using varnel::test::Allocate;
using varnel::test::Free;

void* operator new(std::size_t size) {
    return Allocate(size, 0);
}
void* operator new[](std::size_t size) {
    return Allocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return Allocate(size, static_cast<std::size_t>(alignment));
}
// This form may not throw, so a failure, including an armed one, becomes null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, 0);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, 0);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    Free(p);
}
void operator delete[](void* p) noexcept {
    Free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    Free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    Free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    Free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    Free(p);
}
