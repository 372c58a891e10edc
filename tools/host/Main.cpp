// quillon: a command-line host for the Varnel plug-in module.
#include "EditorCommand.h"
#include "HostSystem.h"
#include "InfoCommand.h"
#include "Interrupts.h"
#include "Messages.h"
#include "ModuleLoader.h"
#include "RenderCommand.h"
#include "SnapshotCommand.h"
#include "StateCommand.h"
#include "ValidateCommand.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <string>
#include <vector>

namespace {

// Exit codes: what shells and scripts expect.
constexpr int kFailure = 1; // something went wrong while running
// Returned both for parse errors and for a UsageError thrown once a command has started.
constexpr int kUsage = 2;   // the command line itself is wrong

constexpr const char* kHelpHint = "(quillon --help lists the commands and options)";

// The first word that is not an option or the value of --module: the command the user meant.
std::string FirstWord(int argc, char** argv) {
    // Starts at 1 to pass over the program name. For "quillon --module a.so rendr" the result is
    // "rendr", because the path after --module is skipped with it.
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--module") {
            ++i;
            continue;
        }
        if (!word.empty() && word[0] != '-')
            return word;
    }
    // Empty means that no such word was found, which main reports as no command given.
    return {};
}

} // namespace

// Works in three stages: the options are declared and bound to local variables, the parse fills
// those variables, and the branch of the chosen subcommand completes its options struct and runs
// it. The parser writes through references, so each bound variable must outlive the parse.
int main(int argc, char** argv) {
    using namespace varnel::host;
    // Done before any command runs, so an interrupt finds the handlers in place by the time there
    // is an output to remove.
    InstallInterruptHandlers();
    // Owns the text that words and argv point into, so it must not be changed or resized after
    // this.
    std::vector<std::string> arguments = Utf8Arguments(argc, argv);
    std::vector<char*> words;
    for (std::string& argument : arguments)
        words.push_back(argument.data());
    // Counted before the null pointer is added, so that argv[argc] is null, as C programs expect.
    // argv is taken last because push_back may move the array.
    argc = static_cast<int>(words.size());
    words.push_back(nullptr);
    argv = words.data();

    CLI::App app{"quillon: loads the Varnel plug-in module as a host would"};
    // Exactly one subcommand is needed; without one the parse throws, and the handler below picks
    // the message.
    app.require_subcommand(1);
    app.set_version_flag("--version", "quillon " QUILLON_VERSION);
    // Set before the option is declared, because capture_default_str reads the value at that
    // moment for the help text.
    std::string modulePath = ModuleLoader::DefaultModulePath();
    app.add_option("--module", modulePath, "the plug-in module to load")->capture_default_str();
    bool quiet = false;
    app.add_flag("-q,--quiet", quiet, "no progress line and no warnings");
    // Lets --module and -q come after the subcommand too.
    app.fallthrough();

    CLI::App* info = app.add_subcommand("info", "the info record and the parameters");
    // Has no branch in the dispatch further down: its outcome leaves app.parse as a RuntimeError
    // that carries the exit code.
    varnel::validate::AddValidateCommand(app);

    RenderOptions render;
    // Plain flags for the parser to fill; after the parse they are turned into the enum values
    // that RenderOptions takes.
    bool renderNormalized = false;
    bool renderDither = false;
    bool renderNoClobber = false;
    bool renderAnyRange = false;
    bool renderList = false;
    CLI::App* renderCommand = app.add_subcommand(
        "render", "renders an audio file, or the built-in demo signal, through the effect");
    renderCommand->add_option("INPUT", render.input,
                              "a mono or stereo WAV, FLAC or other file libsndfile reads; "
                              "without it a few seconds of drums and a chord");
    // Not marked as required, because --list-params works without an output. The render branch
    // checks for it instead.
    renderCommand->add_option("-o,--output", render.output,
                              "the file to write; - for standard output");
    // One value for each --set, which may be repeated. Without that limit, "render --set A=1
    // in.wav" could take in.wav as a second setting instead of the input.
    renderCommand
        ->add_option("--set", render.settings,
                     "NAME=VALUE: a parameter by name (any case) or index, set after --state; "
                     "VALUE a number or the name of an enumerated value")
        ->allow_extra_args(false);
    renderCommand->add_flag("--norm", renderNormalized,
                            "--set values are normalised, 0..65536 over the control's range");
    renderCommand->add_flag("--allow-out-of-range", renderAnyRange,
                            "use --set values outside a control's range as given");
    renderCommand->add_option("--state", render.stateFile, "a state file saved by state save");
    // Checked by the command itself, so that a bad size gets the same message as the others.
    renderCommand->add_option("--block", render.blockSize, "block size in frames")
        ->capture_default_str();
    renderCommand->add_option("--format", render.format,
                              "wav, flac, aiff or ogg (default: from the output's extension)");
    renderCommand->add_option("--bits", render.bits, "16, 24, 32 or float (default: the input's)");
    renderCommand->add_flag("--dither", renderDither,
                            "triangular dither when writing 16 or 24 bits");
    renderCommand->add_flag("--no-clobber", renderNoClobber, "refuse to replace an existing file");
    renderCommand->add_flag("--list-params", renderList,
                            "list the parameters, their ranges and value names, and exit");

    CLI::App* state = app.add_subcommand("state", "saves or shows a 52-byte state file");
    // A bare "quillon state" therefore fails to parse and gets its own message below.
    state->require_subcommand(1);
    SaveStateOptions save;
    bool saveNormalized = false;
    bool saveNoClobber = false;
    bool saveAnyRange = false;
    bool saveList = false;
    std::string showPath;
    CLI::App* saveCommand = state->add_subcommand("save", "writes the state of a fresh instance");
    // Optional to the parser for the same reason as render's output: --list-params needs no file.
    saveCommand->add_option("FILE", save.path, "the state file to write; - for standard output");
    saveCommand->add_option("--set", save.settings, "NAME=VALUE, as for render")
        ->allow_extra_args(false);
    saveCommand->add_flag("--norm", saveNormalized, "--set values are normalised, 0..65536");
    saveCommand->add_flag("--allow-out-of-range", saveAnyRange,
                          "use --set values outside a control's range as given");
    saveCommand->add_flag("--no-clobber", saveNoClobber, "refuse to replace an existing file");
    saveCommand->add_flag("--list-params", saveList, "list the parameters and exit");
    CLI::App* show = state->add_subcommand("show", "prints the parameters a state file holds");
    // Required here, as show has no listing mode; a missing file is refused during the parse.
    show->add_option("FILE", showPath, "the state file to read")->required();

    SnapshotOptions snapshot;
    bool snapshotNormalized = false;
    bool snapshotAnyRange = false;
    CLI::App* snapshotCommand = app.add_subcommand(
        "snapshot", "writes the editor's picture as a PNG, as a host shows the editor");
    snapshotCommand->add_option("-o,--output", snapshot.output, "the PNG file to write");
    snapshotCommand->add_option("--ppi", snapshot.ppi, "the display's pixels per inch, 96..384")
        ->capture_default_str();
    snapshotCommand
        ->add_option("--set", snapshot.settings,
                     "NAME=VALUE, as for render: moves the control as host automation does")
        ->allow_extra_args(false);
    snapshotCommand->add_flag("--norm", snapshotNormalized, "--set values are normalised");
    snapshotCommand->add_flag("--allow-out-of-range", snapshotAnyRange,
                              "use --set values outside a control's range as given");
    snapshotCommand->add_option("--state", snapshot.stateFile, "a state file saved by state save");
    snapshotCommand->add_option("--menu", snapshot.menuTag,
                                "TAG: shows the context menu of the control with this tag "
                                "(a parameter's index), opened by a right click");

    EditorOptions editor;
    CLI::App* editorCommand = app.add_subcommand(
        "editor", "opens the editor in an X11 window and prints what the host receives");
    editorCommand->add_option("--state", editor.stateFile,
                              "restored at the start when it exists, saved on exit");
    editorCommand->add_option("--ppi", editor.ppi,
                              "pixels per inch for the editor, 96..384 (default: the display's)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::RuntimeError& result) {
        // validate reports its outcome this way.
        return result.get_exit_code();
    } catch (const CLI::ParseError& error) {
        // CLI11 also throws for --help and --version, with the Success code. app.exit prints the
        // text and returns 0.
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success))
            return app.exit(error); // --help, --version
        const std::string word = FirstWord(argc, argv);
        // With a filter, get_subcommands searches all declared commands; without one it returns
        // those that were parsed. An empty known therefore means that the word names no top-level
        // command.
        const auto known = app.get_subcommands(
            [&](const CLI::App* command) { return command->get_name() == word; });
        // The first matching test wins: "quillon state" asks for save or show, "quillon" alone
        // reports no command, and "quillon rendr" reports an unknown command. Anything else, such
        // as a bad option after a valid command, gets CLI11's own text.
        if (state->parsed() && state->get_subcommands().empty())
            std::cerr << "quillon: state needs save or show " << kHelpHint << '\n';
        else if (app.get_subcommands().empty() && word.empty())
            std::cerr << "quillon: no command given " << kHelpHint << '\n';
        else if (app.get_subcommands().empty() && known.empty())
            std::cerr << "quillon: unknown command '" << word << "' " << kHelpHint << '\n';
        else
            std::cerr << "quillon: " << error.what() << ' ' << kHelpHint << '\n';
        return kUsage;
    }

    // Made only after the parse, when quiet is known. It writes to stderr, so that standard output
    // can carry audio or a state file.
    Messages messages(std::cerr, quiet ? Verbosity::Quiet : Verbosity::Normal);
    try {
        // One branch runs. For the nested commands save and show are tested directly, since state
        // by itself does no work.
        if (info->parsed()) {
            PrintInfo(modulePath, std::cout);
        } else if (renderCommand->parsed()) {
            // Comes before the output check, so the listing works without -o; the other render
            // options then have no effect.
            if (renderList) {
                PrintParameterList(modulePath, std::cout);
                return 0;
            }
            // Thrown rather than returned, so that the handler below prints it in the common form
            // and gives exit code 2.
            if (render.output.empty())
                throw UsageError("no output given: -o FILE, or -o - for standard output");
            render.modulePath = modulePath;
            // With none of these flags given, values are raw, those outside a control's range are
            // refused, dither is off and an existing file may be replaced.
            render.scale = renderNormalized ? ValueScale::Normalized : ValueScale::Raw;
            render.range = renderAnyRange ? RangePolicy::Allow : RangePolicy::Refuse;
            render.dither = renderDither ? Dither::Triangular : Dither::Off;
            render.clobber = renderNoClobber ? Clobber::Refuse : Clobber::Allow;
            // Failures arrive as exceptions, so the line about the written frames appears only
            // after a render that returned.
            const std::int64_t frames = RenderFile(render, messages);
            if (!quiet) {
                // Not into the audio itself.
                const bool toStandardOutput = OutputTarget::IsStandardOutput(render.output);
                (toStandardOutput ? std::cerr : std::cout)
                    << "wrote " << (toStandardOutput ? "standard output" : render.output) << ": "
                    << frames << " frames\n";
            }
        } else if (saveCommand->parsed()) {
            // Tested before the path for the same reason as in render: listing needs no FILE.
            if (saveList) {
                PrintParameterList(modulePath, std::cout);
                return 0;
            }
            if (save.path.empty())
                throw UsageError("no state file given: state save FILE");
            save.modulePath = modulePath;
            // The same defaults as for render: raw values, range enforced, existing file replaced.
            save.scale = saveNormalized ? ValueScale::Normalized : ValueScale::Raw;
            save.range = saveAnyRange ? RangePolicy::Allow : RangePolicy::Refuse;
            save.clobber = saveNoClobber ? Clobber::Refuse : Clobber::Allow;
            SaveStateFile(save, messages);
        } else if (show->parsed()) {
            ShowStateFile(modulePath, showPath, std::cout, messages);
        } else if (snapshotCommand->parsed()) {
            snapshot.modulePath = modulePath;
            // Snapshot has no clobber choice, so only scale and range are converted.
            snapshot.scale = snapshotNormalized ? ValueScale::Normalized : ValueScale::Raw;
            snapshot.range = snapshotAnyRange ? RangePolicy::Allow : RangePolicy::Refuse;
            const PictureSize size = WriteSnapshot(snapshot, messages);
            // Reached only when WriteSnapshot has returned, with the size it reports for the
            // picture.
            if (!quiet)
                std::cout << "wrote " << snapshot.output << ": " << size.width << " x "
                          << size.height << " pixels\n";
        } else if (editorCommand->parsed()) {
            editor.modulePath = modulePath;
            RunEditor(editor, std::cout, messages);
        }
    } catch (const UsageError& error) {
        // Handlers are tried in order, so this one must stay above the general one, which would
        // turn a usage mistake into exit code 1.
        std::cerr << "quillon: " << error.what() << '\n';
        return kUsage;
    } catch (const std::exception& error) {
        // Other standard exceptions end here with a one-line message and exit code 1, instead of
        // terminating the program.
        std::cerr << "quillon: " << error.what() << '\n';
        return kFailure;
    }
    // Reached when the chosen command returned without throwing.
    return 0;
}
