#pragma once

// Lane-wise forms of the wet-path stages, shared by the block routines and the filter kernel.
// Every lane does exactly the scalar arithmetic, so vector and scalar results agree to the bit.

#include <immintrin.h>

namespace varnel {

// Internal linkage: the filter kernel is compiled once per instruction set, and each build must
// keep its own copy instead of sharing one inline definition.
namespace {

inline __m128 SelectLanes(__m128 mask, __m128 ifSet, __m128 ifClear) {
    return _mm_or_ps(_mm_and_ps(mask, ifSet), _mm_andnot_ps(mask, ifClear));
}

// Round half to even, as a round trip through a 64-bit integer gives it. For |x| < 2^23 adding
// and removing 2^23 rounds in the default nearest-even mode; larger floats are whole numbers
// already, and NaN, which compares false, keeps x as well. 0 - whole (not -whole): a negative
// value that rounds to zero gives +0, as the integer does.
inline __m128 RoundToWhole(__m128 x) {
    const __m128 magnitude = _mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
    const __m128 two23 = _mm_set1_ps(8388608.0f);
    const __m128 whole = _mm_sub_ps(_mm_add_ps(magnitude, two23), two23);
    const __m128 negative = _mm_cmplt_ps(x, _mm_setzero_ps());
    const __m128 rounded = SelectLanes(negative, _mm_sub_ps(_mm_setzero_ps(), whole), whole);
    return SelectLanes(_mm_cmplt_ps(magnitude, two23), rounded, x);
}

// Round(x * steps) / steps.
inline __m128 SquarizeLanes(__m128 x, __m128 steps) {
    return _mm_div_ps(RoundToWhole(_mm_mul_ps(x, steps)), steps);
}

// A subnormal result becomes a zero of its sign: tiny input through small gains can underflow
// into numbers that make a host's next stage run many times slower.
inline __m128 FlushSubnormalLanes(__m128 x) {
    const __m128 sign = _mm_castsi128_ps(_mm_set1_epi32(static_cast<int>(0x80000000u)));
    const __m128 magnitude = _mm_andnot_ps(sign, x);
    // All ones where |x| is not below the smallest normal (NaN included), else only the sign.
    const __m128 keep = _mm_or_ps(_mm_cmpnlt_ps(magnitude, _mm_set1_ps(0x1p-126f)), sign);
    return _mm_and_ps(x, keep);
}

// (dry * dryLevel + wet * wetLevel) * gain, subnormal results flushed.
inline __m128 MixLanes(__m128 dry, __m128 wet, __m128 dryLevel, __m128 wetLevel, __m128 gain) {
    const __m128 mixed = _mm_add_ps(_mm_mul_ps(dry, dryLevel), _mm_mul_ps(wet, wetLevel));
    return FlushSubnormalLanes(_mm_mul_ps(mixed, gain));
}

} // namespace

} // namespace varnel
