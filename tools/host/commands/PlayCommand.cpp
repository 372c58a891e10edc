// quillon play: the effect on live audio through JACK, with the editor in a window of its own.
#include "CommandSet.h"
#include "EditorHost.h"
#include "EditorSession.h"
#include "HostSystem.h"
#include "JackPlayer.h"
#include "ModuleLoader.h"
#include "ParameterSettings.h"
#include "Reporter.h"
#include "StateCommand.h"
#include "platform/Messages.h"
#include "platform/Window.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <pthread.h>
#include <sstream>
#include <unistd.h>

namespace varnel::host {

namespace {

struct PlayOptions {
    std::string stateFile;
    ParameterOptions parameters;
    bool connect = false;
    bool noEditor = false;
    int ppi = 0;
};

// The signals that end the program, held back from every thread (JACK's threads inherit the
// mask from the one that opens the client), so that one thread waits for them and the program
// ends on its own terms: the state saved, the client closed. SIGUSR1 is the server's going away.
class HeldSignals {
public:
    HeldSignals() {
        sigemptyset(&set_);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGUSR1})
            sigaddset(&set_, signal);
        pthread_sigmask(SIG_BLOCK, &set_, &previous_);
    }
    ~HeldSignals() {
        // A going away of the server that nothing waited for (it came before the client was
        // active) must not end the program by its default action once the mask is lifted.
        sigset_t wake;
        sigemptyset(&wake);
        sigaddset(&wake, SIGUSR1);
        const timespec now{};
        while (sigtimedwait(&wake, nullptr, &now) == SIGUSR1) {
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

    void Wait() const {
        int signal = 0;
        sigwait(&set_, &signal);
    }

private:
    sigset_t set_{};
    sigset_t previous_{};
};

bool HasDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

std::string Describe(const std::vector<long>& counts) {
    static const char* const kNames[] = {"allocations", "frees", "locks", "sleeps",
                                         "file or socket calls"};
    std::ostringstream text;
    for (std::size_t i = 0; i < counts.size() && i < std::size(kNames); ++i)
        text << (i ? ", " : "") << counts[i] << ' ' << kNames[i];
    return text.str();
}

void RunPlay(const PlayOptions& options, const std::string& modulePath, Reporter& reporter) {
    // Before the runtime or JACK start threads of their own, which inherit the mask.
    const HeldSignals signals;
    const bool withEditor = !options.noEditor && HasDisplay();
    std::optional<EditorDisplay> display;
    if (withEditor)
        display.emplace(options.ppi);
    else
        EditorSession::ChooseBackend("headless");

    EditorSession session(modulePath);
    // Set before the client starts; read by the server's thread when it goes away.
    std::atomic<platform::WindowHandle> window{0};
    // From one of JACK's threads: the loop is asked to end as an interrupt asks it.
    JackPlayer player(session.Plug(), "quillon", [&window] {
        if (const platform::WindowHandle shown = window.load())
            platform::PostMessage(shown, platform::WM_CLOSE, 0, 0);
        else
            kill(getpid(), SIGUSR1);
    });
    // As a host does: the rate and block size announced first, then the state and settings.
    if (!options.stateFile.empty() && std::filesystem::exists(FilePath(options.stateFile)))
        // Live audio reaches ears: a file that is likely no state is refused, as render does.
        RestoreStateFile(session.Plug(), session.Catalog(), options.stateFile,
                         options.parameters.range == RangePolicy::Allow ? StateCheck::Warn
                                                                        : StateCheck::Refuse,
                         reporter);
    ApplySettings(session.Plug(), session.Catalog(), options.parameters, reporter);
    if (withEditor) {
        session.Show();
        window = session.Window();
    }
    // The server may go away before the client is active: that ends the program as a later
    // going away does, with the state saved.
    bool active = true;
    try {
        player.Start();
    } catch (const HostError&) {
        if (!player.ServerGone())
            throw;
        active = false;
    }
    if (active) {
        if (options.connect && !player.ConnectSystemPorts())
            reporter.Warn("the JACK server has no system capture and playback ports to connect");
        if (!reporter.Quiet())
            std::cerr << "playing through JACK as " << player.ClientName() << " at "
                      << player.SampleRate() << " Hz, " << player.BlockSize() << " frames a block; "
                      << (withEditor ? "close the editor's window or press Ctrl-C to stop"
                                     : "no editor (no X display); press Ctrl-C to stop")
                      << std::endl;
        if (withEditor)
            RunHostLoop(window.load(), [] {});
        else
            signals.Wait();
    }

    const bool gone = player.ServerGone();
    if (!options.stateFile.empty()) {
        SaveStateOf(session.Plug(), options.stateFile);
        if (!reporter.Quiet())
            std::cerr << "saved the state to " << options.stateFile << '\n';
    }
    if (!reporter.Quiet()) {
        std::cerr << player.Xruns() << (player.Xruns() == 1 ? " xrun\n" : " xruns\n");
        if (const auto counts = player.RealtimeCounts(); !counts.empty())
            std::cerr << "in the process callback: " << Describe(counts) << '\n';
    }
    if (gone)
        throw HostError("the JACK server went away");
}

} // namespace

void AddPlayCommand(CLI::App& app, CommandSet& commands) {
    auto play = std::make_shared<PlayOptions>();
    CLI::App* command = app.add_subcommand(
        "play", "runs the effect on live audio as a JACK client, with the editor in a window");
    AddStateOption(*command, play->stateFile,
                   "restored at the start when it exists, saved on exit");
    AddParameterOptions(*command, play->parameters, "a parameter to set before playing");
    command->add_flag("--connect", play->connect,
                      "connect the system's first capture and playback ports");
    command->add_flag("--no-editor", play->noEditor, "play without showing the editor");
    command->add_option("--ppi", play->ppi,
                        "pixels per inch for the editor, 96..384 (default: the display's)");
    commands.Add(command, [play](const CommandContext& context) {
        RunPlay(*play, context.modulePath, context.reporter);
    });
}

} // namespace varnel::host
