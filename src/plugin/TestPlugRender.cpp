// The render pipeline of TTestPlug: silence bypass, filter before or after, squarize, puncher,
// dry/wet mix and gain. Runs on the host's audio thread: nothing here allocates, locks or waits.
#include "plugin/TestPlug.h"

#include "dsp/SoundProcs.h"

#include <algorithm>
#include <cmath>

namespace varnel {

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

// Round half to even of x, as the engine's round-trip through a 64-bit integer gives it. For
// |x| < 2^23 adding and removing 2^23 rounds in the current (nearest-even) mode; larger floats
// are whole numbers already, and NaN and infinities, which have no integer, pass unchanged.
inline float RoundToWhole(float x)
{
    constexpr float kTwo23 = 8388608.0f;
    const float magnitude = std::fabs(x);
    if (!(magnitude < kTwo23))
        return x;
    const float whole = (magnitude + kTwo23) - kTwo23;
    // 0 - whole, not -whole: a value rounding to zero gives +0 as the integer round trip does.
    return x < 0.0f ? 0.0f - whole : whole;
}

} // namespace

void TTestPlug::RenderBlock(StereoFrame* source, StereoFrame* destination, std::int32_t count)
{
    if (count <= 0)
        return;
    if (CopyIfSilent(source, destination, count))
        return;
    // A block longer than the scratch is rendered in chunks: every stage runs sample by sample
    // in order, so the result is the same as in one piece.
    for (std::int32_t done = 0; done < count;) {
        const std::int32_t n = std::min(count - done, scratchCapacity_);
        RenderChunk(source + done, destination + done, n);
        done += n;
    }
}

void TTestPlug::RenderChunk(const StereoFrame* source, StereoFrame* destination,
                            std::int32_t count)
{
    StereoFrame* const scratch = scratch_.get();
    CopyFrames(source, scratch, count);

    const bool filterOn = paramValues_[3].load(kRelaxed) != 0;
    const std::int32_t position = paramValues_[7].load(kRelaxed);
    if (filterOn && position == 0)
        FilterStereoInPlace(filters_[0], filters_[1], scratch, count,
                            paramValues_[4].load(kRelaxed));

    Squarize(scratch, count);
    Punch(scratch, count);

    if (paramValues_[3].load(kRelaxed) != 0 && paramValues_[7].load(kRelaxed) == 1)
        FilterStereoInPlace(filters_[0], filters_[1], scratch, count,
                            paramValues_[4].load(kRelaxed));

    const float dry = engine_.DryLevel.load(kRelaxed);
    const float wet = engine_.WetLevel.load(kRelaxed);
    const float gain = engine_.GainFactor.load(kRelaxed);
    // Source may be the destination: each frame is read before it is written.
    for (std::int32_t i = 0; i < count; ++i) {
        const StereoFrame in = source[i];
        destination[i].left = (in.left * dry + scratch[i].left * wet) * gain;
        destination[i].right = (in.right * dry + scratch[i].right * wet) * gain;
    }
}

void TTestPlug::Squarize(StereoFrame* frames, std::int32_t count) const
{
    const float steps = engine_.StepCount.load(kRelaxed);
    // No steps at all would divide by zero; a restored value can ask for that.
    if (!(steps < 32768.0f) || !(steps > 0.0f))
        return;
    float* samples = &frames[0].left;
    for (std::int32_t i = 0; i < 2 * count; ++i)
        samples[i] = RoundToWhole(samples[i] * steps) / steps;
}

void TTestPlug::Punch(StereoFrame* frames, std::int32_t count)
{
    const float impactLength = engine_.ImpactLength.load(kRelaxed);
    if (!(impactLength > 0.0f))
        return;
    if (punchResetPending_.exchange(false, kRelaxed)) {
        impactCounter_ = 0.0f;
        preserveCounter_ = 0.0f;
        inImpact_ = false;
    }
    const float preserveLength = engine_.PreserveLength.load(kRelaxed);
    const double amount = paramValues_[11].load(kRelaxed) * (1.0 / 65536.0);

    float impactCounter = impactCounter_;
    float preserveCounter = preserveCounter_;
    bool inImpact = inImpact_;
    for (std::int32_t i = 0; i < count; ++i) {
        float wImpact;
        float wPreserve;
        if (inImpact) {
            if (impactCounter > impactLength) {
                // A length lowered below the running counter would give an overshoot above 1
                // and blend weights outside 0..1, a loud click: the new phase starts at once.
                const float frac = std::min(impactCounter - impactLength, 1.0f);
                inImpact = false;
                impactCounter = 0.0f;
                preserveCounter = frac;
                wImpact = 1.0f - frac;
                wPreserve = frac;
            } else {
                impactCounter = impactCounter + 1.0f;
                wImpact = 1.0f;
                wPreserve = 0.0f;
            }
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
        const float g = static_cast<float>(amount * wImpact);
        frames[i].left = g * frames[i].left + wPreserve * frames[i].left;
        frames[i].right = g * frames[i].right + wPreserve * frames[i].right;
    }
    impactCounter_ = impactCounter;
    preserveCounter_ = preserveCounter;
    inImpact_ = inImpact;
}

} // namespace varnel
