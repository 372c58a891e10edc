#pragma once

#include "varnel/plugin.h"

#include <algorithm>
#include <cstdint>

namespace varnel {

// The puncher gate: the signal alternates between an impact phase, scaled by an amount, and a
// preserve phase that passes it unchanged. Lengths are in samples and may be fractional; the
// sample at which a phase ends blends both gains by the overshoot, and the overshoot carries
// into the next phase, so fractional lengths average out. The phase state carries over from
// block to block.
class TPuncher {
public:
    struct State {
        float impactCounter = 0.0f;
        float preserveCounter = 0.0f;
        bool inImpact = false;
    };
    // How much of the impact and of the preserve gain one frame gets.
    struct Weights {
        float impact;
        float preserve;
    };

    // Back to the start of a preserve phase.
    void Reset() { state_ = State{}; }

    // amount is the raw Amount value (65536 = unity in the impact phase).
    void Process(VarnelStereoFrame* frames, std::int32_t count, float impactLength,
                 float preserveLength, std::int32_t amount);

    // The gain of a frame: amount * 2^-16 * impact weight, formed in double, rounded to float.
    static float Gain(std::int32_t amount, float impactWeight) {
        return static_cast<float>(amount * (1.0 / 65536.0) * impactWeight);
    }

    // One frame of the gate, for loops that run the puncher together with other stages.
    static Weights Step(State& s, float impactLength, float preserveLength) {
        if (s.inImpact) {
            if (s.impactCounter > impactLength) {
                // A length lowered below the running counter would give an overshoot above 1
                // and weights outside 0..1, a loud click: the overshoot is limited to one sample.
                const float frac = std::min(s.impactCounter - impactLength, 1.0f);
                s.inImpact = false;
                s.impactCounter = 0.0f;
                s.preserveCounter = frac;
                return {1.0f - frac, frac};
            }
            s.impactCounter = s.impactCounter + 1.0f;
            return {1.0f, 0.0f};
        }
        if (s.preserveCounter > preserveLength) {
            const float frac = std::min(s.preserveCounter - preserveLength, 1.0f);
            s.inImpact = true;
            s.impactCounter = frac;
            s.preserveCounter = 0.0f;
            return {frac, 1.0f - frac};
        }
        s.preserveCounter = s.preserveCounter + 1.0f;
        return {0.0f, 1.0f};
    }

    const State& PhaseState() const { return state_; }
    State& PhaseState() { return state_; }
    float ImpactCounter() const { return state_.impactCounter; }
    float PreserveCounter() const { return state_.preserveCounter; }
    bool InImpact() const { return state_.inImpact; }

private:
    State state_;
};

} // namespace varnel
