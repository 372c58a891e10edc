#pragma once

#include "varnel/plugin.h"

#include <cstdint>
#include <vector>

namespace varnel::host {

// The built-in test signal: four bars of drums (kick, snare, closed and open hats) and a
// slowly moving chord, 120 beats per minute, stereo at 44100 Hz, peaking just below -1 dBFS.
// Made in code, and the same on every call.
struct DemoSignal {
    static constexpr std::int32_t kSampleRate = 44100;
    static constexpr int kBars = 4;
    static constexpr double kBeatsPerMinute = 120.0;
    static constexpr std::int64_t kLength = kSampleRate * 2 * kBars; // four 2-second bars

    static std::vector<VarnelStereoFrame> Make();
};

} // namespace varnel::host
