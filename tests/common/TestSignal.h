#pragma once
// What the adapters' tests render: a signal whose silent stretches tell block sizes apart, and
// the comparisons of the output.

#include "varnel/plugin.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

namespace varnel::test {

// Two channels of tones and noise with stretches of exact silence that no common block size
// divides, so that the module's per-block silence test tells block sizes apart.
inline std::vector<VarnelStereoFrame> TestSignal(std::size_t frames, double sampleRate) {
    std::vector<VarnelStereoFrame> signal(frames);
    std::uint32_t noise = 12345;
    for (std::size_t i = 0; i < frames; ++i) {
        noise = noise * 1664525u + 1013904223u;
        if ((i / 1531) % 4 == 3)
            continue;
        const double t = static_cast<double>(i) / sampleRate;
        const double n = static_cast<double>(noise >> 8) / 16777216.0 - 0.5;
        signal[i].left =
            static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 220 * t) + 0.2 * n);
        signal[i].right =
            static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * 331 * t) - 0.3 * n);
    }
    return signal;
}

inline bool BitIdentical(const std::vector<VarnelStereoFrame>& a,
                         const std::vector<VarnelStereoFrame>& b) {
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(), a.size() * sizeof(VarnelStereoFrame)) == 0;
}

inline bool AllFinite(const std::vector<VarnelStereoFrame>& frames) {
    return std::all_of(frames.begin(), frames.end(), [](const VarnelStereoFrame& f) {
        return std::isfinite(f.left) && std::isfinite(f.right);
    });
}

} // namespace varnel::test
