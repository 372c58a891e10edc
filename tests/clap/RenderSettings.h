#pragma once

#include "ClapHost.h"

#include <vector>

// What the render tests set: a filter, the squarize and the puncher, each changing the signal.
namespace varnel::clap::test {

inline constexpr clap_id kBypass = 1000;

struct Setting {
    clap_id id;
    std::int32_t value;
};

// In index order, the order in which the module takes them in every host here.
inline const std::vector<Setting> kSettings = {
    {2, 20000}, {3, 1}, {5, 50000}, {8, 1}, {10, 30000},
};

inline std::vector<EventBytes> SettingEvents(const std::vector<Setting>& settings,
                                             std::uint32_t time) {
    std::vector<EventBytes> events;
    for (const Setting& s : settings)
        events.push_back(ParamValueEvent(time, s.id, s.value));
    return events;
}

} // namespace varnel::clap::test
