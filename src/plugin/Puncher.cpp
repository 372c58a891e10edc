#include "plugin/Puncher.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include <immintrin.h>

namespace varnel {

namespace {

struct Run {
    std::int32_t frames = 0;
    float counter = 0.0f;
};

// Frames in which a phase only counts: from counter c, the number of increments made before
// c > length, at most limit, and what the float increments make of c. Inside a binade c + k is
// exact, so only the step that crosses into the next binade rounds; walking binade by binade
// gives the per-sample float sequence without a dependency chain per sample. (The result comes
// back by value so that the caller's counters can stay in registers.)
Run CountingRun(float c, float length, std::int32_t limit)
{
    std::int32_t n = 0;
    while (n < limit && !(c > length)) {
        if (!(c < 16777216.0f)) // from 2^24 on an increment no longer changes the counter
            return {limit, c};
        // The binade's upper end: 2^(e + 1) for c in [2^e, 2^(e + 1)); below 1, one step
        // reaches [1, 2).
        const int exponent = static_cast<int>(std::bit_cast<std::uint32_t>(c) >> 23) - 127;
        const double boundary = exponent < 0 ? 1.0 : double(std::int64_t(1) << (exponent + 1));
        const double start = c;
        const double room = double(limit - n);
        // Increments until c > length, and until c reaches the boundary (the step that gets
        // there rounds into the coarser grid). Both differences are positive here.
        const double toLength = std::min(double(length) - start, room);
        const double toEnd = double(std::int64_t(toLength)) + 1.0;
        const double toBoundary = std::ceil(boundary - start);
        const double steps = std::min({toEnd, toBoundary, room});
        c = static_cast<float>(start + steps);
        n += static_cast<std::int32_t>(steps);
    }
    return {n, c};
}

// Phases shorter than this are counted sample by sample; walking binades only pays off for more.
constexpr float kLongRun = 32.0f;

// x := g * x + w * x for every sample, four at a time.
void ScaleRun(VarnelStereoFrame* frames, std::int32_t count, float g, float w)
{
    float* samples = &frames[0].left;
    const std::int32_t n = 2 * count;
    const __m128 g4 = _mm_set1_ps(g);
    const __m128 w4 = _mm_set1_ps(w);
    std::int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 x = _mm_loadu_ps(samples + i);
        _mm_storeu_ps(samples + i, _mm_add_ps(_mm_mul_ps(g4, x), _mm_mul_ps(w4, x)));
    }
    for (; i < n; ++i)
        samples[i] = g * samples[i] + w * samples[i];
}

} // namespace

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
    const auto gainOf = [impactGain](float wImpact) {
        return static_cast<float>(impactGain * wImpact);
    };
    const float impactPhaseGain = gainOf(1.0f);
    const float preservePhaseGain = gainOf(0.0f);

    // Locals, not members: the sample stores could otherwise alias the counters and keep them
    // out of registers.
    float impactCounter = impactCounter_;
    float preserveCounter = preserveCounter_;
    bool inImpact = inImpact_;
    std::int32_t i = 0;
    while (i < count) {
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
        } else if (!inImpact && preserveCounter > preserveLength) {
            const float frac = std::min(preserveCounter - preserveLength, 1.0f);
            inImpact = true;
            impactCounter = frac;
            preserveCounter = 0.0f;
            wImpact = frac;
            wPreserve = 1.0f - frac;
        } else if (inImpact && impactLength - impactCounter > kLongRun) {
            // The rest of a long phase up to its end or the block's: constant weights.
            const Run run = CountingRun(impactCounter, impactLength, count - i);
            impactCounter = run.counter;
            ScaleRun(frames + i, run.frames, impactPhaseGain, 0.0f);
            i += run.frames;
            continue;
        } else if (!inImpact && preserveLength - preserveCounter > kLongRun) {
            const Run run = CountingRun(preserveCounter, preserveLength, count - i);
            preserveCounter = run.counter;
            ScaleRun(frames + i, run.frames, preservePhaseGain, 1.0f);
            i += run.frames;
            continue;
        } else if (inImpact) {
            impactCounter = impactCounter + 1.0f;
            wImpact = 1.0f;
            wPreserve = 0.0f;
        } else {
            preserveCounter = preserveCounter + 1.0f;
            wImpact = 0.0f;
            wPreserve = 1.0f;
        }
        const float g = gainOf(wImpact);
        frames[i].left = g * frames[i].left + wPreserve * frames[i].left;
        frames[i].right = g * frames[i].right + wPreserve * frames[i].right;
        ++i;
    }
    impactCounter_ = impactCounter;
    preserveCounter_ = preserveCounter;
    inImpact_ = inImpact;
}

} // namespace varnel
