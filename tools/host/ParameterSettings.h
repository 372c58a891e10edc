#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace varnel::host {

class PluginInstance;

enum class ValueScale {
    Raw,        // in the units of the parameter's editor control
    Normalized, // 0..65536, mapped by the module into the control's range
};

struct ParameterSetting {
    int index = 0;
    std::int32_t value = 0;
};

// Reads "NAME=VALUE", where NAME is a parameter's name (any case) or index. Throws HostError
// naming the setting when the name is unknown, the value is not an integer, or a normalised
// value lies outside 0..65536.
ParameterSetting ParseSetting(const PluginInstance& plug, std::string_view text, ValueScale scale);

// Parses every setting first, so that one bad setting changes nothing, then stores them in
// order as a host does (store and update the control). A raw value outside the control's range
// is stored as given, since the module accepts it, but earns a warning.
void ApplySettings(const PluginInstance& plug, const std::vector<std::string>& settings,
                   ValueScale scale, std::ostream& warnings);

} // namespace varnel::host
