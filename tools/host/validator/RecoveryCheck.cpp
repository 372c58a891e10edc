// Recovery: after a block of NaN, infinities or huge values, clean input must give finite
// output again within a second; an out-of-range resonance must not make the output grow
// without bound.
#include "Checks.h"
#include "Workbench.h"

#include <cmath>
#include <limits>

namespace varnel::validate {

namespace {

// At 48000 Hz a block lasts about 5.3 ms, which is also the finest step in which recovery time is
// measured.
constexpr std::int32_t kBlock = 256;
constexpr std::int32_t kRate = 48000;

struct Hostile {
    const char* name;
    float value; // 0: alternate NaN, +inf and -1e30
};

// Frames of clean noise until the output stays finite; -1 when it never does within `limit`.
std::int64_t FramesUntilFinite(const host::PluginInstance& plug, Random& random,
                               std::int64_t limit) {
    Frames in(kBlock);
    Frames out(kBlock);
    std::int64_t lastBad = -1;
    // Renders whole blocks, so the limit is rounded up: 12000 frames become 47 blocks, or 12032
    // frames.
    for (std::int64_t done = 0; done < limit; done += kBlock) {
        random.Noise(in.data(), in.size());
        plug.Render(in.data(), out.data(), kBlock);
        SampleScan scan;
        scan.Add(out.data(), out.size());
        // Keeps the end of the latest bad block, so a relapse after good output still counts. With
        // blocks 0 and 2 bad, the result is 768; with none bad, it is 0.
        if (scan.NonFinite())
            lastBad = done + kBlock;
    }
    return lastBad < 0 ? 0 : lastBad;
}

} // namespace

CheckResult CheckRecovery(const CheckContext& context) {
    const Hostile kHostile[] = {{"NaN", std::numeric_limits<float>::quiet_NaN()},
                                {"+infinity", std::numeric_limits<float>::infinity()},
                                {"-infinity", -std::numeric_limits<float>::infinity()},
                                {"+1e30", 1e30f},
                                {"-1e30", -1e30f},
                                {"mixed", 0.0f}};
    CheckResult result;
    Random random(context.seed);
    const host::ModuleLoader module(context.modulePath);
    // Watching for two seconds, twice the time allowed, also catches output that recovers and then
    // breaks again in the second one.
    const std::int64_t watch = 2 * kRate;
    std::int64_t worst = 0;
    int cases = 0;

    for (const Hostile& hostile : kHostile) {
        for (const int position : {0, 1}) {
            // A fresh instance for each case keeps damage from one hostile block out of the next
            // measurement.
            Rig rig(module);
            const ParameterSpace space = ParameterSpace::Discover(*rig.plug);
            StoreRandomSet(*rig.plug, space, random, ParameterSpace::Kind::InRange);
            SetFilter(*rig.plug, space, true, position);
            rig.Prepare(kBlock, kRate);
            // A quarter of a second of clean noise first, so that the bad block meets an instance
            // already carrying signal; the result is not needed.
            FramesUntilFinite(*rig.plug, random, kRate / 4);

            Frames bad(kBlock);
            for (std::size_t i = 0; i < bad.size(); ++i) {
                float v = hostile.value;
                // Zero marks the mixed case. NaN compares unequal to everything, so the NaN case
                // passes this test and keeps its own value.
                if (v == 0.0f) {
                    const float cycle[] = {std::numeric_limits<float>::quiet_NaN(),
                                           std::numeric_limits<float>::infinity(), -1e30f};
                    // Frames 0, 1 and 2 get NaN, +infinity and -1e30, and frame 3 starts again
                    // with NaN.
                    v = cycle[i % 3];
                }
                // The channels get opposite signs, so +infinity on one side meets -infinity on the
                // other.
                bad[i] = {v, -v};
            }
            Frames out(kBlock);
            // The output of the hostile block itself is not judged; only the clean input after it
            // is.
            rig.plug->Render(bad.data(), out.data(), kBlock);
            const std::int64_t frames = FramesUntilFinite(*rig.plug, random, watch);
            ++cases;
            worst = std::max(worst, frames);
            // Results are multiples of 256, so 47872 frames is the longest recovery that passes
            // and 48128 the shortest that fails.
            if (frames > kRate) {
                result.Fail(Format("after a block of %s (filter position %d) the output is "
                                   "still not finite %.2f s into clean input",
                                   hostile.name, position, static_cast<double>(frames) / kRate));
                return result;
            }
        }
    }
    result.Figure(Format("%d hostile blocks: finite again after at most %.1f ms of clean input",
                         cases, 1000.0 * static_cast<double>(worst) / kRate));

    // Resonance values a restored state or a host may deliver outside the range.
    Rig rig(module);
    const ParameterSpace space = ParameterSpace::Discover(*rig.plug);
    const int resonance = space.Find("Filter Resonance");
    // Without such a parameter the check ends here, with the result of the first part.
    if (resonance < 0)
        return result;
    const auto range = space.ranges[static_cast<std::size_t>(resonance)];
    // One instance takes all the values in turn, so whatever one value leaves in its state is
    // carried into the next.
    rig.Prepare(kBlock, kRate);
    for (const int position : {0, 1}) {
        SetFilter(*rig.plug, space, true, position);
        constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
        constexpr std::int64_t kHighest = std::numeric_limits<std::int32_t>::max();
        // Worked out in 64 bits, because one above the maximum, or twice it, may not fit in 32. A
        // maximum of 65536 would give 65537 and 131072.
        for (const std::int64_t value :
             {std::int64_t{range.max} + 1, 2 * std::int64_t{range.max}, std::int64_t{-1},
              std::int64_t{range.min} - 65536, kHighest, kLowest}) {
            rig.plug->Parameter(resonance, static_cast<std::int32_t>(value), VARNEL_PF_STORE);
            const std::int64_t frames = FramesUntilFinite(*rig.plug, random, watch);
            // No recovery time is granted here: the input is clean throughout, so a single
            // non-finite block fails.
            if (frames > 0) {
                result.Fail(Format("resonance %lld (filter position %d): non-finite output "
                                   "%.2f s into clean noise",
                                   static_cast<long long>(value), position,
                                   static_cast<double>(frames) / kRate));
                return result;
            }
        }
    }
    result.Figure("out-of-range resonance values: output finite for 2 s of noise each");
    return result;
}

} // namespace varnel::validate
