#pragma once

#include "OutputTarget.h"
#include "ParameterSettings.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace varnel::host {

class Reporter;
class ParameterCatalog;
class PluginInstance;

struct SaveStateOptions {
    std::string modulePath;
    std::string path;
    ParameterOptions parameters;
    Clobber clobber = Clobber::Allow;
};

// Writes the state of a fresh instance with the settings applied; a file appears only when
// complete. Throws HostError.
void SaveStateFile(const SaveStateOptions& options, Reporter& reporter);
// Writes the instance's state; a file appears only when complete. Throws HostError.
void SaveStateOf(const PluginInstance& plug, const std::string& path,
                 Clobber clobber = Clobber::Allow);

// Restores the file ("-": standard input) into a fresh instance and prints the parameter table,
// whatever the file holds, with what is odd about it as warnings. Throws HostError.
void ShowStateFile(const std::string& modulePath, const std::string& path, std::ostream& out,
                   Reporter& reporter);

// What to do with a file that is likely not a state at all: refused, or used as given with
// warnings (--allow-out-of-range, state show, the editor).
enum class StateCheck { Refuse, Warn };

// Restores a state file into the instance, whose catalog describes it. A file of another size
// than a state's, a format word other than 0 and values outside their ranges (unless the module
// derives them from others) are what is wrong with a file: with StateCheck::Refuse the list of
// it is thrown as a UsageError and the instance left as it was; with StateCheck::Warn each is
// a warning and the file is handed to the module, which reads what is there and keeps the rest.
// Throws HostError when the file cannot be read.
void RestoreStateFile(const PluginInstance& plug, const ParameterCatalog& catalog,
                      const std::string& path, StateCheck check, Reporter& reporter);

// Parses every setting, so that a bad one is reported before anything else and changes
// nothing; then restores the state file (none when empty; refused when odd, unless the options
// allow values outside the ranges) and applies the settings over it.
void ApplyStateAndSettings(const PluginInstance& plug, const ParameterCatalog& catalog,
                           const std::string& stateFile, const ParameterOptions& options,
                           Reporter& reporter);

// Declares --state on a command; an empty name is a usage error rather than "no state".
void AddStateOption(CLI::App& command, std::string& path, const std::string& help);

} // namespace varnel::host
