/*
 * Readies the X11 display for the editor and runs its message loop until the window is closed. The
 * display object has to come first, since it checks the settings and chooses the backend the
 * window needs. During the loop a second thread turns ending signals into a close message, so an
 * interrupt takes the same way out as a user closing the window.
 */
#include "EditorHost.h"

#include "EditorSession.h"
#include "HostSystem.h"
#include "ModuleLoader.h"
#include "SnapshotCommand.h"
#include "platform/Messages.h"
#include "platform/Runtime.h"
#include "platform/Window.h"

#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace varnel::host {

namespace {

// Waits for the ending signals, which the other threads hold back, and asks the window to
// close, so that the loop ends on its own thread and the state is saved.
class SignalWatcher {
public:
    explicit SignalWatcher(platform::WindowHandle window) {
        sigemptyset(&signals_);
        sigaddset(&signals_, SIGINT);
        sigaddset(&signals_, SIGTERM);
        sigaddset(&signals_, SIGHUP);
        sigaddset(&signals_, SIGUSR1);
        // Blocked before the thread starts, which inherits the mask: sigwait needs its signals
        // blocked, or their default action could end the process.
        pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
        thread_ = std::thread([this, window] {
            int signal = 0;
            // SIGUSR1 is the destructor's way to end this wait; each of the other three posts a
            // close and waits again.
            while (sigwait(&signals_, &signal) == 0 && signal != SIGUSR1)
                platform::PostMessage(window, platform::WM_CLOSE, 0, 0);
        });
    }
    ~SignalWatcher() {
        pthread_kill(thread_.native_handle(), SIGUSR1);
        // The thread reads signals_, so it must have ended before the members go.
        thread_.join();
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

private:
    sigset_t signals_{};
    sigset_t previous_{};
    std::thread thread_;
};

} // namespace

EditorDisplay::EditorDisplay(int ppi) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        throw HostError("no X display: the editor needs DISPLAY set to a running X server");
    if (ppi != 0 && (ppi < kMinPpi || ppi > kMaxPpi))
        throw UsageError("--ppi " + std::to_string(ppi) + " is outside " + std::to_string(kMinPpi) +
                         ".." + std::to_string(kMaxPpi));
    // "Main PPI" is the shared setting by which a user gets the same.
    if (ppi != 0 && !ppi_.emplace(ppi).Active())
        throw HostError("cannot make a folder for the display settings");
    EditorSession::ChooseBackend("x11");
    // DISPLAY can be set and still name a server that cannot be reached, which shows only after
    // the backend is chosen.
    if (platform::IsHeadless())
        throw HostError(std::string("cannot open the X display ") + display);
}

EditorDisplay::~EditorDisplay() = default;

std::string DescribeHostWindow(platform::WindowHandle window) {
    std::ostringstream text;
    text << "X11 window 0x" << std::hex << platform::NativeWindowId(window);
    return text.str();
}

void RunHostLoop(platform::WindowHandle window, const std::function<void()>& afterEach) {
    const SignalWatcher watcher(window);
    platform::Message message;
    // The message that ends the loop gets no afterEach, so a caller with output left must collect
    // it once more.
    while (platform::GetMessage(message)) {
        platform::DispatchMessage(message);
        afterEach();
    }
}

} // namespace varnel::host
