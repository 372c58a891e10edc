// quillon: a command-line host for the Varnel plug-in module.
#include "CommandSet.h"
#include "HostSystem.h"
#include "Interrupts.h"
#include "ModuleLoader.h"
#include "ProductInfo.h"
#include "Reporter.h"
#include "ValidateCommand.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Exit codes: what shells and scripts expect.
constexpr int kFailure = 1; // something went wrong while running
constexpr int kUsage = 2;   // the command line itself is wrong

constexpr const char* kHelpHint = "(quillon --help lists the commands and options)";

// The first word that is not an option or the value of --module: the command the user meant.
std::string FirstWord(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--module") {
            ++i;
            continue;
        }
        if (!word.empty() && word[0] != '-')
            return word;
    }
    return {};
}

// "state needs save or show" for a command given without the subcommand it requires; empty
// when there is none.
std::string MissingSubcommand(const CLI::App& app) {
    for (const CLI::App* command : app.get_subcommands()) {
        if (command->get_require_subcommand_min() == 0 || !command->get_subcommands().empty())
            continue;
        std::string names;
        for (const CLI::App* sub : command->get_subcommands([](const CLI::App*) { return true; }))
            names += (names.empty() ? "" : " or ") + sub->get_name();
        return command->get_name() + " needs " + names;
    }
    return {};
}

// Whether what the command printed reached standard output: a full disk or a closed pipe shows
// only when the buffer is flushed.
bool TextWritten() {
    errno = 0;
    if (std::cout.flush() && std::fflush(stdout) == 0)
        return true;
    const int error = errno;
    std::cerr << "quillon: cannot write standard output"
              << (error == ENOSPC ? ": no space left on the device"
                  : error != 0    ? std::string(": ") + std::strerror(error)
                                  : std::string())
              << '\n';
    return false;
}

} // namespace

int main(int argc, char** argv) {
    using namespace varnel::host;
    InstallInterruptHandlers();
    std::vector<std::string> arguments = Utf8Arguments(argc, argv);
    std::vector<char*> words;
    for (std::string& argument : arguments)
        words.push_back(argument.data());
    argc = static_cast<int>(words.size());
    words.push_back(nullptr);
    argv = words.data();

    CLI::App app{"quillon: loads the Varnel plug-in module as a host would"};
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("quillon ") + product::kVersion);
    std::string modulePath = ModuleLoader::DefaultModulePath();
    app.add_option("--module", modulePath, "the plug-in module to load")->capture_default_str();
    bool quiet = false;
    app.add_flag("-q,--quiet", quiet, "no progress line and no warnings");
    // Lets --module and -q come after the subcommand too.
    app.fallthrough();

    CommandSet commands;
    AddInfoCommand(app, commands);
    varnel::validate::AddValidateCommand(app);
    AddRenderCommand(app, commands);
    AddStateCommands(app, commands);
    AddSnapshotCommand(app, commands);
    AddEditorCommand(app, commands);
#ifndef _WIN32
    AddPlayCommand(app, commands);
#endif
    // The options of the whole line, which a command's own --help would not list otherwise.
    for (CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; }))
        command->footer("Also, anywhere on the line:\n"
                        "  -q,--quiet       no progress line, no warnings and no 'wrote' line\n"
                        "  --module PATH    the plug-in module to load (default: " +
                        modulePath + ")");

    try {
        app.parse(argc, argv);
    } catch (const CLI::RuntimeError& result) {
        // validate reports its outcome this way.
        return result.get_exit_code();
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            app.exit(error); // --help, --version
            return TextWritten() ? 0 : kFailure;
        }
        const std::string word = FirstWord(argc, argv);
        const auto known = app.get_subcommands(
            [&](const CLI::App* command) { return command->get_name() == word; });
        if (const std::string missing = MissingSubcommand(app); !missing.empty())
            std::cerr << "quillon: " << missing << ' ' << kHelpHint << '\n';
        else if (app.get_subcommands().empty() && word.empty())
            std::cerr << "quillon: no command given " << kHelpHint << '\n';
        else if (app.get_subcommands().empty() && known.empty())
            std::cerr << "quillon: unknown command '" << word << "' " << kHelpHint << '\n';
        else
            std::cerr << "quillon: " << error.what() << ' ' << kHelpHint << '\n';
        return kUsage;
    }

    Reporter reporter(std::cerr, quiet ? Verbosity::Quiet : Verbosity::Normal);
    try {
        commands.RunParsed({modulePath, quiet, reporter});
    } catch (const UsageError& error) {
        std::cerr << "quillon: " << error.what() << '\n';
        return kUsage;
    } catch (const std::exception& error) {
        std::cerr << "quillon: " << error.what() << '\n';
        return kFailure;
    }
    return TextWritten() ? 0 : kFailure;
}
