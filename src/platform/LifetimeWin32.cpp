#include "platform/ThreadEnd.h"

#include "platform/Lifetime.h"

#include <cstdlib>

#include <atomic>
#include <thread>

#include <pthread.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace varnel::platform {

namespace {

// The queue lives in a slot of the system's thread-local storage, which a thread's end and the
// module's unload can look at without the C++ runtime's thread-exit machinery: a thread_local
// with a destructor would make libstdc++ pin the module until every such thread had ended.
std::atomic<DWORD> slot{TLS_OUT_OF_INDEXES};
bool processEnding = false;

DWORD Slot() {
    DWORD index = slot.load(std::memory_order_acquire);
    if (index != TLS_OUT_OF_INDEXES)
        return index;
    const DWORD fresh = TlsAlloc();
    if (slot.compare_exchange_strong(index, fresh, std::memory_order_acq_rel))
        return fresh;
    TlsFree(fresh); // another thread was first
    return index;
}

// Called by the loader for every thread's end, in a program and in a DLL alike, and before the
// DLL's own entry point at its unload.
void NTAPI OnThreadOrProcess(PVOID, DWORD reason, PVOID reserved) {
    if (reason == DLL_PROCESS_DETACH) {
        // Not FreeLibrary but the process's end: the other threads are gone already, perhaps
        // in the middle of the runtime; nothing is ended then.
        processEnding = reserved != nullptr;
        // Before the module's static destructors, which other threads must no longer reach.
        if (!processEnding)
            EndOtherThreadsForUnload();
        return;
    }
    if (reason != DLL_THREAD_DETACH)
        return;
    const DWORD index = slot.load(std::memory_order_acquire);
    if (index == TLS_OUT_OF_INDEXES)
        return;
    if (auto* queue = static_cast<ThreadQueue*>(TlsGetValue(index)); queue != nullptr) {
        TlsSetValue(index, nullptr);
        ThreadEnded(queue);
    }
}

} // namespace

ThreadQueue* BoundQueue() {
    return static_cast<ThreadQueue*>(TlsGetValue(Slot()));
}

void BindQueue(ThreadQueue* queue) {
    TlsSetValue(Slot(), queue);
}

} // namespace varnel::platform

// A DLL linked statically against libstdc++ has an emergency pool for exceptions of its own,
// which the library never frees; this does.
namespace __gnu_cxx {
void __freeres() noexcept;
}

namespace varnel::platform {

namespace {

void EndWithModule() {
    if (processEnding)
        return;
    EndRuntime();
    const DWORD index = slot.exchange(TLS_OUT_OF_INDEXES, std::memory_order_acq_rel);
    if (index != TLS_OUT_OF_INDEXES)
        TlsFree(index);
    __gnu_cxx::__freeres();
}

} // namespace

void ParkThreadForUnload() {
    for (;;)
        Sleep(INFINITE);
}

void EndParkedThread(std::thread& thread) {
    // Parked, or stuck in a callback past all waiting: either way it must not outlive the code.
    const auto handle = static_cast<HANDLE>(pthread_gethandle(thread.native_handle()));
    TerminateThread(handle, 0);
    WaitForSingleObject(handle, 2000);
    thread.detach();
}

void EndRuntimeWithModule() {
    // A DLL's atexit list runs at its unload, last registered first.
    std::atexit(&EndWithModule);
}

} // namespace varnel::platform

// Between the C runtime's own callbacks (.CRT$XLA to .CRT$XLD) and winpthreads' (.CRT$XLF).
extern "C" __attribute__((section(".CRT$XLE"), used))
const PIMAGE_TLS_CALLBACK varnelThreadEndCallback = &varnel::platform::OnThreadOrProcess;
