// The CLAP plug-in's process() against the module's own RenderBlock through its interface, with
// every stage of the effect on, in one run; the table at the end gives the plug-in's time as a
// ratio to the module's.
#include "ClapHost.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

namespace {

using namespace varnel;
using namespace varnel::clap::test;

// Filter on, squarize, puncher and the mix, as render_bench's "Everything".
const std::pair<int, int> kEverything[] = {{3, 1},     {5, 40000},  {6, 30000},  {2, 20000},
                                           {9, 20000}, {10, 25000}, {11, 10000}, {1, 100}};

// The baseline of the table: the same settings, test signal and frame count as BM_Clap, but
// rendered straight through the module's interface from interleaved stereo frames. The work before
// the loop stays out of the timing.
void BM_Module(benchmark::State& state) {
    const auto frames = static_cast<std::uint32_t>(state.range(0));
    ModuleReference module(44100, static_cast<std::int32_t>(frames));
    for (const auto& [index, value] : kEverything)
        module.Store(index, value);
    auto input = TestSignal(frames, 44100);
    std::vector<VarnelStereoFrame> output(frames);
    for (auto _ : state) {
        module.RenderBlock(input.data(), output.data(), static_cast<std::int32_t>(frames));
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    // An item is one stereo frame, so the rate on the console line is frames per second.
    state.SetItemsProcessed(state.iterations() * frames);
}

void BM_Clap(benchmark::State& state) {
    const auto frames = static_cast<std::uint32_t>(state.range(0));
    ClapLibrary library;
    TestClapHost host;
    ClapInstance plugin(library, host);
    std::vector<EventBytes> settings;
    for (const auto& [index, value] : kEverything)
        settings.push_back(ParamValueEvent(0, static_cast<clap_id>(index), value));
    // The settings go in before Activate, ahead of the loop, so no timed call has to apply them.
    plugin.Flush(settings);
    plugin.Activate(44100, 1, frames);
    const auto input = TestSignal(frames, 44100);
    // CLAP passes each channel as an array of its own, so the interleaved signal is split here,
    // once, outside the timing.
    std::vector<float> left(frames), right(frames), outLeft(frames), outRight(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        left[i] = input[i].left;
        right[i] = input[i].right;
    }
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    // Built once, so that an iteration times Run() and not the preparation of the call.
    ClapInstance::PreparedCall call(plugin, in, out, frames, {});
    for (auto _ : state) {
        benchmark::DoNotOptimize(call.Run());
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * frames);
}

} // namespace

BENCHMARK(BM_Module)->Arg(512);
// The argument has to equal BM_Module's: the reporter appends everything from the slash on to the
// baseline's name, so "BM_Clap/512" is divided by "BM_Module/512".
BENCHMARK(BM_Clap)->Arg(512);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    varnel::bench::RatioReporter reporter(
        std::vector<varnel::bench::RatioReporter::Column>{{"x module", "BM_Module"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
