#include "plugin/Stages.h"

#include <cmath>

#include <immintrin.h>

// Four samples per SSE register; every lane does exactly the scalar arithmetic, so the results
// are the same to the bit, and the selects keep the loops free of data-dependent branches.

namespace varnel {

namespace {

constexpr float kTwo23 = 8388608.0f;

// For |x| < 2^23, adding and removing 2^23 rounds in the default nearest-even mode; larger
// floats are whole numbers already. 0 - whole (not -whole): a value rounding to zero gives +0,
// as the integer does.
inline float RoundToWhole(float x)
{
    const float magnitude = std::fabs(x);
    if (!(magnitude < kTwo23))
        return x;
    const float whole = (magnitude + kTwo23) - kTwo23;
    return x < 0.0f ? 0.0f - whole : whole;
}

inline __m128 Select(__m128 mask, __m128 ifTrue, __m128 ifFalse)
{
    return _mm_or_ps(_mm_and_ps(mask, ifTrue), _mm_andnot_ps(mask, ifFalse));
}

inline __m128 RoundToWhole(__m128 x)
{
    const __m128 magnitude = _mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
    const __m128 two23 = _mm_set1_ps(kTwo23);
    const __m128 whole = _mm_sub_ps(_mm_add_ps(magnitude, two23), two23);
    const __m128 negative = _mm_cmplt_ps(x, _mm_setzero_ps());
    const __m128 rounded = Select(negative, _mm_sub_ps(_mm_setzero_ps(), whole), whole);
    // NaN compares false here, so it keeps x like every value without a finer integer.
    return Select(_mm_cmplt_ps(magnitude, two23), rounded, x);
}

} // namespace

void Squarize(VarnelStereoFrame* frames, std::int32_t count, float steps)
{
    float* samples = &frames[0].left;
    const std::int32_t n = 2 * count;
    const __m128 stepsVector = _mm_set1_ps(steps);
    std::int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 scaled = _mm_mul_ps(_mm_loadu_ps(samples + i), stepsVector);
        _mm_storeu_ps(samples + i, _mm_div_ps(RoundToWhole(scaled), stepsVector));
    }
    for (; i < n; ++i)
        samples[i] = RoundToWhole(samples[i] * steps) / steps;
}

void MixDryWet(const VarnelStereoFrame* source, const VarnelStereoFrame* wet,
               VarnelStereoFrame* destination, std::int32_t count, float dryLevel, float wetLevel,
               float gain)
{
    const float* in = &source[0].left;
    const float* processed = &wet[0].left;
    float* out = &destination[0].left;
    const std::int32_t n = 2 * count;
    const __m128 dry4 = _mm_set1_ps(dryLevel);
    const __m128 wet4 = _mm_set1_ps(wetLevel);
    const __m128 gain4 = _mm_set1_ps(gain);
    std::int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 mixed = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(in + i), dry4),
                                        _mm_mul_ps(_mm_loadu_ps(processed + i), wet4));
        _mm_storeu_ps(out + i, _mm_mul_ps(mixed, gain4));
    }
    for (; i < n; ++i)
        out[i] = (in[i] * dryLevel + processed[i] * wetLevel) * gain;
}

} // namespace varnel
