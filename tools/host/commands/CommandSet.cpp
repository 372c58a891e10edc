/*
 * Pairs parsed CLI11 commands with actions; RunParsed runs only the first match in the order
 * added, and returns false when none was parsed.
 */
#include "CommandSet.h"

#include <CLI/CLI.hpp>

namespace varnel::host {

void CommandSet::Add(CLI::App* command, Action action) {
    entries_.push_back({command, std::move(action)});
}

bool CommandSet::RunParsed(const CommandContext& context) const {
    for (const Entry& entry : entries_) {
        if (entry.command->parsed()) {
            entry.action(context);
            return true;
        }
    }
    return false;
}

} // namespace varnel::host
