#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace varnel::host {

class Reporter;
class ParameterCatalog;
class PluginInstance;

enum class ValueScale {
    Raw,        // in the units of the parameter's editor control
    Normalized, // 0..65536, mapped by the module into the control's range
};

// A raw value outside a control's range is usually a typo (Gain=1270 for 127), so it is refused
// unless asked for.
enum class RangePolicy { Refuse, Allow };

// What --set, --norm and --allow-out-of-range give a command.
struct ParameterOptions {
    std::vector<std::string> settings; // NAME=VALUE, in the order given
    ValueScale scale = ValueScale::Raw;
    RangePolicy range = RangePolicy::Refuse;
};

struct ParameterSetting {
    int index = 0;
    std::int32_t value = 0;
    ValueScale scale = ValueScale::Raw; // a value given by name is always raw
};

// Reads "NAME=VALUE", where NAME is a parameter's name (any case) or index and VALUE a whole
// number or, for an enumeration, the name of one of its values (any case). Throws UsageError
// naming the setting when the name is unknown, the value is not a number or a name, a
// normalised value lies outside 0..65536, or a raw value outside the control's range is refused.
ParameterSetting ParseSetting(const ParameterCatalog& catalog, std::string_view text,
                              ValueScale scale, RangePolicy policy);

// Parses every setting first, so that one bad setting changes nothing, then stores them in
// order as a host does (store and update the control). A raw value allowed outside its range is
// stored as given, since the module accepts it, with a warning.
void ApplySettings(const PluginInstance& plug, const ParameterCatalog& catalog,
                   const ParameterOptions& options, Reporter& reporter);

// Declares --set, --norm and --allow-out-of-range on a command.
void AddParameterOptions(CLI::App& command, ParameterOptions& options, const std::string& setHelp);

} // namespace varnel::host
