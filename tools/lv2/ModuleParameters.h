#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varnel::host {
class PluginInstance;
}

namespace varnel::lv2 {

// A parameter as the module describes it through its own interface.
struct ParameterRange {
    std::string name; // without the host's markup
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t value = 0; // the instance's current raw value (its default on a fresh instance)
};

// Reads every parameter's name, bounds and value. Mapping 0 and 65536 without storing gives a
// control's bounds and changes nothing.
std::vector<ParameterRange> ReadParameters(const host::PluginInstance& plug);

// A port symbol made from a parameter name: "Filter On/Off" -> "filter_on_off".
std::string PortSymbol(const std::string& name);

} // namespace varnel::lv2
