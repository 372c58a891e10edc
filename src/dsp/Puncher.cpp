#include "dsp/Puncher.h"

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
Run CountingRun(float c, float length, std::int32_t limit) {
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
void ScaleRun(VarnelStereoFrame* frames, std::int32_t count, float g, float w) {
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

void TPuncher::Process(VarnelStereoFrame* frames, std::int32_t count, float impactLength,
                       float preserveLength, std::int32_t amount) {
    const float impactPhaseGain = Gain(amount, 1.0f);
    const float preservePhaseGain = Gain(amount, 0.0f);
    // A local copy: the sample stores could otherwise alias the counters and keep them out of
    // registers.
    State s = state_;
    std::int32_t i = 0;
    while (i < count) {
        if (s.inImpact && !(s.impactCounter > impactLength) &&
            impactLength - s.impactCounter > kLongRun) {
            // The rest of a long phase up to its end or the block's: constant weights.
            const Run run = CountingRun(s.impactCounter, impactLength, count - i);
            s.impactCounter = run.counter;
            ScaleRun(frames + i, run.frames, impactPhaseGain, 0.0f);
            i += run.frames;
        } else if (!s.inImpact && !(s.preserveCounter > preserveLength) &&
                   preserveLength - s.preserveCounter > kLongRun) {
            const Run run = CountingRun(s.preserveCounter, preserveLength, count - i);
            s.preserveCounter = run.counter;
            ScaleRun(frames + i, run.frames, preservePhaseGain, 1.0f);
            i += run.frames;
        } else {
            const Weights w = Step(s, impactLength, preserveLength);
            const float g = Gain(amount, w.impact);
            frames[i].left = g * frames[i].left + w.preserve * frames[i].left;
            frames[i].right = g * frames[i].right + w.preserve * frames[i].right;
            ++i;
        }
    }
    state_ = s;
}

} // namespace varnel
