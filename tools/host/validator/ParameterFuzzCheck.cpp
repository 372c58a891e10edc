// Parameter fuzz: values in range, at the bounds and outside, with every way of delivering
// them, changed at several rates during a long render.
#include "Checks.h"
#include "Workbench.h"

#include <array>
#include <limits>

namespace varnel::validate {

namespace {

// How a host or a restored state may hand a value over.
std::int32_t Deliver(const host::PluginInstance& plug, const ParameterSpace& space, Random& random,
                     int index) {
    // All five combinations store the value; they differ in whether text is shown, the control is
    // updated or the value counts as normalized.
    constexpr std::array<std::int32_t, 5> kFlags = {
        VARNEL_PF_STORE, VARNEL_PF_STORE | VARNEL_PF_SHOW_TEXT,
        VARNEL_PF_STORE | VARNEL_PF_SHOW_TEXT | VARNEL_PF_UPDATE_CONTROL,
        VARNEL_PF_STORE | VARNEL_PF_UPDATE_CONTROL, VARNEL_PF_STORE | VARNEL_PF_NORMALIZED};
    const std::int32_t flags = kFlags[static_cast<std::size_t>(random.Between(0, 4))];
    std::int32_t value = space.DrawAny(random, index);
    // A normalized value has its own range, so the one drawn in the parameter's units is replaced.
    // Four in five lie in 0..VARNEL_NORMALIZED_MAX, the rest come from the whole 32-bit range.
    if (flags & VARNEL_PF_NORMALIZED) {
        value = static_cast<std::int32_t>(
            random.Chance(0.8) ? random.Between(0, VARNEL_NORMALIZED_MAX)
                               : random.Between(std::numeric_limits<std::int32_t>::min(),
                                                std::numeric_limits<std::int32_t>::max()));
    }
    return plug.Parameter(index, value, flags);
}

} // namespace

CheckResult CheckParameterFuzz(const CheckContext& context) {
    CheckResult result;
    Random random(context.seed);
    // At full scale 48000 * 30 = 1,440,000 frames, which is 30 seconds at 48 kHz for each
    // interval.
    const std::int64_t framesPerRate = context.Scaled(48000 * 30, 48000);
    const host::ModuleLoader module(context.modulePath);
    const RealtimeProbe probe;
    const RealtimeProbe::Counts before = probe.Read();

    // The interval is also the block length, since parameters change before each render. A new Rig
    // per interval starts from a new instance, and the announced 1024 frames cover the longest
    // block of 1000.
    for (const std::int32_t interval : {1, 10, 100, 1000}) {
        Rig rig(module);
        const ParameterSpace space = ParameterSpace::Discover(*rig.plug);
        rig.Prepare(1024, 48000);
        Frames in(static_cast<std::size_t>(interval));
        Frames out(in.size());
        SampleScan scan;
        for (std::int64_t done = 0; done < framesPerRate; done += interval) {
            // Mostly a few parameters at a time, now and then a whole new set.
            const int changes =
                random.Chance(0.05) ? space.Count() : static_cast<int>(random.Between(1, 3));
            for (int c = 0; c < changes; ++c) {
                // A whole new set visits each index once in order; a small change draws its
                // indices at random and may hit the same one twice.
                const int index = changes == space.Count()
                                      ? c
                                      : static_cast<int>(random.Between(0, space.Count() - 1));
                Deliver(*rig.plug, space, random, index);
            }
            // Indices outside the table must be ignored.
            if (random.Chance(0.01)) {
                // One index lies just below the table and the other beyond its end: with 10
                // parameters these are -1 and 17.
                const std::int32_t outside = random.Chance(0.5) ? -1 : space.Count() + 7;
                rig.plug->Parameter(outside, 1, VARNEL_PF_STORE | VARNEL_PF_SHOW_TEXT);
            }
            random.Noise(in.data(), in.size());
            RenderCounted(probe, *rig.plug, in.data(), out.data(), interval);
            scan.Add(out.data(), out.size());
            // Checked after each block, so the run ends at the first block with a non-finite
            // sample.
            if (scan.NonFinite()) {
                result.Fail(Format("parameters changed every %d frames: %s", interval,
                                   scan.Describe().c_str()));
                return result;
            }
            // Drops the host's records once per 100000 frames so they do not pile up over the run.
            // With an interval of 1000 this holds at done = 0, 100000, 200000 and so on.
            if (done % 100000 < static_cast<std::int64_t>(interval))
                rig.host.ClearRecords();
        }
        result.Figure(Format("every %d frames: %lld frames, all finite", interval,
                             static_cast<long long>(framesPerRate)));
    }
    probe.Report(result, before, "the fuzzed render");
    return result;
}

} // namespace varnel::validate
