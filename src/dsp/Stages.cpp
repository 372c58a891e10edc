/*
 * Rounds samples to a grid and does the final dry/wet mix, treating count stereo frames as 2 *
 * count consecutive floats. Four floats at a time go through the StageLanes.h forms, and a scalar
 * tail repeats the same arithmetic on the rest. A change to one form therefore has to be made in
 * the other too.
 */
#include "dsp/Stages.h"

#include "dsp/StageLanes.h"

#include <cmath>

// Four samples per SSE register; the selects keep the loops free of data-dependent branches.

namespace varnel {

namespace {

// The scalar form of RoundToWhole, for the samples after the last group of four.
inline float RoundToWhole(float x) {
    constexpr float kTwo23 = 8388608.0f;
    const float magnitude = std::fabs(x);
    if (!(magnitude < kTwo23))
        return x;
    // Adding 2^23 leaves no room for fraction bits: 2.5 becomes 8388610 and gives 2, 3.5 becomes
    // 8388612 and gives 4. This needs the nearest-even rounding mode and a compiler that does not
    // cancel the two constants.
    const float whole = (magnitude + kTwo23) - kTwo23;
    return x < 0.0f ? 0.0f - whole : whole;
}

inline float FlushSubnormal(float x) {
    return std::fpclassify(x) == FP_SUBNORMAL ? std::copysign(0.0f, x) : x;
}

} // namespace

// With steps = 4, 0.3 becomes 1.2, then 1, then 0.25. steps must not be 0, since 0 / 0 gives NaN.
void Squarize(VarnelStereoFrame* frames, std::int32_t count, float steps) {
    float* samples = &frames[0].left;
    const std::int32_t n = 2 * count;
    const __m128 stepsVector = _mm_set1_ps(steps);
    std::int32_t i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(samples + i, SquarizeLanes(_mm_loadu_ps(samples + i), stepsVector));
    for (; i < n; ++i)
        samples[i] = RoundToWhole(samples[i] * steps) / steps;
}

void MixDryWet(const VarnelStereoFrame* source, const VarnelStereoFrame* wet,
               VarnelStereoFrame* destination, std::int32_t count, float dryLevel, float wetLevel,
               float gain) {
    const float* in = &source[0].left;
    const float* processed = &wet[0].left;
    float* out = &destination[0].left;
    const std::int32_t n = 2 * count;
    const __m128 dry4 = _mm_set1_ps(dryLevel);
    const __m128 wet4 = _mm_set1_ps(wetLevel);
    const __m128 gain4 = _mm_set1_ps(gain);
    std::int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        _mm_storeu_ps(out + i, MixLanes(_mm_loadu_ps(in + i), _mm_loadu_ps(processed + i), dry4,
                                        wet4, gain4));
    }
    // An odd count leaves one frame, two floats, for this loop.
    for (; i < n; ++i)
        out[i] = FlushSubnormal((in[i] * dryLevel + processed[i] * wetLevel) * gain);
}

} // namespace varnel
