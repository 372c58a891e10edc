// `quillon render` at several block sizes, as the command runs it: the file read and written in
// chunks of 65536 frames whatever the block, so that a block of one frame costs calls into the
// module, not a read and a write per frame. The table at the end gives each block size's time
// as a ratio to block 512's.
#include "ModuleLoader.h"
#include "RenderCommand.h"
#include "Reporter.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace varnel::host;

constexpr int kRate = 44100;
constexpr int kSeconds = 20;

// A stereo 16-bit file of tones, written once.
const std::string& InputFile() {
    static const std::string path = [] {
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / "quillon-render-bench.wav";
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* sound = sf_open(file.c_str(), SFM_WRITE, &info);
        if (!sound) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            std::exit(1);
        }
        std::vector<float> frames(2 * kRate);
        for (int second = 0; second < kSeconds; ++second) {
            for (int i = 0; i < kRate; ++i) {
                const float t = static_cast<float>(second * kRate + i) / kRate;
                frames[2 * i] = 0.4f * std::sin(6.2831853f * 220.0f * t);
                frames[2 * i + 1] = 0.3f * std::sin(6.2831853f * 331.0f * t);
            }
            sf_writef_float(sound, frames.data(), kRate);
        }
        sf_close(sound);
        return file.string();
    }();
    return path;
}

void BM_RenderCommand(benchmark::State& state) {
    RenderOptions options;
    options.modulePath = ModuleLoader::DefaultModulePath();
    options.input = InputFile();
    // A character device: written as a stream, without a file to commit.
    options.output = "/dev/null";
    options.blockSize = static_cast<std::int32_t>(state.range(0));
    options.parameters.settings = {"Filter On/Off=1", "Relation=1"};
    std::ostringstream warnings;
    Reporter reporter(warnings, Verbosity::Quiet);
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderFile(options, reporter));
    state.SetItemsProcessed(state.iterations() * kRate * kSeconds);
}
BENCHMARK(BM_RenderCommand)->Arg(1)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

// Prints the usual console lines and, at the end, each block size's time over block 512's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                times_[run.run_name.str()] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto base = times_.find("BM_RenderCommand/512");
        if (base == times_.end())
            return;
        std::printf("\n%-28s %12s\n", "benchmark", "x block 512");
        for (const auto& [name, time] : times_)
            std::printf("%-28s %12.2f\n", name.c_str(), time / base->second);
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove(InputFile(), ignored);
    return 0;
}
