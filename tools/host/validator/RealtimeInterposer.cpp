// Preloaded into a check's process: counts the calls that a render thread must never make
// (allocation, locking, sleeping, file and socket input/output) on threads that have marked
// themselves as rendering. The validator finds the entry points below with dlsym.
#include <dlfcn.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/uio.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <new>

extern "C" {
// The allocation wrappers below forward to glibc's own allocator through these names instead of
// looking it up with dlsym. dlsym can allocate, which would enter malloc again before it had a
// real function to call.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {

// The order is part of the interface: varnel_rt_counts writes the counters by index, and
// RealtimeProbe::Read takes slots 0 to 4 to mean the same things. A counter added here makes the
// output longer, so the array of five there must grow with it.
enum Counter { kAllocations, kFrees, kLocks, kSleeps, kInputOutput, kCounterCount };

// Shared by every thread and never reset, so a caller takes one reading before the work and one
// after it and compares them. Static storage starts at zero without a constructor having to run
// first, which matters because malloc is called very early in a process.
std::atomic<long> counters[kCounterCount];

// Initial-exec: a general-dynamic TLS access may itself allocate on a new thread.
__thread bool rendering __attribute__((tls_model("initial-exec"))) = false;

// Runs inside malloc and the other wrappers, so it must not call anything that is itself wrapped.
// Relaxed order is enough because the counters are independent tallies and no other data is
// published through them.
inline void Count(Counter counter) {
    if (rendering)
        counters[counter].fetch_add(1, std::memory_order_relaxed);
}

// RTLD_NEXT searches only the libraries after this one in the load order. A plain lookup would
// find the wrapper itself, and the forwarded call would recurse without end.
template <typename Fn> Fn Next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

// Marks the calling thread only; helper threads that a module starts stay uncounted unless they
// call this too. It is a flag and not a depth, so after two enters a single leave ends the
// counting. The C linkage keeps the name unmangled for dlsym.
__attribute__((visibility("default"))) void varnel_rt_enter() {
    rendering = true;
}

// Ends counting on the calling thread and leaves the totals as they are, so they can be read
// afterwards.
__attribute__((visibility("default"))) void varnel_rt_leave() {
    rendering = false;
}

// Allocations, frees, locks, sleeps and input/output calls counted so far, in this order.
__attribute__((visibility("default"))) void varnel_rt_counts(long* out) {
    // The caller's array must hold kCounterCount values, five at present. Each counter is loaded
    // on its own, so while another thread is rendering the five values need not belong to one
    // moment.
    for (int i = 0; i < kCounterCount; ++i)
        out[i] = counters[i].load(std::memory_order_relaxed);
}

__attribute__((visibility("default"))) void* malloc(std::size_t size) {
    // Counted before the call, so an allocation that fails still counts as an attempt.
    Count(kAllocations);
    return __libc_malloc(size);
}

__attribute__((visibility("default"))) void* calloc(std::size_t count, std::size_t size) {
    Count(kAllocations);
    return __libc_calloc(count, size);
}

__attribute__((visibility("default"))) void* realloc(void* p, std::size_t size) {
    // One realloc is one allocation, whether it grows in place, moves the block or releases it;
    // nothing is added to kFrees.
    Count(kAllocations);
    return __libc_realloc(p, size);
}

__attribute__((visibility("default"))) void* aligned_alloc(std::size_t alignment,
                                                           std::size_t size) {
    Count(kAllocations);
    // glibc's free accepts blocks from memalign, so the aligned forms need no release function of
    // their own.
    return __libc_memalign(alignment, size);
}

__attribute__((visibility("default"))) void* memalign(std::size_t alignment, std::size_t size) {
    Count(kAllocations);
    return __libc_memalign(alignment, size);
}

__attribute__((visibility("default"))) int posix_memalign(void** out, std::size_t alignment,
                                                          std::size_t size) {
    Count(kAllocations);
    void* p = __libc_memalign(alignment, size);
    // posix_memalign reports failure by its return value, and the caller's pointer is left
    // untouched in that case.
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}

__attribute__((visibility("default"))) void free(void* p) {
    // free(nullptr) does nothing, so it is not held against a render thread.
    if (p)
        Count(kFrees);
    __libc_free(p);
}

// Locks and waits.
#define VARNEL_FORWARD(ret, name, counter, params, args)                                           \
    __attribute__((visibility("default"))) ret name params {                                       \
        using Fn = ret(*) params;                                                                  \
        static const Fn real = Next<Fn>(#name);                                                    \
        Count(counter);                                                                            \
        return real args;                                                                          \
    }

// Each use defines a wrapper with the system function's signature. The static pointer is resolved
// by dlsym on the first call and reused after that. What is counted is the call and not its
// effect: a lock nobody else holds counts, and so does an fread served wholly from the stream's
// buffer. pthread_mutex_trylock and the unlock functions are not listed, so they add nothing.
VARNEL_FORWARD(int, pthread_mutex_lock, kLocks, (pthread_mutex_t * m), (m))
VARNEL_FORWARD(int, pthread_mutex_timedlock, kLocks,
               (pthread_mutex_t * m, const struct timespec* t), (m, t))
VARNEL_FORWARD(int, pthread_rwlock_rdlock, kLocks, (pthread_rwlock_t * l), (l))
VARNEL_FORWARD(int, pthread_rwlock_wrlock, kLocks, (pthread_rwlock_t * l), (l))
VARNEL_FORWARD(int, pthread_cond_wait, kLocks, (pthread_cond_t * c, pthread_mutex_t* m), (c, m))
VARNEL_FORWARD(int, nanosleep, kSleeps, (const struct timespec* t, struct timespec* r), (t, r))
VARNEL_FORWARD(int, clock_nanosleep, kSleeps,
               (clockid_t c, int f, const struct timespec* t, struct timespec* r), (c, f, t, r))
VARNEL_FORWARD(int, usleep, kSleeps, (useconds_t u), (u))
VARNEL_FORWARD(unsigned, sleep, kSleeps, (unsigned s), (s))
VARNEL_FORWARD(ssize_t, read, kInputOutput, (int fd, void* b, size_t n), (fd, b, n))
VARNEL_FORWARD(ssize_t, write, kInputOutput, (int fd, const void* b, size_t n), (fd, b, n))
VARNEL_FORWARD(ssize_t, pread, kInputOutput, (int fd, void* b, size_t n, off_t o), (fd, b, n, o))
VARNEL_FORWARD(ssize_t, pwrite, kInputOutput, (int fd, const void* b, size_t n, off_t o),
               (fd, b, n, o))
VARNEL_FORWARD(ssize_t, readv, kInputOutput, (int fd, const struct iovec* v, int n), (fd, v, n))
VARNEL_FORWARD(ssize_t, writev, kInputOutput, (int fd, const struct iovec* v, int n), (fd, v, n))
VARNEL_FORWARD(int, close, kInputOutput, (int fd), (fd))
VARNEL_FORWARD(ssize_t, __read_chk, kInputOutput, (int fd, void* b, size_t n, size_t l),
               (fd, b, n, l))
VARNEL_FORWARD(int, __open_2, kInputOutput, (const char* p, int f), (p, f))
VARNEL_FORWARD(int, __open64_2, kInputOutput, (const char* p, int f), (p, f))
VARNEL_FORWARD(int, socket, kInputOutput, (int d, int t, int p), (d, t, p))
VARNEL_FORWARD(int, connect, kInputOutput, (int s, const struct sockaddr* a, socklen_t l),
               (s, a, l))
VARNEL_FORWARD(int, accept, kInputOutput, (int s, struct sockaddr* a, socklen_t* l), (s, a, l))
VARNEL_FORWARD(ssize_t, send, kInputOutput, (int s, const void* b, size_t n, int f), (s, b, n, f))
VARNEL_FORWARD(ssize_t, sendto, kInputOutput,
               (int s, const void* b, size_t n, int f, const struct sockaddr* a, socklen_t l),
               (s, b, n, f, a, l))
VARNEL_FORWARD(ssize_t, recv, kInputOutput, (int s, void* b, size_t n, int f), (s, b, n, f))
VARNEL_FORWARD(ssize_t, recvfrom, kInputOutput,
               (int s, void* b, size_t n, int f, struct sockaddr* a, socklen_t* l),
               (s, b, n, f, a, l))
VARNEL_FORWARD(FILE*, fopen, kInputOutput, (const char* p, const char* m), (p, m))
VARNEL_FORWARD(FILE*, fopen64, kInputOutput, (const char* p, const char* m), (p, m))
VARNEL_FORWARD(size_t, fread, kInputOutput, (void* b, size_t s, size_t n, FILE* f), (b, s, n, f))
VARNEL_FORWARD(size_t, fwrite, kInputOutput, (const void* b, size_t s, size_t n, FILE* f),
               (b, s, n, f))
#undef VARNEL_FORWARD

// The open family takes a mode only when a file may be created.
#define VARNEL_FORWARD_OPEN(name, params, args)                                                    \
    __attribute__((visibility("default"))) int name params {                                       \
        va_list list;                                                                              \
        va_start(list, flags);                                                                     \
        const unsigned mode = va_arg(list, unsigned);                                              \
        va_end(list);                                                                              \
        using Fn = int (*)(...);                                                                   \
        static const Fn real = Next<Fn>(#name);                                                    \
        Count(kInputOutput);                                                                       \
        return real args;                                                                          \
    }

VARNEL_FORWARD_OPEN(open, (const char* path, int flags, ...), (path, flags, mode))
VARNEL_FORWARD_OPEN(open64, (const char* path, int flags, ...), (path, flags, mode))
VARNEL_FORWARD_OPEN(openat, (int dir, const char* path, int flags, ...), (dir, path, flags, mode))
#undef VARNEL_FORWARD_OPEN

} // extern "C"

// The C++ allocation functions are counted apart from malloc so that a module that calls
// operator new is caught even where the library's new does not go through malloc.
namespace {

// Common body of the four throwing forms of operator new; an alignment of 0 asks for the default.
// Where max_align_t is aligned to 16, a request for 64 goes to memalign, while 0 or 16 goes to
// malloc. Calling the __libc_ functions directly, and not the malloc above, keeps one new from
// counting twice.
void* New(std::size_t size, std::size_t alignment) {
    Count(kAllocations);
    // operator new must return a non-null pointer even for zero bytes, which malloc(0) does not
    // promise.
    if (size == 0)
        size = 1;
    void* p = alignment > alignof(std::max_align_t) ? __libc_memalign(alignment, size)
                                                    : __libc_malloc(size);
    if (!p)
        throw std::bad_alloc();
    return p;
}

// Takes blocks from both branches of New, since __libc_free handles either, so neither size nor
// alignment is needed. Deleting a null pointer is legal and not counted.
void Delete(void* p) noexcept {
    if (p)
        Count(kFrees);
    __libc_free(p);
}

} // namespace

// Default visibility exports the operators, so that the dynamic linker can bind a module's calls
// to them ahead of the C++ library's own.
#define VARNEL_VISIBLE __attribute__((visibility("default")))
VARNEL_VISIBLE void* operator new(std::size_t n) {
    return New(n, 0);
}
VARNEL_VISIBLE void* operator new[](std::size_t n) {
    return New(n, 0);
}
// The compiler picks the align_val_t forms for types aligned more strictly than plain new
// guarantees.
VARNEL_VISIBLE void* operator new(std::size_t n, std::align_val_t a) {
    return New(n, static_cast<std::size_t>(a));
}
VARNEL_VISIBLE void* operator new[](std::size_t n, std::align_val_t a) {
    return New(n, static_cast<std::size_t>(a));
}
// Must return null on failure where New would throw, so it repeats the counting and the zero-size
// rule itself.
VARNEL_VISIBLE void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    Count(kAllocations);
    return __libc_malloc(n ? n : 1);
}
VARNEL_VISIBLE void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    Count(kAllocations);
    return __libc_malloc(n ? n : 1);
}
VARNEL_VISIBLE void operator delete(void* p) noexcept {
    Delete(p);
}
VARNEL_VISIBLE void operator delete[](void* p) noexcept {
    Delete(p);
}
// The size is ignored: the allocator knows the length of its own blocks.
VARNEL_VISIBLE void operator delete(void* p, std::size_t) noexcept {
    Delete(p);
}
VARNEL_VISIBLE void operator delete[](void* p, std::size_t) noexcept {
    Delete(p);
}
VARNEL_VISIBLE void operator delete(void* p, std::align_val_t) noexcept {
    Delete(p);
}
VARNEL_VISIBLE void operator delete[](void* p, std::align_val_t) noexcept {
    Delete(p);
}
VARNEL_VISIBLE void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    Delete(p);
}
VARNEL_VISIBLE void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    Delete(p);
}
// Called when a constructor throws inside a new (std::nothrow) expression, to release the memory
// just obtained.
VARNEL_VISIBLE void operator delete(void* p, const std::nothrow_t&) noexcept {
    Delete(p);
}
VARNEL_VISIBLE void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Delete(p);
}
#undef VARNEL_VISIBLE
