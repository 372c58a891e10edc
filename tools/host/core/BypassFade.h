#pragma once

#include "varnel/plugin.h"

#include <cstdint>

namespace varnel::host {

// The click-free way in and out of bypass: a short linear crossfade between the input and the
// module's output. Fully bypassed, the output is the input to the bit and the module need not
// run; fully processing, it is the module's output to the bit. Allocates nothing.
class BypassFade {
public:
    static constexpr double kSeconds = 0.005;

    explicit BypassFade(double sampleRate);

    // The next block starts at its bypass state without a fade (after an activation).
    void Restart() { started_ = false; }
    // The host's bypass state for the block about to run.
    void Target(bool enabled);

    // No fade under way and bypassed: copy the input, leave the module resting.
    bool Bypassed() const { return !enabled_ && position_ == 0; }
    // No fade under way and processing: the module's output as it is.
    bool Processing() const { return enabled_ && position_ == frames_; }

    // Mixes a chunk during a fade, advancing it one step a frame. The input is read before the
    // output of the same frame is written, so in-place buffers are safe.
    void Mix(const VarnelStereoFrame* dry, const VarnelStereoFrame* wet, float* left, float* right,
             std::uint32_t frames);

private:
    std::uint32_t frames_ = 1;
    // 0 is fully bypassed, frames_ fully processed; the wet gain is the ratio.
    std::uint32_t position_ = 0;
    bool enabled_ = true;
    bool started_ = false;
};

} // namespace varnel::host
