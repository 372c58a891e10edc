#include "plugin/Puncher.h"

#include <algorithm>
#include <cmath>

namespace varnel {

namespace {

// Round half to even of x, as a round trip through a 64-bit integer gives it. For |x| < 2^23,
// adding and removing 2^23 rounds in the default nearest-even mode; larger floats are whole
// numbers already, and NaN and infinities, which have no integer, pass unchanged.
inline float RoundToWhole(float x)
{
    constexpr float kTwo23 = 8388608.0f;
    const float magnitude = std::fabs(x);
    if (!(magnitude < kTwo23))
        return x;
    const float whole = (magnitude + kTwo23) - kTwo23;
    // 0 - whole, not -whole: a value rounding to zero gives +0, as the integer does.
    return x < 0.0f ? 0.0f - whole : whole;
}

} // namespace

void Squarize(VarnelStereoFrame* frames, std::int32_t count, float steps)
{
    float* samples = &frames[0].left;
    for (std::int32_t i = 0; i < 2 * count; ++i)
        samples[i] = RoundToWhole(samples[i] * steps) / steps;
}

void TPuncher::Reset()
{
    impactCounter_ = 0.0f;
    preserveCounter_ = 0.0f;
    inImpact_ = false;
}

void TPuncher::Process(VarnelStereoFrame* frames, std::int32_t count, float impactLength,
                       float preserveLength, std::int32_t amount)
{
    const double impactGain = amount * (1.0 / 65536.0);
    float impactCounter = impactCounter_;
    float preserveCounter = preserveCounter_;
    bool inImpact = inImpact_;
    for (std::int32_t i = 0; i < count; ++i) {
        float wImpact;
        float wPreserve;
        if (inImpact && impactCounter > impactLength) {
            // A length lowered below the running counter would give an overshoot above 1 and
            // weights outside 0..1, a loud click: the overshoot is limited to one sample.
            const float frac = std::min(impactCounter - impactLength, 1.0f);
            inImpact = false;
            impactCounter = 0.0f;
            preserveCounter = frac;
            wImpact = 1.0f - frac;
            wPreserve = frac;
        } else if (inImpact) {
            impactCounter = impactCounter + 1.0f;
            wImpact = 1.0f;
            wPreserve = 0.0f;
        } else if (preserveCounter > preserveLength) {
            const float frac = std::min(preserveCounter - preserveLength, 1.0f);
            inImpact = true;
            impactCounter = frac;
            preserveCounter = 0.0f;
            wImpact = frac;
            wPreserve = 1.0f - frac;
        } else {
            preserveCounter = preserveCounter + 1.0f;
            wImpact = 0.0f;
            wPreserve = 1.0f;
        }
        const auto g = static_cast<float>(impactGain * wImpact);
        frames[i].left = g * frames[i].left + wPreserve * frames[i].left;
        frames[i].right = g * frames[i].right + wPreserve * frames[i].right;
    }
    impactCounter_ = impactCounter;
    preserveCounter_ = preserveCounter;
    inImpact_ = inImpact;
}

} // namespace varnel
