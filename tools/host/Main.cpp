// quillon: a command-line host for the Varnel plug-in module.
#include "InfoCommand.h"
#include "ModuleLoader.h"
#include "RenderCommand.h"
#include "StateCommand.h"
#include "ValidateCommand.h"

#include <CLI/CLI.hpp>

#include <iomanip>
#include <iostream>

int main(int argc, char** argv) {
    using namespace varnel::host;

    CLI::App app{"quillon: loads the Varnel plug-in module as a host would"};
    app.require_subcommand(1);
    std::string modulePath = ModuleLoader::DefaultModulePath();
    app.add_option("--module", modulePath, "the plug-in module to load")->capture_default_str();
    // Lets --module come after the subcommand too.
    app.fallthrough();

    CLI::App* info = app.add_subcommand("info", "the info record and the parameters");
    varnel::validate::AddValidateCommand(app);

    RenderOptions render;
    bool renderNormalized = false;
    CLI::App* renderCommand = app.add_subcommand(
        "render", "renders an audio file, or the built-in demo signal, through the effect");
    renderCommand->add_option("INPUT", render.input,
                              "a mono or stereo WAV, FLAC or other file libsndfile reads; "
                              "without it a few seconds of drums and a chord");
    renderCommand->add_option("-o,--output", render.output, "the file to write")->required();
    renderCommand
        ->add_option("--set", render.settings,
                     "NAME=VALUE: a parameter by name (any case) or index, set after --state")
        ->allow_extra_args(false);
    renderCommand->add_flag("--norm", renderNormalized,
                            "--set values are normalised, 0..65536 over the control's range");
    renderCommand->add_option("--state", render.stateFile, "a state file saved by state save");
    // Checked by the command itself, so that a bad size gets the same message as the others.
    renderCommand->add_option("--block", render.blockSize, "block size in frames")
        ->capture_default_str();

    CLI::App* state = app.add_subcommand("state", "saves or shows a 52-byte state file");
    state->require_subcommand(1);
    std::string statePath;
    std::vector<std::string> stateSettings;
    bool stateNormalized = false;
    CLI::App* save = state->add_subcommand("save", "writes the state of a fresh instance");
    save->add_option("FILE", statePath, "the state file to write")->required();
    save->add_option("--set", stateSettings, "NAME=VALUE, as for render")->allow_extra_args(false);
    save->add_flag("--norm", stateNormalized, "--set values are normalised, 0..65536");
    CLI::App* show = state->add_subcommand("show", "prints the parameters a state file holds");
    show->add_option("FILE", statePath, "the state file to read")->required();

    CLI11_PARSE(app, argc, argv);

    try {
        if (info->parsed()) {
            PrintInfo(modulePath, std::cout);
        } else if (renderCommand->parsed()) {
            render.modulePath = modulePath;
            render.scale = renderNormalized ? ValueScale::Normalized : ValueScale::Raw;
            const std::int64_t frames = RenderFile(render, std::cerr);
            std::cout << "wrote " << render.output << ": " << frames << " frames\n";
        } else if (save->parsed()) {
            SaveStateFile(modulePath, statePath, stateSettings,
                          stateNormalized ? ValueScale::Normalized : ValueScale::Raw, std::cerr);
        } else if (show->parsed()) {
            ShowStateFile(modulePath, statePath, std::cout, std::cerr);
        }
    } catch (const std::exception& error) {
        std::cerr << "quillon: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
