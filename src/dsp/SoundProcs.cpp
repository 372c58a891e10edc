#include "dsp/SoundProcs.h"

#include <bit>
#include <charconv>
#include <cmath>

namespace varnel {

float PowerSingle(float base, float exponent) {
    const double b = base;
    const double e = exponent;
    if (e == 0.0) {
        return 1.0f;
    }
    if (b == 0.0 && e > 0.0) {
        return 0.0f;
    }
    // Only non-negative whole exponents pass: for -2, trunc(-1.5) is -1.
    const float whole = static_cast<float>(std::trunc(e + 0.5));
    if (static_cast<double>(whole) == e) {
        // A whole exponent, so pow computes the integer power (exactly b for 1); it also gives
        // the limits for an infinite exponent, where no integer would do.
        return static_cast<float>(std::pow(b, e));
    }
    return static_cast<float>(std::exp(e * std::log(b)));
}

bool IsSilent(const float* values, int32_t count, float threshold) {
    // Doubling the pattern drops the sign; NaN and infinity patterns are above every finite one.
    const uint32_t limit = std::bit_cast<uint32_t>(threshold) << 1;
    for (int32_t i = 0; i < count; ++i) {
        if ((std::bit_cast<uint32_t>(values[i]) << 1) > limit) {
            return false;
        }
    }
    return true;
}

void SplitStereo(const StereoFrame* frames, MonoBufferPair buffers, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        buffers.left[i] = frames[i].left;
        buffers.right[i] = frames[i].right;
    }
}

void JoinStereo(StereoFrame* frames, MonoBufferPair buffers, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        frames[i].left = buffers.left[i];
        frames[i].right = buffers.right[i];
    }
}

std::string PercentText(double x) {
    // Half to even, independent of the current rounding mode; v - floor(v) is exact.
    const double v = x * 100.0;
    double rounded = std::floor(v);
    const double fraction = v - rounded;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0.0)) {
        rounded += 1.0;
    }
    rounded += 0.0; // -0 reads as "0"
    char text[400];
    const auto result =
        std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed, 0);
    return std::string(text, result.ptr) + "%";
}

} // namespace varnel
