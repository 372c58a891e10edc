#include "Interrupts.h"

#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>

namespace varnel::host {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Read by the handler, so only what it may safely read: fixed storage and atomic flags.
char gRemovePath[PATH_MAX];
volatile std::sig_atomic_t gRemoveArmed = 0;
volatile std::sig_atomic_t gLineOpen = 0;

// The mask before the outermost block of this thread.
thread_local sigset_t tlsUnblocked;
thread_local int tlsBlockDepth = 0;

void OnInterrupt(int signal) {
    if (gRemoveArmed)
        unlink(gRemovePath);
    if (gLineOpen) {
        const ssize_t ignored = write(STDERR_FILENO, "\n", 1);
        (void)ignored;
    }
    // SA_RESETHAND restored the default action; the signal, held back while this handler runs,
    // ends the process as soon as it returns.
    raise(signal);
}

sigset_t InterruptSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kSignals)
        sigaddset(&set, s);
    return set;
}

} // namespace

void InstallInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    action.sa_mask = InterruptSet();
    action.sa_flags = SA_RESETHAND;
    for (int s : kSignals) {
        struct sigaction old {};
        // A signal ignored by whoever started us (nohup) stays ignored.
        if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        sigaction(s, &action, nullptr);
    }
}

InterruptBlock::InterruptBlock() {
    if (tlsBlockDepth++ > 0)
        return;
    const sigset_t set = InterruptSet();
    sigprocmask(SIG_BLOCK, &set, &tlsUnblocked);
}

InterruptBlock::~InterruptBlock() {
    if (--tlsBlockDepth == 0)
        sigprocmask(SIG_SETMASK, &tlsUnblocked, nullptr);
}

bool RemoveOnInterrupt(const char* path) {
    if (std::strlen(path) >= sizeof gRemovePath)
        return false;
    std::strcpy(gRemovePath, path);
    gRemoveArmed = 1;
    return true;
}

void KeepOnInterrupt() {
    gRemoveArmed = 0;
}

void SetLineOpen(bool open) {
    gLineOpen = open ? 1 : 0;
}

} // namespace varnel::host
