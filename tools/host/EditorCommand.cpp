/*
 * Runs the module's editor in an X11 window of its own until the window is closed or an ending
 * signal arrives. RunEditor prepares the display settings, then opens the session, applies a saved
 * state and pumps window messages on the calling thread. After each message HostLog prints what
 * changed, while SignalWatcher turns signals into close requests from its own thread. The state is
 * saved only after the loop has ended normally. The settings must be in place before the session
 * starts, and their temporary folder outlives it.
 */
#include "EditorCommand.h"

#include "EditorSession.h"
#include "Messages.h"
#include "SnapshotCommand.h"
#include "StateCommand.h"
#include "platform/Messages.h"
#include "platform/Runtime.h"
#include "platform/Window.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pthread.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace varnel::host {

namespace {

// "Main PPI" is the shared setting by which a user gets the same: a private copy of the user's
// settings with it added, for this process only.
std::filesystem::path OverrideMainPpi(int ppi) {
    namespace fs = std::filesystem;
    std::string base;
    // A relative XDG_CONFIG_HOME is ignored in favour of HOME; with neither usable, base stays
    // empty and the copy holds only the new setting.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    std::stringstream kept;
    if (!base.empty()) {
        std::ifstream user(base + "/Korvane/Shared/General.ini");
        for (std::string line; std::getline(user, line);) {
            // Earlier values are dropped, so that the line appended below is the only one with
            // this key. A missing file yields no lines and is no error.
            if (line.rfind("Main PPI", 0) != 0)
                kept << line << '\n';
        }
    }
    char pattern[] = "/tmp/quillon-editor-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real folder name from here on.
    if (!mkdtemp(pattern))
        throw HostError("cannot make a folder for the display settings");
    const fs::path root = pattern;
    fs::create_directories(root / "Korvane/Shared");
    std::ofstream(root / "Korvane/Shared/General.ini") << kept.str() << "Main PPI=" << ppi << '\n';
    setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    return root;
}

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
        // Blocked before the thread starts, because a new thread inherits the mask and sigwait
        // needs its signals blocked; otherwise a signal could take its default action and end the
        // process without saving.
        pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
        thread_ = std::thread([this, window] {
            int signal = 0;
            // SIGUSR1 is the destructor's order to stop. The other signals each post one more
            // close request, and the wait goes on.
            while (sigwait(&signals_, &signal) == 0 && signal != SIGUSR1)
                platform::PostMessage(window, platform::WM_CLOSE, 0, 0);
        });
    }
    ~SignalWatcher() {
        // Being blocked, the signal stays pending if the thread is not yet in sigwait, so the join
        // cannot miss it. The old mask returns only afterwards.
        pthread_kill(thread_.native_handle(), SIGUSR1);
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

// Prints what reached the host since the last call.
class HostLog {
public:
    HostLog(EditorSession& session, std::ostream& out) : session_(session), out_(out) {
        // The starting values are the baseline, so a state applied before the log is made prints
        // no parameter lines.
        for (int i = 0; i < static_cast<int>(session.Catalog().All().size()); ++i)
            values_.push_back(session.Plug().ReadParameter(i));
    }

    void Print() {
        const auto edits = session_.Host().Edits();
        // edits_ counts the entries already printed: with 3 printed and 5 recorded, entries 3 and
        // 4 follow. hints_ works the same way.
        for (std::size_t i = edits_; i < edits.size(); ++i)
            out_ << "edit " << Name(edits[i].index) << " = " << edits[i].value << '\n';
        edits_ = edits.size();
        // Comparing values also catches parameters that changed without an edit. One that changes
        // and returns between two calls leaves no line.
        for (std::size_t i = 0; i < values_.size(); ++i) {
            const std::int32_t now = session_.Plug().ReadParameter(static_cast<int>(i));
            if (now != values_[i])
                out_ << "parameter " << Name(static_cast<int>(i)) << " = " << now << '\n';
            values_[i] = now;
        }
        const auto hints = session_.Host().Hints();
        for (std::size_t i = hints_; i < hints.size(); ++i)
            out_ << "hint " << hints[i].text << '\n';
        hints_ = hints.size();
        out_ << std::flush;
    }

private:
    std::string Name(int index) const {
        const auto& all = session_.Catalog().All();
        // An index outside the catalog is printed as its number.
        return index >= 0 && static_cast<std::size_t>(index) < all.size()
                   ? all[static_cast<std::size_t>(index)].name
                   : std::to_string(index);
    }

    EditorSession& session_;
    std::ostream& out_;
    std::vector<std::int32_t> values_;
    std::size_t edits_ = 0;
    std::size_t hints_ = 0;
};

} // namespace

void RunEditor(const EditorOptions& options, std::ostream& out, Messages& messages) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        throw HostError("no X display: the editor needs DISPLAY set to a running X server");
    if (options.ppi != 0 && (options.ppi < kMinPpi || options.ppi > kMaxPpi))
        throw UsageError("--ppi " + std::to_string(options.ppi) + " is outside " +
                         std::to_string(kMinPpi) + ".." + std::to_string(kMaxPpi));
    std::filesystem::path settings;
    if (options.ppi != 0)
        settings = OverrideMainPpi(options.ppi);
    // Declared before the session and so destroyed after it, also when an exception leaves the
    // function. With no --ppi the path is empty and nothing is removed.
    struct RemoveSettings {
        const std::filesystem::path& path;
        ~RemoveSettings() {
            std::error_code ignored;
            if (!path.empty())
                std::filesystem::remove_all(path, ignored);
        }
    } removeSettings{settings};

    EditorSession::ChooseBackend("x11");
    if (platform::IsHeadless())
        throw HostError(std::string("cannot open the X display ") + display);

    EditorSession session(options.modulePath, messages);
    // A state file that does not exist yet is skipped here and written at the end.
    if (!options.stateFile.empty() && std::filesystem::exists(options.stateFile))
        session.Apply(options.stateFile, {}, ValueScale::Raw, RangePolicy::Refuse);
    session.Show();
    HostLog log(session, out);
    out << "editor shown in X11 window 0x" << std::hex << platform::NativeWindowId(session.Window())
        << std::dec << "; close the window to quit\n"
        << std::flush;
    {
        // Scoped to the loop, so that the posting thread is joined while the session still exists.
        const SignalWatcher watcher(session.Window());
        platform::Message message;
        while (platform::GetMessage(message)) {
            platform::DispatchMessage(message);
            log.Print();
        }
    }
    // Catches changes made since the last dispatched message, such as during closing.
    log.Print();
    if (!options.stateFile.empty()) {
        SaveStateOf(session.Plug(), options.stateFile);
        out << "saved the state to " << options.stateFile << '\n';
    }
}

} // namespace varnel::host
