#pragma once
// What the render tests set up: the settings of a busy effect, sent as a host sends them.

#include "Vst3Host.h"

namespace varnel::vst3::test {

inline constexpr double kRate = 44100;

struct Setting {
    int index;
    std::int32_t value;
};

// Filter, squarize and puncher all at work.
inline constexpr Setting kSettings[] = {
    {2, 20000}, {3, 1}, {5, 50000}, {8, 1}, {10, 30000}, {11, 30000},
};

// The settings as a host sends them: points at the start of its first block.
inline void AddSettings(const Vst3Instance& instance, ParameterChanges& changes) {
    for (const Setting& s : kSettings) {
        const auto id = static_cast<v3_param_id>(s.index);
        changes.Add(id, 0,
                    instance.ControllerTable().plain_parameter_to_normalised(instance.Controller(),
                                                                             id, s.value));
    }
}

inline double Normalised(const Vst3Instance& instance, v3_param_id id, std::int32_t raw) {
    return instance.ControllerTable().plain_parameter_to_normalised(instance.Controller(), id, raw);
}

} // namespace varnel::vst3::test
