#pragma once

#include "OutputTarget.h"
#include "ParameterSettings.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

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

// Restores the file into a fresh instance and prints the parameter table. Throws HostError.
void ShowStateFile(const std::string& modulePath, const std::string& path, std::ostream& out,
                   Reporter& reporter);

// Restores a state file into the instance, whose catalog describes it. A file of another size
// is reported but still handed to the module, which reads what is there and keeps the rest; a
// format word other than 0 and values outside their ranges (unless the module derives them
// from others) are reported too, since such a file is likely not a state at all. Throws
// HostError when the file cannot be read.
void RestoreStateFile(const PluginInstance& plug, const ParameterCatalog& catalog,
                      const std::string& path, Reporter& reporter);

// Parses every setting, so that a bad one is reported before anything else and changes
// nothing; then restores the state file (none when empty) and applies the settings over it.
void ApplyStateAndSettings(const PluginInstance& plug, const ParameterCatalog& catalog,
                           const std::string& stateFile, const ParameterOptions& options,
                           Reporter& reporter);

} // namespace varnel::host
