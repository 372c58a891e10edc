// Load cycles: load, create, render one block, destroy and unload, many times over.
#include "Checks.h"
#include "ProcessMemory.h"
#include "Workbench.h"

#include <string>
#include <vector>

namespace varnel::validate {

CheckResult CheckLoadCycles(const CheckContext& context) {
    CheckResult result;
    Random random(context.seed);
    const std::int64_t cycles = context.Scaled(1000, 200);
    const std::int64_t warmUp = cycles / 5;
    // A leak of a few hundred bytes per cycle stays under this; a leaked instance does not.
    constexpr long kAllowedGrowthKiB = 1024;

    Frames block(256);
    long afterWarmUp = 0;
    // Read once before: the first reading makes the system set up what it reads them with.
    std::vector<SystemCounter> countersAfterWarmUp = SystemCounters();
    for (std::int64_t cycle = 0; cycle < cycles; ++cycle) {
        {
            host::ModuleLoader module(context.modulePath);
            Rig rig(module, static_cast<std::intptr_t>(cycle + 1));
            rig.Prepare(static_cast<std::int32_t>(block.size()), 48000);
            random.Noise(block.data(), block.size());
            rig.plug->Render(block.data(), block.data(), static_cast<std::int32_t>(block.size()));
        }
        if (cycle == 0 && ModuleMapped(context.modulePath)) {
            result.Fail("the module stays mapped after it was unloaded");
            return result;
        }
        if (cycle + 1 == warmUp) {
            afterWarmUp = ResidentKiB();
            countersAfterWarmUp = SystemCounters();
        }
    }
    const long growth = ResidentKiB() - afterWarmUp;
    result.Figure(Format("%lld cycles; resident memory %+ld KiB over the last %lld",
                         static_cast<long long>(cycles), growth,
                         static_cast<long long>(cycles - warmUp)));
    // Sanitizer runtimes keep freed memory in quarantine and grow their shadow, so resident
    // memory only means something in a plain build; there, leaks show up in their report.
    if (kSanitizerBuild)
        result.Figure("memory growth limit not applied under sanitizer (leaks are its to report)");
    else if (growth > kAllowedGrowthKiB)
        result.Fail(Format("resident memory grew by %ld KiB after warm-up", growth));
    // The system's counts: one object left behind in every fourth cycle or more is a leak,
    // however small; less is the system's own caching.
    const std::vector<SystemCounter> counters = SystemCounters();
    const std::int64_t counted = cycles - warmUp;
    std::string countText;
    for (std::size_t i = 0; i < counters.size() && i < countersAfterWarmUp.size(); ++i) {
        const long grown = counters[i].value - countersAfterWarmUp[i].value;
        countText += Format("%s%s %ld (%+ld)", i == 0 ? "" : ", ", counters[i].name.c_str(),
                            counters[i].value, grown);
        if (grown * 4 >= counted)
            result.Fail(Format("%s grew by %ld over %lld cycles", counters[i].name.c_str(), grown,
                               static_cast<long long>(counted)));
    }
    result.Figure(countText);
    return result;
}

} // namespace varnel::validate
