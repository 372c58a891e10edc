// Threads: one renders while another sets parameters with every flag combination (and saves
// and restores the state), and a third reads values and texts. ThreadSanitizer builds report
// any data race at exit, which fails the check's process.
#include "Checks.h"
#include "HostStream.h"
#include "Workbench.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace varnel::validate {

CheckResult CheckThreads(const CheckContext& context) {
    CheckResult result;
    const auto duration = std::chrono::milliseconds(context.Scaled(10000, 1000));
    const host::ModuleLoader module(context.modulePath);
    Rig rig(module);
    const ParameterSpace space = ParameterSpace::Discover(*rig.plug);
    rig.Prepare(256, 48000);
    SetFilter(*rig.plug, space, true, 0);

    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::atomic<long> nonFinite{0};
    std::atomic<long> changes{0};
    std::atomic<long> reads{0};
    const std::uint64_t seed = context.seed;

    std::thread render([&] {
        Random random(seed ^ 0x1111);
        Frames in(256);
        Frames out(256);
        while (!stop.load()) {
            random.Noise(in.data(), in.size());
            rig.plug->Render(in.data(), out.data(), 256);
            SampleScan scan;
            scan.Add(out.data(), out.size());
            if (scan.NonFinite())
                nonFinite.fetch_add(1);
            blocks.fetch_add(1);
        }
    });
    std::thread reader([&] {
        Random random(seed ^ 0x2222);
        while (!stop.load()) {
            const auto index = static_cast<std::int32_t>(random.Between(0, space.Count() - 1));
            rig.plug->ReadParameter(index);
            rig.plug->Parameter(index, 0, VARNEL_PF_READ | VARNEL_PF_SHOW_TEXT);
            rig.plug->Name(index);
            reads.fetch_add(1);
        }
    });
    // The setter plays the host's user-interface thread: parameters with every combination of
    // the flag bits, resets, and state saved and restored while the render runs.
    std::thread setter([&] {
        Random random(seed ^ 0x3333);
        std::int32_t flags = 0;
        while (!stop.load()) {
            const auto index = static_cast<std::int32_t>(random.Between(0, space.Count() - 1));
            rig.plug->Parameter(index, space.Draw(random, index, ParameterSpace::Kind::InRange),
                                flags);
            flags = (flags + 1) % 64;
            const long n = changes.fetch_add(1);
            if (n % 97 == 0)
                rig.plug->Request(VARNEL_REQ_RESET, 0, 0);
            if (n % 50 == 0) {
                host::MemoryStream saved;
                rig.plug->Save(saved);
                saved.Rewind();
                rig.plug->Restore(saved);
            }
            if (n % 1000 == 0)
                rig.host.ClearRecords();
        }
    });
    std::this_thread::sleep_for(duration);
    stop.store(true);
    render.join();
    reader.join();
    setter.join();

    result.Figure(Format("%ld blocks rendered, %ld parameter changes, %ld reads", blocks.load(),
                         changes.load(), reads.load()));
    if (!kThreadSanitizerBuild)
        result.Figure("data races are only detected in the ThreadSanitizer build");
    if (nonFinite.load() > 0)
        result.Fail(Format("%ld blocks with non-finite output", nonFinite.load()));
    if (blocks.load() == 0 || changes.load() == 0 || reads.load() == 0)
        result.Fail("a thread made no progress");
    return result;
}

} // namespace varnel::validate
