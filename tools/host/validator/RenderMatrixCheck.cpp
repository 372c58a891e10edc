// Sample rates x announced block sizes, with the filter before and after the other stages.
#include "Checks.h"
#include "Workbench.h"

#include <array>

namespace varnel::validate {

CheckResult CheckRenderMatrix(const CheckContext& context) {
    constexpr std::array<std::int32_t, 8> kRates = {8000,  22050, 44100,  48000,
                                                    88200, 96000, 192000, 384000};
    constexpr std::array<std::int32_t, 9> kBlockSizes = {1,    10,   17,   64,   256,
                                                         1536, 2027, 4096, 16384};
    CheckResult result;
    Random random(context.seed);
    // The scaled figure is in milliseconds: 2000 becomes 2.0 s of audio for each combination.
    const double seconds = context.Scaled(2000, 100) / 1000.0;
    const host::ModuleLoader module(context.modulePath);
    const RealtimeProbe probe;
    // The counters run on for the life of the process, so this reading is the baseline that the
    // report at the end needs.
    const RealtimeProbe::Counts before = probe.Read();

    SampleScan total;
    int combinations = 0;
    // 8 rates, 9 block sizes and 2 filter positions make 144 combinations, each with an instance
    // of its own.
    for (const std::int32_t rate : kRates) {
        for (const std::int32_t blockSize : kBlockSizes) {
            for (const int position : {0, 1}) {
                Rig rig(module);
                const ParameterSpace space = ParameterSpace::Discover(*rig.plug);
                StoreRandomSet(*rig.plug, space, random, ParameterSpace::Kind::InRange);
                SetFilter(*rig.plug, space, true, position);
                rig.Prepare(blockSize, rate);

                // Large blocks at low rates would otherwise give hardly any calls. At 8000 Hz, 2 s
                // is 16000 frames, less than one block of 16384, so four blocks, 65536 frames, are
                // rendered instead.
                const auto frames = std::max<std::int64_t>(
                    4 * blockSize, static_cast<std::int64_t>(rate * seconds));
                Frames in(static_cast<std::size_t>(blockSize));
                Frames out(in.size());
                SampleScan scan;
                // The last block is rendered whole: 16000 frames in blocks of 17 take 942 calls
                // and 16014 frames.
                for (std::int64_t done = 0; done < frames; done += blockSize) {
                    random.Noise(in.data(), in.size());
                    RenderCounted(probe, *rig.plug, in.data(), out.data(), blockSize);
                    scan.Add(out.data(), out.size());
                }
                ++combinations;
                total.samples += scan.samples;
                // Judged once per combination, after all its blocks. The combination is already
                // counted, so the figure below includes the one that failed.
                if (!scan.Clean()) {
                    result.Fail(Format("%d Hz, block %d, filter position %d: %s", rate, blockSize,
                                       position, scan.Describe().c_str()));
                    result.Figure(Format("%d combinations before the failure", combinations));
                    return result;
                }
            }
        }
    }
    result.Figure(Format("%d combinations, %lld samples, all finite and normal", combinations,
                         static_cast<long long>(total.samples)));
    // Reached only when every combination passes.
    probe.Report(result, before, "the matrix");
    return result;
}

} // namespace varnel::validate
