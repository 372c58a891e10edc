/*
 * Prints the parameter table of a newly made plug-in instance, either below its info record or
 * alone with settings applied. Both ways build the loader, the host, the instance and the catalog
 * in that order, since each needs the ones before it. Destruction runs in reverse, so the instance
 * goes while its module is still loaded.
 */
#include "InfoCommand.h"

#include "CommandSet.h"
#include "ModuleLoader.h"
#include "ParameterCatalog.h"
#include "PluginInstance.h"
#include "TestHost.h"

#include <CLI/CLI.hpp>

#include <iomanip>
#include <iostream>

namespace varnel::host {

void PrintInfo(const std::string& modulePath, std::ostream& out) {
    ModuleLoader module(modulePath);
    TestHost host;
    PluginInstance plug(module.Entry(), host, 1);
    const ParameterCatalog catalog(plug, host);
    const VarnelPlugInfo& info = plug.Info();

    // The width holds for one value only, but hex and the zero fill stay on the stream and are
    // reset for NumParams. Flags of 0x13 print as 0x00000013.
    out << "module      " << module.Path() << '\n'
        << "version     " << info.InfoVersion << '\n'
        << "long name   " << (info.LongName ? info.LongName : "") << '\n'
        << "short name  " << (info.ShortName ? info.ShortName : "") << '\n'
        << "flags       0x" << std::hex << std::setw(8) << std::setfill('0') << info.Flags
        << std::dec << std::setfill(' ') << '\n'
        << "parameters  " << info.NumParams << "\n\n";
    PrintParameters(catalog, plug, host, out);
}

void PrintParameterList(const std::string& modulePath, const ParameterOptions& settings,
                        std::ostream& out, Reporter& reporter) {
    ModuleLoader module(modulePath);
    TestHost host;
    PluginInstance plug(module.Entry(), host, 1);
    const ParameterCatalog catalog(plug, host);
    // Applied before printing, so the table shows the new values and a bad setting throws before
    // any output.
    ApplySettings(plug, catalog, settings, reporter);
    PrintParameters(catalog, plug, host, out);
}

void AddInfoCommand(CLI::App& app, CommandSet& commands) {
    CLI::App* command = app.add_subcommand("info", "the info record and the parameters");
    commands.Add(command,
                 [](const CommandContext& context) { PrintInfo(context.modulePath, std::cout); });
}

} // namespace varnel::host
