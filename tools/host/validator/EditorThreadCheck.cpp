// Editor threads: the user-interface thread shows, paints and hides the editor while a render
// thread renders and an automation thread sets parameters, with and without moving their
// controls. No deadlock (the watchdog's), no crash, and in the ThreadSanitizer build no race.
#include "Checks.h"
#include "EditorBench.h"
#include "Workbench.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace varnel::validate {

// Runs three threads against one plug-in instance for a fixed time: the calling thread works the
// editor in two host windows while one worker renders and another changes parameters. The workers
// report only through atomic counters and leave the result to the calling thread, which fills it
// in after joining them. A stop flag ends both worker loops.
CheckResult CheckEditorThreads(const CheckContext& context) {
    CheckResult result;
    UseEditorRuntime();
    const auto duration = std::chrono::milliseconds(context.Scaled(10000, 1500));
    const host::ModuleLoader module(context.modulePath);
    HostWindow first(0, 0);
    HostWindow second(500, 0);
    Rig rig(module);
    const ParameterSpace space = ParameterSpace::Discover(*rig.plug);
    rig.Prepare(256, 48000);
    // Shown once before the workers start, so that the return for a module without an editor
    // leaves no joinable thread behind, which would terminate the program.
    if (!ShowEditor(*rig.plug, first.Handle()))
        return NoEditor();

    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::atomic<long> changes{0};
    std::atomic<long> nonFinite{0};
    const std::uint64_t seed = context.seed;
    std::thread render([&] {
        // Each thread has a generator of its own, seeded differently, so none is shared and each
        // sequence can be repeated from the seed.
        Random random(seed ^ 0x5151);
        Frames block(256);
        while (!stop.load()) {
            random.Noise(block.data(), block.size());
            // Input and output are the same buffer, so this also exercises rendering in place.
            rig.plug->Render(block.data(), block.data(), 256);
            // A new scan for each block makes the counter count blocks, not samples.
            SampleScan scan;
            scan.Add(block.data(), block.size());
            if (scan.NonFinite())
                nonFinite.fetch_add(1);
            blocks.fetch_add(1);
        }
    });
    std::thread automation([&] {
        Random random(seed ^ 0x6161);
        while (!stop.load()) {
            const auto index = static_cast<std::int32_t>(random.Between(0, space.Count() - 1));
            std::int32_t flags = VARNEL_PF_STORE;
            // The two extra flags are drawn independently, so about one change in ten carries
            // both.
            if (random.Chance(0.5))
                flags |= VARNEL_PF_UPDATE_CONTROL;
            if (random.Chance(0.2))
                flags |= VARNEL_PF_SHOW_TEXT;
            rig.plug->Parameter(index, space.Draw(random, index, ParameterSpace::Kind::InRange),
                                flags);
            // The value before the addition is tested, so records are dropped at changes 0, 1000,
            // 2000 and so on; otherwise they could pile up for the whole run.
            if (changes.fetch_add(1) % 1000 == 0)
                rig.host.ClearRecords();
        }
    });

    Random random(seed);
    long cycles = 0;
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        // The editor is often still shown from the last cycle, so this also covers a repeated
        // show, in the same window or the other one.
        ShowEditor(*rig.plug, random.Chance(0.5) ? first.Handle() : second.Handle());
        RunFrames(static_cast<int>(random.Between(1, 4)));
        TakePicture(*rig.plug, 400, 400);
        if (random.Chance(0.3))
            HideEditor(*rig.plug);
        ++cycles;
    }
    // Must precede the joins, since both workers loop until they see it. They use locals of this
    // function and have to end before those go away.
    stop.store(true);
    render.join();
    automation.join();
    HideEditor(*rig.plug);
    RunFrames(2);

    result.Figure(Format("%ld show/paint/hide cycles, %ld blocks rendered, %ld parameter changes",
                         cycles, blocks.load(), changes.load()));
    if (!kThreadSanitizerBuild)
        result.Figure("data races are only detected in the ThreadSanitizer build");
    if (nonFinite.load() > 0)
        result.Fail(Format("%ld blocks with non-finite output", nonFinite.load()));
    // A zero count means that the threads did not work side by side, so the run would prove
    // nothing.
    if (cycles == 0 || blocks.load() == 0 || changes.load() == 0)
        result.Fail("a thread made no progress");
    return result;
}

} // namespace varnel::validate
