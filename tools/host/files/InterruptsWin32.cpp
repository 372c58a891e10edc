// The Windows side: console control events (Ctrl-C, Ctrl-Break, the console closing) arrive on a
// thread of their own, so holding them back is a lock that the handler takes too.
#include "Interrupts.h"
#include "WindowsText.h"

#include "WindowsApi.h"

#include <mutex>
#include <string>

namespace varnel::host {

namespace {

std::recursive_mutex& Lock() {
    static std::recursive_mutex lock;
    return lock;
}

// Under Lock().
std::wstring gRemovePath;
bool gLineOpen = false;

BOOL WINAPI OnConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    // Kept for good: the process ends here, in the state the lock guarantees.
    Lock().lock();
    // The temporary is open with FILE_SHARE_DELETE: it goes when its handle closes, at exit.
    if (!gRemovePath.empty())
        DeleteFileW(gRemovePath.c_str());
    if (gLineOpen) {
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), "\n", 1, &written, nullptr);
    }
    // As Windows' own handler ends a process on Ctrl-C, but with nothing of ours run after this:
    // no static destructor races the main thread, which is still running.
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return TRUE;
}

} // namespace

void InstallInterruptHandlers() {
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

InterruptBlock::InterruptBlock() {
    Lock().lock();
}

InterruptBlock::~InterruptBlock() {
    Lock().unlock();
}

bool RemoveOnInterrupt(const char* path) {
    const std::lock_guard hold(Lock());
    gRemovePath = WideFromUtf8(path);
    return true;
}

void KeepOnInterrupt() {
    const std::lock_guard hold(Lock());
    gRemovePath.clear();
}

void SetLineOpen(bool open) {
    const std::lock_guard hold(Lock());
    gLineOpen = open;
}

} // namespace varnel::host
