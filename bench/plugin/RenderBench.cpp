// RenderBlock of the real module per configuration and block size, against a plain copy of the
// same block and the bare filter recursion, all in one run. The table at the end gives ratios.
#include "ModuleLoader.h"
#include "PluginInstance.h"
#include "TestHost.h"
#include "dsp/CrayonFilter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace varnel;
using namespace varnel::host;

// Times the plug-in's rendering at four block sizes and prints it as multiples of two baselines
// measured in the same process. Each render run builds its own instance on one shared module and
// host, then loops over fixed input. The reporter gathers times by benchmark name and divides only
// in Finalize, when the baselines are known. The names carry the link: the part after the last
// slash selects the baseline of the same size, so renaming a baseline means changing the lookups
// too.
constexpr int kBlockSizes[] = {1, 64, 512, 4096};

// Frames with room for an offset, so that a buffer can start off a 32-byte boundary.
struct Block {
    explicit Block(std::size_t frames, std::size_t offsetBytes)
        : storage(frames * sizeof(VarnelStereoFrame) + 64 + offsetBytes) {
        auto base = reinterpret_cast<std::uintptr_t>(storage.data());
        // Rounds up to a 64-byte boundary, then shifts by the offset: storage at address 1000
        // gives 1063 / 64 * 64 = 1024, and 1028 with offset 4. Rounding moves the start by at most
        // 63 bytes, so the extra 64 plus offset bytes in storage leave room for the frames.
        base = (base + 63) / 64 * 64 + offsetBytes;
        frames_ = reinterpret_cast<VarnelStereoFrame*>(base);
    }
    VarnelStereoFrame* Frames() { return frames_; }
    std::vector<std::uint8_t> storage;
    // Points into storage, so storage must not be resized, and a copied Block would still point
    // into the one it came from.
    VarnelStereoFrame* frames_ = nullptr;
};

void FillNoise(VarnelStereoFrame* frames, int count) {
    // The fixed seed gives each call the same sequence, so noise runs at one block size process
    // identical samples.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> sample(-0.5f, 0.5f);
    for (int i = 0; i < count; ++i)
        frames[i] = {sample(random), sample(random)};
}

struct Harness {
    Harness() : module(ModuleLoader::DefaultModulePath()) {}
    ModuleLoader module;
    TestHost host;
};

Harness& Shared() {
    // Built on first use and kept until exit: the module is loaded once, and it and the host
    // outlive the instances created from them.
    static Harness harness;
    return harness;
}

// Impact 20000 and Preserve 25000 give phases of about 120 and 420 samples; 3000 and 5000 give
// about 1 and 2, a phase change every few samples, the puncher's worst case.
enum class Config {
    Silent,
    MixOnly,
    Squarize,
    Puncher,
    FilterPre,
    Everything,
    EverythingShortPhases
};

std::unique_ptr<PluginInstance> Configured(Config config, int blockSize) {
    auto plug = std::make_unique<PluginInstance>(Shared().module.Entry(), Shared().host, 1);
    plug->Request(VARNEL_REQ_SAMPLE_RATE, 0, 44100);
    plug->Request(VARNEL_REQ_BLOCK_SIZE, 0, blockSize);
    // STORE without NORMALIZED: values are on each parameter's own scale, not 0..65536. Parameters
    // not set here keep the new instance's initial values.
    auto set = [&](int index, int value) { plug->Parameter(index, value, VARNEL_PF_STORE); };
    set(2, 0); // squarize off unless asked for
    switch (config) {
    // The same settings serve both; Silent differs in its input, which BM_Render fills with zeros.
    case Config::Silent:
    case Config::Everything:
        set(3, 1), set(5, 40000), set(6, 30000), set(2, 20000), set(9, 20000), set(10, 25000),
            set(11, 10000), set(1, 100);
        break;
    case Config::EverythingShortPhases:
        set(3, 1), set(5, 40000), set(6, 30000), set(2, 20000), set(9, 3000), set(10, 5000),
            set(11, 10000), set(1, 100);
        break;
    case Config::MixOnly:
        set(1, 100);
        break;
    case Config::Squarize:
        set(2, 20000), set(1, 100);
        break;
    case Config::Puncher:
        set(9, 20000), set(10, 25000), set(11, 10000), set(1, 100);
        break;
    case Config::FilterPre:
        set(3, 1), set(5, 40000), set(6, 30000), set(1, 100);
        break;
    }
    return plug;
}

void BM_Render(benchmark::State& state, Config config, std::size_t destinationOffset) {
    const int frames = static_cast<int>(state.range(0));
    auto plug = Configured(config, frames);
    Block source(static_cast<std::size_t>(frames), 0);
    Block destination(static_cast<std::size_t>(frames), destinationOffset);
    if (config == Config::Silent)
        std::memset(source.Frames(), 0, static_cast<std::size_t>(frames) * 8);
    else
        FillNoise(source.Frames(), frames);
    for (auto _ : state) {
        // The instance is not rebuilt or reset between iterations, so its state carries on from
        // block to block.
        plug->Render(source.Frames(), destination.Frames(), frames);
        benchmark::DoNotOptimize(destination.Frames());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * frames);
}

