// quillon: a command-line host for the Varnel plug-in module.
#include "InfoCommand.h"
#include "ModuleLoader.h"
#include "ValidateCommand.h"

#include <CLI/CLI.hpp>

#include <iostream>

int main(int argc, char** argv)
{
    using namespace varnel::host;

    CLI::App app{"quillon: loads the Varnel plug-in module as a host would"};
    app.require_subcommand(1);
    std::string modulePath = ModuleLoader::DefaultModulePath();
    app.add_option("--module", modulePath, "the plug-in module to load")
        ->capture_default_str();

    CLI::App* info = app.add_subcommand("info", "the info record and the parameters");
    varnel::validate::AddValidateCommand(app);

    CLI11_PARSE(app, argc, argv);

    try {
        if (info->parsed())
            PrintInfo(modulePath, std::cout);
    } catch (const std::exception& error) {
        std::cerr << "quillon: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
