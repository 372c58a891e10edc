#include "SampleEncoder.h"

#include <algorithm>
#include <cmath>

namespace varnel::host {

SampleEncoder::SampleEncoder(AudioFormat format, Dither dither)
    : bits_(format.Bits()), scale_(std::ldexp(1.0, format.Bits() - 1)),
      // Dither hides the rounding of a reduced resolution; 32 bits and float need none.
      dither_(dither == Dither::Triangular && format.IsInteger() && format.Bits() < 32) {}

double SampleEncoder::TriangularNoise() {
    // Two uniform values in [0, 1) from a xorshift generator: their difference has a triangular
    // density over (-1, 1) least significant bits.
    auto next = [this] {
        noiseState_ ^= noiseState_ << 13;
        noiseState_ ^= noiseState_ >> 17;
        noiseState_ ^= noiseState_ << 5;
        return static_cast<double>(noiseState_) / 4294967296.0;
    };
    const double a = next();
    return a - next();
}

void SampleEncoder::Encode(const float* samples, std::int32_t* encoded, std::size_t count) {
    const double high = scale_ - 1.0;
    const int shift = 32 - bits_;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = samples[i];
        double v = 0.0;
        if (std::isnan(x)) {
            ++nans_; // an arbitrary integer otherwise
        } else if (std::isinf(x)) {
            ++infinities_;
            v = x > 0 ? high : -scale_;
        } else {
            const double magnitude = std::fabs(x);
            peak_ = std::max(peak_, magnitude);
            if (magnitude > 1.0)
                ++clipped_;
            v = x * scale_;
            if (dither_)
                v += TriangularNoise();
            // +1 (and dither near full scale) lands a step beyond the largest integer.
            v = std::clamp(std::nearbyint(v), -scale_, high);
        }
        encoded[i] = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(static_cast<std::int32_t>(v)) << shift);
    }
}

void SampleEncoder::Measure(const float* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const float x = samples[i];
        if (std::isnan(x))
            ++nans_;
        else if (std::isinf(x))
            ++infinities_;
        else
            peak_ = std::max(peak_, static_cast<double>(std::fabs(x)));
    }
}

} // namespace varnel::host
