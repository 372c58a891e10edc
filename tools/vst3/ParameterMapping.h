#pragma once

#include "ParameterCatalog.h"
#include "Travesty.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace varnel::vst3 {

// The host's view of the module's parameters: an id for each (its index, so that sessions and
// automation stay valid), the normalised 0..1 value mapped to the raw integer, and the bypass
// switch that the adapter adds.
class ParameterMapping {
public:
    // Far from any index the module could grow to.
    static constexpr v3_param_id kBypassId = 0x62797073; // 'byps'

    explicit ParameterMapping(std::vector<host::ParameterInfo> parameters);

    // The module's parameters, then bypass.
    std::int32_t Count() const { return static_cast<std::int32_t>(parameters_.size()) + 1; }
    // The module's parameter of an id; none for bypass or an unknown id.
    const host::ParameterInfo* Find(v3_param_id id) const;
    bool Known(v3_param_id id) const { return id == kBypassId || Find(id); }
    const std::vector<host::ParameterInfo>& Parameters() const { return parameters_; }

    // Fills the host's record for the parameter at position `position` (0..Count()-1).
    bool Describe(std::int32_t position, v3_param_info& info) const;

    // A toggle or an enumeration is stepped: each raw value is a step of its own.
    static bool Stepped(const host::ParameterInfo& p);
    // Raw values are whole numbers: a stepped parameter's normalised value selects one of
    // max - min + 1 equal bins; a continuous one's rounds to the nearest raw value.
    static std::int32_t ToRaw(const host::ParameterInfo& p, double normalised);
    static double ToNormalised(const host::ParameterInfo& p, std::int32_t raw);

    static bool BypassOn(double normalised) { return normalised >= 0.5; }

private:
    std::vector<host::ParameterInfo> parameters_;
};

} // namespace varnel::vst3
