/*
 * Turns NAME=VALUE texts from the command line into index, value and scale, and sends them to a
 * plug-in instance. AddParameterOptions ties the options to a ParameterOptions, which
 * ApplySettings later hands text by text to ParseSetting before it stores the results. The catalog
 * that resolves the names must also serve the storing, since a parsed setting keeps just an index
 * into it.
 */
#include "ParameterSettings.h"

#include "ModuleLoader.h"
#include "ParameterCatalog.h"
#include "PluginInstance.h"
#include "Reporter.h"

#include <CLI/CLI.hpp>

#include <charconv>

namespace varnel::host {

namespace {

std::string OutsideRange(const ParameterInfo& p, std::int32_t value) {
    return p.name + "=" + std::to_string(value) + " lies outside its range " + p.Range();
}

} // namespace

ParameterSetting ParseSetting(const ParameterCatalog& catalog, std::string_view text,
                              ValueScale scale, RangePolicy policy) {
    // Names hold no '=', value names may ("impact = preserve").
    const std::size_t equals = text.find('=');
    // An equals sign at position 0 means an empty name; an empty value passes here and is judged
    // further down.
    if (equals == std::string_view::npos || equals == 0)
        throw UsageError("bad setting '" + std::string(text) + "': expected NAME=VALUE");
    const std::string_view name = text.substr(0, equals);
    const std::string_view given = text.substr(equals + 1);

    const ParameterInfo* p = catalog.Find(name);
    if (!p)
        throw UsageError("unknown parameter '" + std::string(name) +
                         "' (quillon info lists the names)");

    // Names are tried before numbers, and a match returns at once as Raw, so --norm and the range
    // checks do not touch it.
    if (const auto named = p->ValueNamed(given))
        return {p->index, *named, ValueScale::Raw};

    std::string_view number = given;
    // from_chars accepts no leading plus, so "+5" becomes "5"; "+-5" and a lone "+" keep theirs
    // and are refused below.
    if (number.size() > 1 && number.front() == '+' && number[1] != '-')
        number.remove_prefix(1);
    std::int32_t value = 0;
    const char* end = number.data() + number.size();
    const auto parsed = std::from_chars(number.data(), end, value);
    // The end pointer catches trailing text: "12x" parses as 12 but stops at the x. Numbers beyond
    // 32 bits come back as an error code.
    if (number.empty() || parsed.ec != std::errc() || parsed.ptr != end) {
        std::string expected = "a 32-bit whole number";
        for (const std::string& valueName : p->valueNames)
            expected += ", '" + valueName + "'";
        throw UsageError("bad value '" + std::string(given) + "' for " + p->name + ": expected " +
                         expected);
    }
    // RangePolicy::Allow does not lift this limit.
    if (scale == ValueScale::Normalized && (value < 0 || value > VARNEL_NORMALIZED_MAX))
        throw UsageError("bad value '" + std::string(given) + "' for " + p->name +
                         ": normalised values lie in 0..65536");
    if (scale == ValueScale::Raw && !p->InRange(value) && policy == RangePolicy::Refuse)
        throw UsageError(OutsideRange(*p, value) + " (--allow-out-of-range uses it as given)");
    return {p->index, value, scale};
}

void ApplySettings(const PluginInstance& plug, const ParameterCatalog& catalog,
                   const ParameterOptions& options, Reporter& reporter) {
    std::vector<ParameterSetting> parsed;
    for (const std::string& text : options.settings)
        parsed.push_back(ParseSetting(catalog, text, options.scale, options.range));

    for (const ParameterSetting& s : parsed) {
        const ParameterInfo& p = catalog[s.index];
        if (s.scale == ValueScale::Raw && !p.InRange(s.value))
            reporter.Warn(OutsideRange(p, s.value) + "; the module uses it as given");
        std::int32_t flags = VARNEL_PF_STORE | VARNEL_PF_UPDATE_CONTROL;
        if (s.scale == ValueScale::Normalized)
            flags |= VARNEL_PF_NORMALIZED;
        plug.Parameter(s.index, s.value, flags);
    }
}

void AddParameterOptions(CLI::App& command, ParameterOptions& options, const std::string& setHelp) {
    // One value for each --set, so that in "--set Gain=127 in.wav" the file name stays a
    // positional argument.
    command.add_option("--set", options.settings, setHelp)->allow_extra_args(false);
    command.add_flag_callback(
        "--norm", [&options] { options.scale = ValueScale::Normalized; },
        "--set values are normalised, 0..65536 over the control's range");
    command.add_flag_callback(
        "--allow-out-of-range", [&options] { options.range = RangePolicy::Allow; },
        "use --set values outside a control's range as given");
}

} // namespace varnel::host
