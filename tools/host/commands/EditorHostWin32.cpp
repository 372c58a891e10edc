// The Windows side of the editor command: the system's own window system, and the console's
// control events in place of signals.
#include "EditorHost.h"

#include "EditorSession.h"
#include "HostSystem.h"
#include "ModuleLoader.h"
#include "SnapshotCommand.h"

#include "WindowsApi.h"

#include <atomic>
#include <sstream>

namespace varnel::host {

namespace {

HWND AsWindow(platform::WindowHandle window) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}

// The window that Ctrl-C, Ctrl-Break and the console's closing ask to close; the events arrive
// on a thread of the system's, and PostMessage may be called from any.
std::atomic<HWND> gCloseOnInterrupt{nullptr};

BOOL WINAPI OnConsoleEvent(DWORD event) {
    const HWND window = gCloseOnInterrupt.load();
    if (window == nullptr ||
        (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT))
        return FALSE;
    PostMessageW(window, WM_CLOSE, 0, 0);
    // The system ends the process once a handler of the console's closing returns: give the
    // loop the time to save the state first.
    if (event == CTRL_CLOSE_EVENT)
        Sleep(2000);
    return TRUE;
}

class CloseOnInterrupt {
public:
    explicit CloseOnInterrupt(HWND window) {
        gCloseOnInterrupt.store(window);
        // Registered after the handlers that remove partial output, so asked first.
        SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    }
    ~CloseOnInterrupt() {
        SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
        gCloseOnInterrupt.store(nullptr);
    }
    CloseOnInterrupt(const CloseOnInterrupt&) = delete;
    CloseOnInterrupt& operator=(const CloseOnInterrupt&) = delete;
};

} // namespace

EditorDisplay::EditorDisplay(int ppi) {
    if (ppi != 0 && (ppi < kMinPpi || ppi > kMaxPpi))
        throw UsageError("--ppi " + std::to_string(ppi) + " is outside " + std::to_string(kMinPpi) +
                         ".." + std::to_string(kMaxPpi));
    EditorSession::ChooseBackend("win32");
    if (ppi != 0)
        ppi_.emplace(ppi);
}

EditorDisplay::~EditorDisplay() = default;

std::string DescribeHostWindow(platform::WindowHandle window) {
    std::ostringstream text;
    text << "window 0x" << std::hex << window;
    return text.str();
}

void RunHostLoop(platform::WindowHandle window, const std::function<void()>& afterEach) {
    const CloseOnInterrupt closer(AsWindow(window));
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
        afterEach();
    }
}

} // namespace varnel::host