void BM_Copy(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    Block source(static_cast<std::size_t>(frames), 0);
    Block destination(static_cast<std::size_t>(frames), 0);
    FillNoise(source.Frames(), frames);
    for (auto _ : state) {
        std::memcpy(destination.Frames(), source.Frames(), static_cast<std::size_t>(frames) * 8);
        // Without this and the next line the compiler could drop the copy, as nothing reads the
        // destination.
        benchmark::DoNotOptimize(destination.Frames());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * frames);
}

// The floor of the filter stage: two ticks per sample on each channel's filter, the two
// channels' recursions interleaved in one loop, nothing else.
void BM_BareFilterRecursion(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    Block block(static_cast<std::size_t>(frames), 0);
    FillNoise(block.Frames(), frames);
    // One filter per channel, built once, so the recursion continues across iterations instead of
    // restarting.
    TStateVariableFilter left(44100.0f);
    TStateVariableFilter right(44100.0f);
    VarnelStereoFrame* f = block.Frames();
    for (auto _ : state) {
        for (int i = 0; i < frames; ++i) {
            left.FilterTick(f[i].left);
            right.FilterTick(f[i].right);
            left.FilterTick(f[i].left);
            right.FilterTick(f[i].right);
        }
        benchmark::DoNotOptimize(left.Low);
        benchmark::DoNotOptimize(right.Low);
    }
    state.SetItemsProcessed(state.iterations() * frames);
}

// Prints the usual console lines and, at the end, each benchmark's time as a ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the median stands for the benchmark, else its one run.
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            // run_name has the size but no aggregate suffix, so a median and its repetitions share
            // one key, such as BM_Copy/512.
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                times_[name] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // Medians replace the last repetition's time, and add the entry when only aggregates were
        // reported. This must precede the tables, which read times_ alone.
        for (const auto& [name, time] : medians_)
            times_[name] = time;
        std::printf("\n%-40s %12s %14s\n", "benchmark", "x copy", "x recursion");
        for (const auto& [name, time] : times_) {
            const auto slash = name.rfind('/');
            // BM_Render_Silent/512 gives /512 and so BM_Copy/512. A baseline's row against itself
            // shows 1.00.
            const std::string size = slash == std::string::npos ? "" : name.substr(slash);
            const double copy = Lookup("BM_Copy" + size);
            const double recursion = Lookup("BM_BareFilterRecursion" + size);
            std::printf("%-40s %12.2f %14.2f\n", name.c_str(), copy > 0 ? time / copy : 0.0,
                        recursion > 0 ? time / recursion : 0.0);
        }
        // A host that renders one frame per call: its cost against a frame's share of a
        // 512-frame block.
        std::printf("\n%-40s %12s\n", "one-frame blocks", "x frame @512");
        for (const auto& [name, time] : times_) {
            const auto slash = name.rfind('/');
            // The whole suffix is compared, so /1 matches no other size; rfind from position 0
            // finds the prefix only at the start, which leaves out the baselines.
            if (slash == std::string::npos || name.substr(slash) != "/1" ||
                name.rfind("BM_Render_", 0) != 0)
                continue;
            const double block = Lookup(name.substr(0, slash) + "/512");
            // With 60 ns for one frame and 1536 ns for 512, a frame's share is 3 ns and the row
            // shows 20.00.
            std::printf("%-40s %12.2f\n", name.c_str(), block > 0 ? time / (block / 512.0) : 0.0);
        }
    }

private:
    double Lookup(const std::string& name) const {
        const auto it = times_.find(name);
        // 0.0 stands for a missing time, as when a run failed or a command-line filter left it
        // out; callers test for it before dividing and print 0.00.
        return it == times_.end() ? 0.0 : it->second;
    }
    std::map<std::string, double> times_;
    std::map<std::string, double> medians_;
};

void RegisterAll() {
    for (int frames : kBlockSizes) {
        benchmark::RegisterBenchmark("BM_Copy", BM_Copy)->Arg(frames);
        benchmark::RegisterBenchmark("BM_BareFilterRecursion", BM_BareFilterRecursion)->Arg(frames);
        const std::pair<const char*, Config> configs[] = {
            {"BM_Render_Silent", Config::Silent},
            {"BM_Render_MixOnly", Config::MixOnly},
            {"BM_Render_Squarize", Config::Squarize},
            {"BM_Render_Puncher", Config::Puncher},
            {"BM_Render_FilterPre", Config::FilterPre},
            {"BM_Render_Everything", Config::Everything},
            {"BM_Render_EverythingShortPhases", Config::EverythingShortPhases}};
        for (const auto& [name, config] : configs)
            benchmark::RegisterBenchmark(name, BM_Render, config, 0)->Arg(frames);
        // Only the destination moves. From a 64-byte boundary, 4 breaks the alignment of an 8-byte
        // frame, 8 keeps that but not 16 bytes, and 16 keeps 16 but not 32.
        for (std::size_t offset : {4u, 8u, 16u}) {
            const std::string name = "BM_Render_Silent_DestOffset" + std::to_string(offset);
            benchmark::RegisterBenchmark(name.c_str(), BM_Render, Config::Silent, offset)
                ->Arg(frames);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Registration must come before the run, which takes up only the benchmarks registered by
    // then.
    RegisterAll();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
