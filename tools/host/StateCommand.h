#pragma once

#include "ParameterSettings.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace varnel::host {

class PluginInstance;

// A state is a zero word and the twelve raw parameter values, each a little-endian int32.
inline constexpr std::uintmax_t kStateSize = 52;

// Writes the state of a fresh instance with the settings applied; the file appears only when
// complete. Throws HostError.
void SaveStateFile(const std::string& modulePath, const std::string& path,
                   const std::vector<std::string>& settings, ValueScale scale,
                   std::ostream& messages);

// Restores the file into a fresh instance and prints every parameter with its value and the
// display text the module gives for it. Throws HostError.
void ShowStateFile(const std::string& modulePath, const std::string& path, std::ostream& out,
                   std::ostream& messages);

// Restores a state file into the instance. A file of another size than a state is reported on
// messages but still handed to the module, which reads what is there and keeps the rest.
// Throws HostError when the file cannot be read.
void RestoreStateFile(const PluginInstance& plug, const std::string& path, std::ostream& messages);

} // namespace varnel::host
