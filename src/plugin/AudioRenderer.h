#pragma once

#include <cstdint>

namespace varnel {

// Holds the host's sample rate in Hz.
class TAudioRenderer {
public:
    void SetSampleRate(std::int32_t rate) { sampleRate_ = rate; }
    std::int32_t SampleRate() const { return sampleRate_; }

private:
    std::int32_t sampleRate_ = 0;
};

} // namespace varnel
