#pragma once

#include "varnel/plugin.h"

#include <cstdint>

namespace varnel {

// Rounds every sample to a grid of `steps` steps: Round(s * steps) / steps in float32, the
// rounding half to even as a round trip through a 64-bit integer gives it. Values without an
// integer (NaN, infinities) pass unchanged.
void Squarize(VarnelStereoFrame* frames, std::int32_t count, float steps);

// destination := (source * dry + wet * wetLevel) * gain, per sample in float32 and in that order;
// a subnormal result becomes a zero of its sign.
// destination may be source (each frame is read before it is written); wet must be apart.
void MixDryWet(const VarnelStereoFrame* source, const VarnelStereoFrame* wet,
               VarnelStereoFrame* destination, std::int32_t count, float dryLevel, float wetLevel,
               float gain);

} // namespace varnel
