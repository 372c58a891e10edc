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

// Keeps the host's path-manager pointer (request 71); this plug-in makes no use of it.
class TPathManagerWrapper {
public:
    explicit TPathManagerWrapper(std::intptr_t manager) : manager_(manager) {}
    std::intptr_t Manager() const { return manager_; }

private:
    std::intptr_t manager_ = 0;
};

} // namespace varnel
