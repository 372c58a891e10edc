// The cost per frame of the VST3 adapter's process() with everything on, against the module's own
// RenderBlock through its interface doing the same work (the same block, or with automation the
// same two halves and stores), in one run; the table at the end gives the adapter's time as a
// multiple of the module's.
#include "ModuleLoader.h"
#include "PluginInstance.h"
#include "RatioReporter.h"
#include "TestHost.h"
#include "Vst3Host.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace varnel;

constexpr int kBlockSizes[] = {64, 512, 2048};

// Filter, squarize, puncher with phases of about 120 and 420 samples, and the mix.
const std::pair<int, int> kEverything[] = {
    {3, 1}, {5, 40000}, {6, 30000}, {2, 20000}, {9, 20000}, {10, 25000}, {11, 10000}, {1, 100},
};

// The automated cutoff's two values, raw and normalised.
constexpr int kCutoffFirst = 29491; // 0.45 of 65536
constexpr int kCutoffSecond = 30147;
constexpr double kCutoffFirstNormalised = kCutoffFirst / 65536.0;
constexpr double kCutoffSecondNormalised = kCutoffSecond / 65536.0;

std::vector<float> Noise(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> sample(-0.5f, 0.5f);
    std::vector<float> samples(static_cast<std::size_t>(count));
    for (float& s : samples)
        s = sample(random);
    return samples;
}

// automated: the cutoff stored at the block's start and half-way, the block rendered in the two
// halves, as the adapter does with a host's automation.
void BM_Module(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    const bool automated = state.range(1) != 0;
    host::ModuleLoader module(host::ModuleLoader::DefaultModulePath());
    host::TestHost testHost(host::Recording::None);
    host::PluginInstance plug(module.Entry(), testHost, 1);
    plug.Request(VARNEL_REQ_SAMPLE_RATE, 0, 44100);
    plug.Request(VARNEL_REQ_BLOCK_SIZE, 0, frames);
    for (const auto& [index, value] : kEverything)
        plug.Parameter(index, value, VARNEL_PF_STORE);
    const auto left = Noise(frames, 1);
    const auto right = Noise(frames, 2);
    std::vector<VarnelStereoFrame> in(static_cast<std::size_t>(frames));
    std::vector<VarnelStereoFrame> out(in.size());
    for (auto _ : state) {
        // A host's buffers are planar: the module's own host interleaves them too.
        for (std::size_t i = 0; i < in.size(); ++i)
            in[i] = {left[i], right[i]};
        if (automated) {
            const int half = frames / 2;
            plug.Parameter(6, kCutoffFirst, VARNEL_PF_STORE);
            plug.Render(in.data(), out.data(), half);
            plug.Parameter(6, kCutoffSecond, VARNEL_PF_STORE);
            plug.Render(in.data() + half, out.data() + half, frames - half);
        } else {
            plug.Render(in.data(), out.data(), frames);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * frames);
}

void BM_Vst3Process(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    const bool automated = state.range(1) != 0;
    const vst3::test::Vst3Library library(vst3::test::BundleBinary());
    vst3::test::Vst3Instance instance(library, 44100, frames);
    auto left = Noise(frames, 1);
    auto right = Noise(frames, 2);
    std::vector<float> outLeft(left.size());
    std::vector<float> outRight(left.size());
    const float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    vst3::test::ParameterChanges settings;
    for (const auto& [index, value] : kEverything) {
        const auto id = static_cast<v3_param_id>(index);
        settings.Add(id, 0,
                     instance.ControllerTable().plain_parameter_to_normalised(instance.Controller(),
                                                                              id, value));
    }
    instance.ProcessBlock(in, out, frames, &settings);
    // Automation as a host sends it: the cutoff at two points of every block.
    vst3::test::ParameterChanges automation;
    automation.Add(6, 0, kCutoffFirstNormalised);
    automation.Add(6, frames / 2, kCutoffSecondNormalised);
    for (auto _ : state) {
        instance.ProcessBlock(in, out, frames, automated ? &automation : nullptr);
        benchmark::DoNotOptimize(outLeft.data());
    }
    state.SetItemsProcessed(state.iterations() * frames);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Each of the adapter's runs has the module's run at the same arguments beside it.
    for (int frames : kBlockSizes) {
        for (const std::int64_t automated : {0, 1}) {
            benchmark::RegisterBenchmark("BM_Module", BM_Module)
                ->Args({frames, automated})
                ->ArgNames({"frames", "automated"});
            benchmark::RegisterBenchmark("BM_Vst3Process", BM_Vst3Process)
                ->Args({frames, automated})
                ->ArgNames({"frames", "automated"});
        }
    }
    bench::RatioReporter reporter(
        std::vector<bench::RatioReporter::Column>{{"x module", "BM_Module"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
