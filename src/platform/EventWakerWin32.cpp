#include "platform/EventWaker.h"

#include <cstdio>
#include <cstdlib>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace varnel::platform {

namespace {

HANDLE Handle(std::intptr_t native) {
    return reinterpret_cast<HANDLE>(native);
}

} // namespace

// An auto-reset event: it stays signalled until one wait takes it, as a drained eventfd.
EventWaker::EventWaker()
    : native_(reinterpret_cast<std::intptr_t>(CreateEventW(nullptr, FALSE, FALSE, nullptr))) {
    if (native_ == 0) {
        std::fprintf(stderr, "varnel: CreateEvent failed (%lu)\n", GetLastError());
        std::abort(); // without it no thread could ever be woken
    }
}

EventWaker::~EventWaker() {
    CloseHandle(Handle(native_));
}

void EventWaker::Raise() {
    SetEvent(Handle(native_));
}

void EventWaker::Drain() {
    WaitForSingleObject(Handle(native_), 0);
}

void EventWaker::Wait(int timeoutMs) {
    WaitForSingleObject(Handle(native_), timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
}

} // namespace varnel::platform
