// Denormals: noise, then a long stretch of input just loud enough to be processed, then tiny
// values; no subnormal may come out, the quiet tail may not render slower than the signal, and
// the caller's floating-point control state must survive every call.
#include "Checks.h"
#include "Workbench.h"

#include <xmmintrin.h>

#include <algorithm>
#include <chrono>

namespace varnel::validate {

namespace {

// MXCSR without its sticky exception flags (bits 0..5), which any arithmetic may set.
unsigned ControlBits() {
    return _mm_getcsr() & ~0x3Fu;
}

unsigned short X87ControlWord() {
    unsigned short word = 0;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return word;
}

double Median(std::vector<double> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

} // namespace

CheckResult CheckDenormals(const CheckContext& context) {
    constexpr std::int32_t kBlock = 256;
    constexpr std::int32_t kRate = 48000;
    constexpr unsigned kFlushToZero = 0x8000;
    constexpr unsigned kDenormalsAreZero = 0x0040;
    CheckResult result;
    Random random(context.seed);
    const host::ModuleLoader module(context.modulePath);
    // The tail instance follows the sequence; the signal instance, with the same settings,
    // keeps getting noise and renders each of its blocks right beside one of the tail's, so
    // that both are timed under the same load of the machine.
    Rig tailRig(module, 1);
    Rig signalRig(module, 2);
    const ParameterSpace space = ParameterSpace::Discover(*tailRig.plug);
    const std::uint64_t settings = random.Engine()();
    const int position = static_cast<int>(random.Between(0, 1));
    for (Rig* rig : {&tailRig, &signalRig}) {
        Random same(settings);
        StoreRandomSet(*rig->plug, space, same, ParameterSpace::Kind::InRange);
        // Ringing filters decay slowest; that is where subnormals appear.
        const int resonance = space.Find("Filter Resonance");
        if (resonance >= 0)
            rig->plug->Parameter(resonance, space.ranges[static_cast<std::size_t>(resonance)].max,
                                 VARNEL_PF_STORE);
        SetFilter(*rig->plug, space, true, position);
        rig->Prepare(kBlock, kRate);
    }

    const unsigned hostMxcsr = _mm_getcsr();
    Frames in(kBlock);
    Frames noise(kBlock);
    Frames out(kBlock);
    SampleScan scan;
    long flagChanges = 0;
    auto render = [&](const Rig& rig, Frames& input, std::vector<double>* times) {
        const unsigned mxcsrBefore = ControlBits();
        const unsigned short x87Before = X87ControlWord();
        const auto start = std::chrono::steady_clock::now();
        rig.plug->Render(input.data(), out.data(), kBlock);
        const auto end = std::chrono::steady_clock::now();
        if (times)
            times->push_back(std::chrono::duration<double, std::micro>(end - start).count());
        if (ControlBits() != mxcsrBefore || X87ControlWord() != x87Before)
            ++flagChanges;
        scan.Add(out.data(), out.size());
    };
    auto besideSignal = [&](std::vector<double>& tailTimes, std::vector<double>& signalTimes) {
        random.Noise(noise.data(), noise.size());
        render(signalRig, noise, &signalTimes);
        render(tailRig, in, &tailTimes);
    };

    // One second of noise; every other block with the flush-to-zero modes some hosts set.
    for (std::int64_t done = 0; done < kRate; done += kBlock) {
        random.Noise(in.data(), in.size());
        if ((done / kBlock) % 2 == 1)
            _mm_setcsr(hostMxcsr | kFlushToZero | kDenormalsAreZero);
        render(tailRig, in, nullptr);
        render(signalRig, in, nullptr);
        _mm_setcsr(hostMxcsr);
    }
    std::vector<double> tailTimes;
    std::vector<double> signalTimes;
    // Input just above the level at which a block counts as silent.
    const std::int64_t quietFrames = kRate * context.Scaled(60, 10);
    for (std::int64_t done = 0; done < quietFrames; done += kBlock) {
        random.Noise(in.data(), in.size(), 1.5e-6f);
        in[0].left = 2e-6f;
        besideSignal(tailTimes, signalTimes);
    }
    // Tiny values, with one sample loud enough to keep the block from being bypassed.
    for (std::int64_t done = 0; done < kRate * 5; done += kBlock) {
        for (auto& frame : in) {
            frame.left = static_cast<float>(random.Uniform(-1.0, 1.0) * 1e-25);
            frame.right = static_cast<float>(random.Uniform(-1.0, 1.0) * 1e-30);
        }
        in[0].left = 2e-6f;
        besideSignal(tailTimes, signalTimes);
    }
    _mm_setcsr(hostMxcsr);

    const double signal = Median(signalTimes);
    const double tail = Median(tailTimes);
    result.Figure(Format("median block time: %.2f us with signal, %.2f us in the quiet tail "
                         "(%.2f x)",
                         signal, tail, tail / signal));
    result.Figure("output: " + scan.Describe());
    if (flagChanges > 0)
        result.Fail(
            Format("%ld renders changed the caller's floating-point control flags", flagChanges));
    if (scan.subnormal > 0 || scan.NonFinite())
        result.Fail("bad output: " + scan.Describe());
    // Below a microsecond the clock's resolution decides; such a module is fast anyway. Under a
    // sanitizer its instrumentation's cost does: the times are reported, not judged.
    if (kSanitizerBuild)
        result.Figure("under a sanitizer the block times are not judged");
    else if (tail > 1.2 * signal && tail > 1.0)
        result.Fail(Format("the quiet tail renders %.2f times slower than signal", tail / signal));
    return result;
}

} // namespace varnel::validate
