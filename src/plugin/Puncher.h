#pragma once

#include "varnel/plugin.h"

#include <cstdint>

namespace varnel {

// The puncher gate: the signal alternates between an impact phase, scaled by an amount, and a
// preserve phase that passes it unchanged. Lengths are in samples and may be fractional; the
// sample at which a phase ends blends both gains by the overshoot, and the overshoot carries
// into the next phase, so fractional lengths average out. The phase state carries over from
// block to block.
class TPuncher {
public:
    // Back to the start of a preserve phase.
    void Reset();

    // amount is the raw Amount value (65536 = unity in the impact phase).
    void Process(VarnelStereoFrame* frames, std::int32_t count, float impactLength,
                 float preserveLength, std::int32_t amount);

    float ImpactCounter() const { return impactCounter_; }
    float PreserveCounter() const { return preserveCounter_; }
    bool InImpact() const { return inImpact_; }

private:
    float impactCounter_ = 0.0f;
    float preserveCounter_ = 0.0f;
    bool inImpact_ = false;
};

} // namespace varnel
