#pragma once

#include <functional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace varnel::host {

class Reporter;

// What every command is given once the command line is parsed.
struct CommandContext {
    std::string modulePath;
    bool quiet = false;
    Reporter& reporter;
};

// The commands of quillon: each declares its subcommand and options and hands over what it does,
// so that main only parses and dispatches. Usage mistakes throw UsageError, failures HostError.
class CommandSet {
public:
    using Action = std::function<void(const CommandContext&)>;

    void Add(CLI::App* command, Action action);
    // Runs the action of the command that was parsed; false when none was.
    bool RunParsed(const CommandContext& context) const;

private:
    struct Entry {
        CLI::App* command;
        Action action;
    };
    std::vector<Entry> entries_;
};

void AddInfoCommand(CLI::App& app, CommandSet& commands);
void AddRenderCommand(CLI::App& app, CommandSet& commands);
// `state save` and `state show`.
void AddStateCommands(CLI::App& app, CommandSet& commands);
void AddSnapshotCommand(CLI::App& app, CommandSet& commands);
void AddEditorCommand(CLI::App& app, CommandSet& commands);

} // namespace varnel::host
