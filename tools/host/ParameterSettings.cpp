/*
 * Turns NAME=VALUE texts into parameter changes on a plug-in instance. ApplySettings has
 * ParseSetting check each text and resolve its name to an index, then sends the values to the
 * module in the order given, so the last of two settings for one parameter wins.
 */
#include "ParameterSettings.h"

#include "ModuleLoader.h"
#include "ParameterNames.h"
#include "PluginInstance.h"

#include <charconv>

namespace varnel::host {

ParameterSetting ParseSetting(const PluginInstance& plug, std::string_view text, ValueScale scale) {
    // Splits at the last equals sign, so a name may contain one itself: "A=B=3" sets "A=B" to 3.
    const std::size_t equals = text.rfind('=');
    if (equals == std::string_view::npos || equals == 0)
        throw HostError("bad setting '" + std::string(text) + "': expected NAME=VALUE");
    const std::string_view name = text.substr(0, equals);
    std::string_view number = text.substr(equals + 1);

    const auto index = FindParameter(plug, name);
    if (!index)
        throw HostError("unknown parameter '" + std::string(name) +
                        "' (quillon info lists the names)");
    const std::string plainName = PlainName(plug.Name(*index));

    // from_chars takes a minus sign but no plus, so one leading plus is removed: "+5" reads as 5.
    // "+-5" keeps its plus and is therefore refused, as is a lone "+".
    if (number.size() > 1 && number.front() == '+' && number[1] != '-')
        number.remove_prefix(1);
    std::int32_t value = 0;
    const char* end = number.data() + number.size();
    const auto parsed = std::from_chars(number.data(), end, value);
    if (number.empty() || parsed.ec != std::errc() || parsed.ptr != end)
        throw HostError("bad value '" + std::string(text.substr(equals + 1)) + "' for " +
                        plainName + ": expected a 32-bit whole number");
    if (scale == ValueScale::Normalized && (value < 0 || value > VARNEL_NORMALIZED_MAX))
        throw HostError("bad value '" + std::string(text.substr(equals + 1)) + "' for " +
                        plainName + ": normalised values lie in 0..65536");
    return {*index, value};
}

void ApplySettings(const PluginInstance& plug, const std::vector<std::string>& settings,
                   ValueScale scale, std::ostream& warnings) {
    std::vector<ParameterSetting> parsed;
    for (const std::string& text : settings)
        parsed.push_back(ParseSetting(plug, text, scale));

    std::int32_t flags = VARNEL_PF_STORE | VARNEL_PF_UPDATE_CONTROL;
    if (scale == ValueScale::Normalized)
        flags |= VARNEL_PF_NORMALIZED;
    for (const ParameterSetting& s : parsed) {
        // Only raw values need this check, as ParseSetting has already refused normalised ones
        // outside their scale. If 0 maps to 0 and 65536 to 100, a raw 150 prints the warning and
        // is still stored below.
        if (scale == ValueScale::Raw) {
            // Without pfStore the module only maps a normalised value, which gives the
            // control's bounds without changing anything.
            const std::int32_t low = plug.Parameter(s.index, 0, VARNEL_PF_NORMALIZED);
            const std::int32_t high =
                plug.Parameter(s.index, VARNEL_NORMALIZED_MAX, VARNEL_PF_NORMALIZED);
            if (s.value < low || s.value > high)
                warnings << "quillon: warning: " << PlainName(plug.Name(s.index)) << '=' << s.value
                         << " lies outside its range " << low << ".." << high
                         << "; the module uses it as given\n";
        }
        plug.Parameter(s.index, s.value, flags);
    }
}

} // namespace varnel::host
