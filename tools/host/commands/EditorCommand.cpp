/*
 * Opens the plug-in's editor in a host window and prints the edits, parameter changes and hints it
 * causes. The display is readied first, then the session loads the module, and a state file that
 * exists is restored before the window is shown. While the message loop runs, the log is asked
 * after each message for what is new. The state is written once the loop has returned.
 */
#include "EditorCommand.h"

#include "CommandSet.h"
#include "EditorHost.h"
#include "EditorSession.h"
#include "HostSystem.h"
#include "Reporter.h"
#include "StateCommand.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <memory>

namespace varnel::host {

namespace {

// Prints what reached the host since the last call.
class HostLog {
public:
    // Takes the current values as the baseline, so a state restored earlier is not reported as
    // changes. Edits and hints count from zero instead: those recorded before the log was made
    // come out at the first Print.
    HostLog(EditorSession& session, std::ostream& out) : session_(session), out_(out) {
        for (int i = 0; i < static_cast<int>(session.Catalog().All().size()); ++i)
            values_.push_back(session.Plug().ReadParameter(i));
    }

    void Print() {
        const auto edits = session_.Host().Edits();
        // With 3 edits printed and 5 recorded, only entries 3 and 4 go out; this relies on the
        // host's list only growing.
        for (std::size_t i = edits_; i < edits.size(); ++i)
            out_ << "edit " << Name(edits[i].index) << " = " << edits[i].value << '\n';
        edits_ = edits.size();
        for (std::size_t i = 0; i < values_.size(); ++i) {
            // Polling also finds changes that came without an edit. A value that changes and
            // returns between two calls goes unseen.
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
    // An index outside the catalog is printed as its number, so -1 gives "edit -1".
    std::string Name(int index) const {
        const auto& all = session_.Catalog().All();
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

void RunEditor(const EditorOptions& options, std::ostream& out, Reporter& reporter) {
    // Declared before the session so that the display settings are in place when it starts and are
    // destroyed after it.
    const EditorDisplay display(options.ppi);
    EditorSession session(options.modulePath);
    if (!options.stateFile.empty() && std::filesystem::exists(FilePath(options.stateFile)))
        RestoreStateFile(session.Plug(), session.Catalog(), options.stateFile, StateCheck::Warn,
                         reporter);
    session.Show();
    HostLog log(session, out);
    out << "editor shown in " << DescribeHostWindow(session.Window())
        << "; close the window to quit\n"
        << std::flush;
    RunHostLoop(session.Window(), [&log] { log.Print(); });
    log.Print();
    if (!options.stateFile.empty()) {
        // An exception from the session or the loop skips this, and the file keeps its earlier
        // content.
        SaveStateOf(session.Plug(), options.stateFile);
        out << "saved the state to " << options.stateFile << '\n';
    }
}

void AddEditorCommand(CLI::App& app, CommandSet& commands) {
    // Shared because the parser writes into these fields and the action reads them after this
    // function has returned.
    auto editor = std::make_shared<EditorOptions>();
    CLI::App* command =
        app.add_subcommand("editor", std::string("opens the editor in ") + HostWindowKind() +
                                         " and prints what the host receives");
    AddStateOption(*command, editor->stateFile,
                   "restored at the start when it exists, saved on exit");
    command->add_option("--ppi", editor->ppi,
                        "pixels per inch for the editor, 96..384 (default: the display's)");
    commands.Add(command, [editor](const CommandContext& context) {
        editor->modulePath = context.modulePath;
        RunEditor(*editor, std::cout, context.reporter);
    });
}

} // namespace varnel::host
