/*
 * Keeps one ramp position between the input and the module's output: Target sets the direction and
 * Mix moves one step a frame, so a fade reversed halfway turns back from where it stands.
 */
#include "BypassFade.h"

#include <algorithm>
#include <cmath>

namespace varnel::host {

// At 48000 Hz a fade takes lround(48000 * 0.005) = 240 frames; the minimum of 1 keeps the division
// in Mix defined at very low rates.
BypassFade::BypassFade(double sampleRate)
    : frames_(std::max<std::uint32_t>(
          1, static_cast<std::uint32_t>(std::lround(sampleRate * kSeconds)))),
      position_(frames_) {}

void BypassFade::Target(bool enabled) {
    enabled_ = enabled;
    if (!started_) {
        position_ = enabled ? frames_ : 0;
        started_ = true;
    }
}

void BypassFade::Mix(const VarnelStereoFrame* dry, const VarnelStereoFrame* wet, float* left,
                     float* right, std::uint32_t frames) {
    // The ends are exact (gain 1 gives the wet signal, gain 0 the input), so a finished fade
    // matches the plain paths.
    const float step = 1.0f / static_cast<float>(frames_);
    for (std::uint32_t i = 0; i < frames; ++i) {
        if (enabled_ && position_ < frames_)
            ++position_;
        else if (!enabled_ && position_ > 0)
            --position_;
        // The top end is compared, not multiplied, since frames_ * step may round to slightly off
        // 1.
        const float wetGain = position_ == frames_ ? 1.0f : static_cast<float>(position_) * step;
        const float dryGain = 1.0f - wetGain;
        left[i] = wet[i].left * wetGain + dry[i].left * dryGain;
        right[i] = wet[i].right * wetGain + dry[i].right * dryGain;
    }
}

} // namespace varnel::host
