// The snapshot command's line, the same on every system (SnapshotCommand.cpp and
// SnapshotCommandWin32.cpp show the editor each on its own).
#include "CommandSet.h"
#include "Reporter.h"
#include "SnapshotCommand.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

namespace varnel::host {

void AddSnapshotCommand(CLI::App& app, CommandSet& commands) {
    // Parsing happens after this function returns and writes through references to these fields,
    // so the object is on the heap and owned jointly with the action below.
    auto snapshot = std::make_shared<SnapshotOptions>();
    CLI::App* command = app.add_subcommand(
        "snapshot", "writes the editor's picture as a PNG, as a host shows the editor");
    command->add_option("-o,--output", snapshot->output, "the PNG file to write");
    // The default shows up in the help text, but the range does not bind the parser: WriteSnapshot
    // tests it and throws.
    command->add_option("--ppi", snapshot->ppi, "the display's pixels per inch, 96..384")
        ->capture_default_str();
    AddParameterOptions(*command, snapshot->parameters,
                        "NAME=VALUE, as for render: moves the control as host automation does");
    command->add_option("--state", snapshot->stateFile, "a state file saved by state save");
    // The field is optional, so leaving the option out stays distinct from asking for tag 0.
    command->add_option("--menu", snapshot->menuTag,
                        "TAG: shows the context menu of the control with this tag "
                        "(a parameter's index), opened by a right click");
    commands.Add(command, [snapshot](const CommandContext& context) {
        snapshot->modulePath = context.modulePath;
        // A failure leaves by exception here, so the line below is printed only for a finished
        // picture.
        const PictureSize size = WriteSnapshot(*snapshot, context.reporter);
        if (!context.quiet)
            std::cout << "wrote " << snapshot->output << ": " << size.width << " x " << size.height
                      << " pixels\n";
    });
}

} // namespace varnel::host
