// Real-time safety: what the render thread calls, and how long a small block takes.
#include "Checks.h"
#include "Workbench.h"

#include <algorithm>
#include <chrono>

namespace varnel::validate {

CheckResult CheckRealtime(const CheckContext& context) {
    CheckResult result;
    const RealtimeProbe probe;
    // A sanitizer runtime has to come first in a process, so nothing counts the calls there; the
    // blocks still run, under the sanitizer's eyes, and their times are reported.
    if (!probe.Available() && !kSanitizerBuild) {
        result.outcome = Outcome::Skipped;
        result.reason = "interposer not preloaded";
        return result;
    }
    constexpr std::int32_t kBlock = 64;
    constexpr std::int32_t kRate = 48000;
    Random random(context.seed);
    const std::int64_t blocks = context.Scaled(200000, 20000);
    const host::ModuleLoader module(context.modulePath);
    Rig rig(module);
    const ParameterSpace space = ParameterSpace::Discover(*rig.plug);
    StoreRandomSet(*rig.plug, space, random, ParameterSpace::Kind::InRange);
    SetFilter(*rig.plug, space, true, static_cast<int>(random.Between(0, 1)));
    rig.Prepare(kBlock, kRate);

    Frames in(kBlock);
    Frames out(kBlock);
    // Warm caches and let the module finish any lazy set-up it does on the first blocks.
    for (int i = 0; i < 100; ++i) {
        random.Noise(in.data(), in.size());
        rig.plug->Render(in.data(), out.data(), kBlock);
    }
    const RealtimeProbe::Counts before = probe.Read();
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(blocks));
    for (std::int64_t i = 0; i < blocks; ++i) {
        random.Noise(in.data(), in.size());
        const auto start = std::chrono::steady_clock::now();
        RenderCounted(probe, *rig.plug, in.data(), out.data(), kBlock);
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    if (probe.Available())
        probe.Report(result, before, "64-frame blocks");

    const auto rank = static_cast<std::size_t>(static_cast<double>(micros.size()) * 0.999);
    std::nth_element(micros.begin(), micros.begin() + static_cast<std::ptrdiff_t>(rank),
                     micros.end());
    const double p999 = micros[rank];
    const double blockMicros = 1e6 * kBlock / kRate;
    result.Figure(Format("99.9th percentile of %lld blocks of 64 frames at 48 kHz: %.2f us, "
                         "%.2f%% of the block's %.0f us",
                         static_cast<long long>(blocks), p999, 100.0 * p999 / blockMicros,
                         blockMicros));
    if (kSanitizerBuild)
        result.Figure("under a sanitizer the calls are not counted and the times not judged");
    else if (p999 > blockMicros)
        result.Fail(Format("the 99.9th percentile render time %.0f us exceeds the block's "
                           "duration",
                           p999));
    return result;
}

} // namespace varnel::validate
