#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varnel::host {

class PluginInstance;

// A parameter name without the host's hint-bar markup ("^b^aGain" -> "Gain").
std::string PlainName(std::string_view name);

// The index of the parameter whose plain name matches, ignoring case; or the index itself when
// the text is a number in range.
std::optional<int> FindParameter(const PluginInstance& plug, std::string_view nameOrIndex);

} // namespace varnel::host
