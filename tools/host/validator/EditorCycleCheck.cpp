// Editor cycles: the editor shown in a host window and hidden again many times, into a second
// window while shown, several instances at once. Memory and what the runtime holds for the
// module (windows, timers, frame callbacks) stay flat, and nothing of the editor remains in a
// host window once it is hidden.
#include "Checks.h"
#include "EditorBench.h"
#include "ProcessMemory.h"
#include "Workbench.h"

#include <array>
#include <memory>

namespace varnel::validate {

namespace {

// The check's first failure ends it: the rest would follow from it.
bool NothingLeftIn(CheckResult& result, const HostWindow& window, const char* when) {
    if (!window.HasChildren())
        return true;
    result.Fail(Format("%s a window of the module stays in the host's window", when));
    return false;
}

} // namespace

CheckResult CheckEditorCycles(const CheckContext& context) {
    CheckResult result;
    UseEditorRuntime();
    const std::int64_t cycles = context.Scaled(1000, 100);
    const std::int64_t warmUp = cycles / 5;
    const std::int64_t groups = context.Scaled(100, 20);
    constexpr long kAllowedGrowthKiB = 1024;

    const host::ModuleLoader module(context.modulePath);
    HostWindow first(0, 0);
    HostWindow second(500, 0);
    std::array<std::unique_ptr<HostWindow>, 3> windows;
    for (std::size_t i = 0; i < windows.size(); ++i)
        windows[i] = std::make_unique<HostWindow>(static_cast<int>(i) * 500, 400);
    // What a module makes once per process (resources, the frame clock) is there from the
    // first instance on; the baseline is taken after one.
    {
        Rig warm(module, 0x100);
        if (!ShowEditor(*warm.plug, first.Handle()))
            return NoEditor();
        HideEditor(*warm.plug);
        Settle(0);
    }
    Settle(0);
    const platform::Census baseline = TakeRuntimeCensus();

    auto rig = std::make_unique<Rig>(module, 0x101);
    const int hiddenCallbacks = FrameCallbacks();
    platform::Census afterWarmUp;
    long residentAfterWarmUp = 0;
    for (std::int64_t cycle = 0; cycle < cycles && !result.Failed(); ++cycle) {
        ShowEditor(*rig->plug, first.Handle());
        RunFrames(1);
        if (cycle % 5 == 4) {
            // Into another window while shown: the editor moves, nothing stays behind.
            ShowEditor(*rig->plug, second.Handle());
            RunFrames(1);
            if (!NothingLeftIn(result, first,
                               Format("shown into a second window (cycle %lld),",
                                      static_cast<long long>(cycle))
                                   .c_str()))
                break;
        }
        HideEditor(*rig->plug);
        const std::string when = Format("after hiding (cycle %lld)", static_cast<long long>(cycle));
        if (!NothingLeftIn(result, first, when.c_str()) ||
            !NothingLeftIn(result, second, when.c_str()))
            break;
        if (cycle + 1 == warmUp) {
            if (!Settle(hiddenCallbacks))
                result.Fail(Format("%d frame callbacks stay registered after the editor was "
                                   "hidden (%d before it was shown)",
                                   FrameCallbacks(), hiddenCallbacks));
            afterWarmUp = TakeRuntimeCensus();
            residentAfterWarmUp = ResidentKiB();
        }
    }
    if (result.Failed())
        return result;
    Settle(hiddenCallbacks);
    const platform::Census afterCycles = TakeRuntimeCensus();
    const long cycleGrowth = ResidentKiB() - residentAfterWarmUp;
    result.Figure(Format("%lld show/hide cycles; after warm-up: %s; at the end: %s; resident "
                         "memory %+ld KiB after warm-up",
                         static_cast<long long>(cycles), Describe(afterWarmUp).c_str(),
                         Describe(afterCycles).c_str(), cycleGrowth));
    if (!(afterCycles == afterWarmUp))
        result.Fail("the runtime holds more for the hidden editor after the cycles: " +
                    Describe(afterCycles) + " against " + Describe(afterWarmUp));

    // Several instances shown at once, in groups of three. Three editors at once need more
    // than one did, so the groups are measured against their own warm-up.
    const std::int64_t groupWarmUp = std::max<std::int64_t>(groups / 2, 1);
    platform::Census afterFirstGroup;
    long residentAfterGroupWarmUp = 0;
    for (std::int64_t group = 0; group < groups && !result.Failed(); ++group) {
        {
            std::array<std::unique_ptr<Rig>, 3> rigs;
            for (std::size_t i = 0; i < rigs.size(); ++i) {
                rigs[i] = std::make_unique<Rig>(module, static_cast<std::intptr_t>(0x200 + i));
                ShowEditor(*rigs[i]->plug, windows[i]->Handle());
            }
            RunFrames(2);
            for (std::size_t i = 0; i < rigs.size(); ++i) {
                HideEditor(*rigs[i]->plug);
                NothingLeftIn(result, *windows[i], "with three instances shown, after hiding");
            }
        }
        Settle(hiddenCallbacks);
        if (group == 0)
            afterFirstGroup = TakeRuntimeCensus();
        if (group + 1 == groupWarmUp)
            residentAfterGroupWarmUp = ResidentKiB();
    }
    const platform::Census afterGroups = TakeRuntimeCensus();
    if (!result.Failed() && !(afterGroups == afterFirstGroup))
        result.Fail(Format("after %lld groups of three instances the runtime holds ",
                           static_cast<long long>(groups)) +
                    Describe(afterGroups) + " against " + Describe(afterFirstGroup));
    const long groupGrowth = ResidentKiB() - residentAfterGroupWarmUp;
    result.Figure(Format("%lld groups of three instances shown at once; resident memory %+ld "
                         "KiB after the first %lld",
                         static_cast<long long>(groups), groupGrowth,
                         static_cast<long long>(groupWarmUp)));

    rig.reset();
    Settle(0);
    const platform::Census atEnd = TakeRuntimeCensus();
    if (!result.Failed() && !(atEnd == baseline))
        result.Fail("with every instance destroyed the runtime holds " + Describe(atEnd) +
                    " against " + Describe(baseline) + " before");
    // Under sanitizers freed memory sits in quarantine; leaks are theirs to report at exit.
    if (kSanitizerBuild)
        result.Figure("memory growth limit not applied under sanitizer (leaks are its to report)");
    else if (cycleGrowth > kAllowedGrowthKiB)
        result.Fail(Format("resident memory grew by %ld KiB over the show/hide cycles after "
                           "warm-up",
                           cycleGrowth));
    else if (groupGrowth > kAllowedGrowthKiB)
        result.Fail(Format("resident memory grew by %ld KiB over the groups of instances after "
                           "warm-up",
                           groupGrowth));
    return result;
}

} // namespace varnel::validate
