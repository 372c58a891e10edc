#include "SampleEncoder.h"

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
        // A NaN from the effect would otherwise become an arbitrary integer.
        double v = std::isnan(x) ? 0.0 : x * scale_;
        peak_ = std::max(peak_, std::fabs(x));
        if (dither_)
            v += TriangularNoise();
        v = std::nearbyint(v);
        if (v > high || v < -scale_) {
            ++clipped_;
            v = v > high ? high : -scale_;
        }
        encoded[i] = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(static_cast<std::int32_t>(v)) << shift);
    }
}

void SampleEncoder::Measure(const float* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        peak_ = std::max(peak_, static_cast<double>(std::fabs(samples[i])));
}

} // namespace varnel::host
