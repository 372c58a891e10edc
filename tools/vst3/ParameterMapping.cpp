/*
 * Translates between the host's ids and normalised values and the module's indices and raw
 * integers. Describe publishes each parameter's id and step count, and ToRaw and ToNormalised must
 * agree with them, since Stepped decides both the published steps and the rounding.
 */
#include "ParameterMapping.h"

#include "Vst3Strings.h"

#include <algorithm>
#include <cmath>

namespace varnel::vst3 {

ParameterMapping::ParameterMapping(std::vector<host::ParameterInfo> parameters)
    : parameters_(std::move(parameters)) {}

const host::ParameterInfo* ParameterMapping::Find(v3_param_id id) const {
    return id < parameters_.size() ? &parameters_[id] : nullptr;
}

bool ParameterMapping::Stepped(const host::ParameterInfo& p) {
    return p.max > p.min && (p.max - p.min == 1 || !p.valueNames.empty());
}

std::int32_t ParameterMapping::ToRaw(const host::ParameterInfo& p, double normalised) {
    if (p.max <= p.min)
        return p.min;
    // NaN would pass through clamp, and converting it to an integer is undefined.
    const double n = std::isnan(normalised) ? 0.0 : std::clamp(normalised, 0.0, 1.0);
    const double span = static_cast<double>(p.max) - p.min;
    // Stepped 0..3 has four bins: 0.5 gives floor(2.0) = 2, while 1.0 gives 4, which min brings
    // back to 3.
    const double offset =
        Stepped(p) ? std::min(span, std::floor(n * (span + 1))) : std::nearbyint(n * span);
    return p.min + static_cast<std::int32_t>(offset);
}

double ParameterMapping::ToNormalised(const host::ParameterInfo& p, std::int32_t raw) {
    if (p.max <= p.min)
        return 0.0;
    // Keeps the result within 0..1 for a raw value outside the range.
    const std::int32_t clamped = std::clamp(raw, p.min, p.max);
    return (static_cast<double>(clamped) - p.min) / (static_cast<double>(p.max) - p.min);
}

bool ParameterMapping::Describe(std::int32_t position, v3_param_info& info) const {
    if (position < 0 || position >= Count())
        return false;
    info = {};
    if (static_cast<std::size_t>(position) == parameters_.size()) {
        info.param_id = kBypassId;
        CopyUtf16("Bypass", info.title);
        CopyUtf16("Bypass", info.short_title);
        info.step_count = 1;
        info.default_normalised_value = 0.0;
        info.flags = V3_PARAM_CAN_AUTOMATE | V3_PARAM_IS_BYPASS;
        return true;
    }
    const host::ParameterInfo& p = parameters_[static_cast<std::size_t>(position)];
    // Find uses the id as a position, so each parameter's index must equal its place in the list.
    info.param_id = static_cast<v3_param_id>(p.index);
    CopyUtf16(p.name, info.title);
    CopyUtf16(p.name, info.short_title);
    CopyUtf16(p.unit, info.units);
    // Steps, not values: four named values give 3, and 0 means continuous.
    info.step_count = Stepped(p) ? p.max - p.min : 0;
    info.default_normalised_value = ToNormalised(p, p.defaultValue);
    info.flags = V3_PARAM_CAN_AUTOMATE | (p.valueNames.empty() ? 0 : V3_PARAM_IS_LIST);
    return true;
}

} // namespace varnel::vst3
