/*
 * Translates between CLAP's ids and double values and the module's integer parameters and texts.
 * Hosts list parameters by position but address them by id, so each call first sets the bypass
 * apart, which the catalogue does not know, and then checks the id with ModuleIndex. Values bound
 * for the module pass through ToRaw. The catalogue is held by reference and must outlive this
 * object.
 */
#include "ClapParameters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace varnel::clap {

namespace {

constexpr const char* kBypassName = "Bypass";
constexpr const char* kBypassed = "bypassed";
constexpr const char* kProcessing = "on";

} // namespace

ClapParameters::ClapParameters(const std::string& folder, const host::ParameterCatalog& catalog)
    : catalog_(catalog), texts_(folder, catalog) {}

std::uint32_t ClapParameters::Count() const {
    return static_cast<std::uint32_t>(catalog_.All().size()) + 1;
}

bool ClapParameters::Info(std::uint32_t position, clap_param_info_t& info) const {
    info = {};
    const auto& all = catalog_.All();
    // With twelve module parameters, positions 0 to 11 are theirs, 12 is the bypass and 13 fails.
    if (position > all.size())
        return false;
    if (position == all.size()) {
        info.id = kBypassId;
        info.flags = CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_AUTOMATABLE;
        std::snprintf(info.name, sizeof info.name, "%s", kBypassName);
        info.min_value = 0;
        info.max_value = 1;
        info.default_value = 0;
        return true;
    }
    const host::ParameterInfo& p = all[position];
    info.id = static_cast<clap_id>(p.index);
    info.flags = CLAP_PARAM_IS_AUTOMATABLE | (p.Stepped() ? CLAP_PARAM_IS_STEPPED : 0);
    std::snprintf(info.name, sizeof info.name, "%s", p.name.c_str());
    info.min_value = p.min;
    info.max_value = p.max;
    info.default_value = p.defaultValue;
    return true;
}

std::optional<int> ClapParameters::ModuleIndex(clap_id id) const {
    // Relies on the catalogue's indexes running from zero without gaps.
    if (id < catalog_.All().size())
        return static_cast<int>(id);
    return std::nullopt;
}

std::int32_t ClapParameters::ToRaw(int index, double value) const {
    const host::ParameterInfo& p = catalog_[index];
    // NaN would pass through the clamp, and converting it to an integer is undefined.
    if (!std::isfinite(value))
        return p.defaultValue;
    const double clamped =
        std::clamp(value, static_cast<double>(p.min), static_cast<double>(p.max));
    // 2.7 becomes 2 when stepped and 3 otherwise.
    return static_cast<std::int32_t>(p.Stepped() ? std::trunc(clamped) : std::nearbyint(clamped));
}

std::optional<std::string> ClapParameters::ValueToText(clap_id id, double value) {
    if (id == kBypassId)
        return value >= 0.5 ? kBypassed : kProcessing;
    const auto index = ModuleIndex(id);
    if (!index)
        return std::nullopt;
    return texts_.Text(*index, ToRaw(*index, value));
}

std::optional<double> ClapParameters::TextToValue(clap_id id, const std::string& text) {
    if (id == kBypassId) {
        if (text == kBypassed || text == kProcessing)
            return text == kBypassed ? 1.0 : 0.0;
        // Other texts count by their first number: "0.7" gives 1, "0.2" gives 0.
        const auto number = host::FirstNumber(text);
        return number ? std::optional<double>(*number >= 0.5 ? 1.0 : 0.0) : std::nullopt;
    }
    const auto index = ModuleIndex(id);
    if (!index)
        return std::nullopt;
    const auto raw = texts_.Value(*index, text);
    return raw ? std::optional<double>(*raw) : std::nullopt;
}

} // namespace varnel::clap
