#pragma once

#include "ModuleLoader.h"
#include "ParameterCatalog.h"
#include "PluginInstance.h"
#include "TestHost.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace varnel::vst3 {

// The module's own display texts for any raw value, and the raw value of a text a user typed.
// Most of the module's texts follow the value it stores, so they come from an instance of their
// own that never renders: asking leaves the one that renders untouched.
class ParameterTexts {
public:
    // The module from the bundle's folder, whose runtime library is loaded already.
    ParameterTexts(const std::string& bundleFolder, std::vector<host::ParameterInfo> parameters);

    // The lengths of the puncher's phases are shown in samples at the host's rate.
    void SetSampleRate(double rate);

    // The module's text; the value's name for an enumeration; the number where the module
    // shows none.
    std::string Text(int index, std::int32_t raw);
    // The raw value that a text names or whose text shows the number that it starts with;
    // none for a text without a number or a name.
    std::optional<std::int32_t> Value(int index, std::string_view typed);

private:
    // The first number in the module's text for a raw value; none when it shows none.
    std::optional<double> ShownNumber(int index, std::int32_t raw);

    std::vector<host::ParameterInfo> parameters_;
    host::ModuleLoader module_;
    host::TestHost host_;
    std::mutex mutex_; // a host may ask from more than one thread
    std::unique_ptr<host::PluginInstance> plug_;
};

// The first decimal number in a text, with its sign: "-3.5 dB" -> -3.5; none without one.
std::optional<double> FirstNumber(std::string_view text);

} // namespace varnel::vst3
