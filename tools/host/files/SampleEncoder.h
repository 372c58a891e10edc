#pragma once

#include "AudioFormat.h"

#include <cstddef>
#include <cstdint>

namespace varnel::host {

enum class Dither { Off, Triangular };

// Turns float samples (full scale at +-1) into the integers of an output encoding, left-aligned
// in 32 bits: rounded to nearest, halves to even, so that a sample read from a file of that
// encoding comes back as it was. Samples beyond full scale are clipped and counted (full scale
// itself, +1, is not beyond it, though the largest integer lies a step below); the peak is kept
// for every encoding, float included. NaN and infinite samples are counted apart and left out of
// the peak: an integer encoding writes NaN as silence and an infinity as full scale, a float one
// keeps them.
class SampleEncoder {
public:
    SampleEncoder(AudioFormat format, Dither dither);

    void Encode(const float* samples, std::int32_t* encoded, std::size_t count);
    // Float outputs take the samples unchanged; only their peak is kept.
    void Measure(const float* samples, std::size_t count);

    // The largest finite magnitude seen, 1 at full scale.
    double Peak() const { return peak_; }
    std::int64_t Clipped() const { return clipped_; }
    std::int64_t NaNs() const { return nans_; }
    std::int64_t Infinities() const { return infinities_; }

private:
    double TriangularNoise();

    int bits_ = 32;
    double scale_ = 0.0;
    bool dither_ = false;
    std::uint32_t noiseState_ = 0x9E3779B9u;
    double peak_ = 0.0;
    std::int64_t clipped_ = 0;
    std::int64_t nans_ = 0;
    std::int64_t infinities_ = 0;
};

} // namespace varnel::host
