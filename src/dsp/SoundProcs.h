#pragma once

#include "dsp/FrameCopy.h"
#include "dsp/StereoFrame.h"

#include <bit>
#include <cstdint>
#include <string>

namespace varnel {

// Two mono buffers of the same length, left first.
struct MonoBufferPair {
    float* left = nullptr;
    float* right = nullptr;
};

// base^exponent in single precision, with the engine's rules: exponent 0 gives 1 (also for base
// 0), base 0 with a positive exponent gives 0, a non-negative whole exponent gives the integer
// power (exact for 1), anything else exp(exponent * ln(base)) in double, rounded once.
float PowerSingle(float base, float exponent);

// Replaces denormals and every value of magnitude below 2^-24 by +0; NaN and infinities pass.
// One integer compare; the filter calls it twice per step.
inline void FlushTiny(float& x) {
    constexpr int32_t kTinyBits = 0x33800000; // 2^-24
    if (static_cast<int32_t>(std::bit_cast<uint32_t>(x) & 0x7FFFFFFFu) < kTinyBits) {
        x = 0.0f;
    }
}

// True when no value's magnitude exceeds threshold; NaN and infinities count as loud, an empty
// block as silent. Compares bit patterns and stops at the first loud value.
bool IsSilent(const float* values, int32_t count, float threshold);

// Interleaved frames to two mono buffers and back; raw bit copies, nothing for count <= 0.
void SplitStereo(const StereoFrame* frames, MonoBufferPair buffers, int32_t count);
void JoinStereo(StereoFrame* frames, MonoBufferPair buffers, int32_t count);

// A ratio as a whole percentage, rounded half to even, e.g. 1.0 -> "100%". Independent of the
// process locale.
std::string PercentText(double x);

} // namespace varnel
