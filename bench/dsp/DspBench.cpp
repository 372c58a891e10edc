// The filter stage and the whole wet path against the bare filter recursion, and the fused
// silence copy and the frame copy against memcpy, at 64, 512 and 4096 frames. After the runs a
// table of ratios follows.

#include "dsp/FilterStage.h"
#include "dsp/FrameCopy.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace varnel {
namespace {

// Register builds the benchmarks from these counts and main builds the names it looks up from
// them, so a count added here reaches both.
const int kFrameCounts[] = {64, 512, 4096};

// Signal: full-scale noise; Quiet: noise just above the silence threshold; Tiny: noise around
// the filter's flush threshold of 2^-24, where the flush of input and notch values happens at
// random (a render bypasses such a block unless some sample exceeds the silence threshold).
enum class Level { Signal = 0, Quiet = 1, Tiny = 2 };

// The seed is fixed, so each call gives the same sequence, scaled to the level's peak, and ratios
// between benchmarks compare equal input. At Tiny the peak is 1.5e-7 and 2^-24 is about 6e-8, so
// roughly 40% of the samples lie below the flush threshold, in no regular pattern a branch
// predictor could learn.
std::vector<StereoFrame> Noise(int frames, Level level = Level::Signal) {
    std::mt19937 random(1);
    const float peak = level == Level::Quiet ? 2e-6f : (level == Level::Tiny ? 1.5e-7f : 1.0f);
    std::uniform_real_distribution<float> noise(-peak, peak);
    std::vector<StereoFrame> block(static_cast<size_t>(frames));
    for (auto& frame : block) {
        frame = {noise(random), noise(random)};
    }
    return block;
}

// Gives both channels the same cutoff and resonance. Each benchmark that filters calls this before
// its loop, so the filters' settings are equal in numerator and denominator.
void Prepare(TStateVariableFilter& left, TStateVariableFilter& right) {
    for (auto* filter : {&left, &right}) {
        filter->SetCutoff(0.7f);
        filter->SetResonance(0.6f);
    }
}

// The floor: two steps per sample on each channel's filter, the channels interleaved, nothing
// else.
void BareFilterRecursion(benchmark::State& state) {
    const auto frames = static_cast<int>(state.range(0));
    // The second argument is the numeric value of Level, 0 to 2, and becomes the last part of the
    // benchmark's name.
    const auto block = Noise(frames, static_cast<Level>(state.range(1)));
    TStateVariableFilter left(44100.0f);
    TStateVariableFilter right(44100.0f);
    Prepare(left, right);
    for (auto _ : state) {
        for (const auto& frame : block) {
            // Two ticks on the same input sample make the two steps per sample. The filters are
            // built outside the timed loop, so their state runs on from one pass over the block to
            // the next.
            left.FilterTick(frame.left);
            right.FilterTick(frame.right);
            left.FilterTick(frame.left);
            right.FilterTick(frame.right);
        }
        // Nothing else reads what the ticks compute; without this use of the state the compiler
        // would be free to drop the work.
        benchmark::DoNotOptimize(left.Band);
        benchmark::DoNotOptimize(right.Band);
    }
}

// Arguments: frames, filter type, level. The filter works in place, so source keeps the untouched
// noise and block is the working copy that is restored after each pass.
void FilterStage(benchmark::State& state) {
    const auto frames = static_cast<int>(state.range(0));
    const auto type = static_cast<int32_t>(state.range(1));
    const auto source = Noise(frames, static_cast<Level>(state.range(2)));
    auto block = source;
    TStateVariableFilter left(44100.0f);
    TStateVariableFilter right(44100.0f);
    Prepare(left, right);
    for (auto _ : state) {
        FilterStereoInPlace(left, right, block.data(), frames, type);
        benchmark::ClobberMemory();
        // Filtering the block over and over would move it far from noise (up to infinity for
        // the resonant types); the copy back costs about 1% of the stage. Not memcpy: see
        // Buffers.
        CopyFrames(source.data(), block.data(), frames);
    }
}

// The whole wet path with every stage on, as the render runs it with the filter before (0) or
// after (1) the others: squarize, the puncher in phases of about 120 and 420 frames, the mix.
void EverythingOn(benchmark::State& state) {
    const auto frames = static_cast<int>(state.range(0));
    // Source and destination are separate here, so the input stays the same noise in each
    // iteration and needs no copy back as in FilterStage.
    const auto source = Noise(frames);
    std::vector<StereoFrame> destination(source.size());
    TStateVariableFilter left(44100.0f);
    TStateVariableFilter right(44100.0f);
    Prepare(left, right);
    // Lives outside the loop, as path only points to it: the puncher's phase can carry on from
    // block to block instead of starting anew with each iteration.
    TPuncher::State phase;
    WetPath path;
    path.position = state.range(1) == 0 ? WetPath::Position::Pre : WetPath::Position::Post;
    path.filterType = static_cast<int32_t>(FilterResponse::Low);
    path.squarize = true;
    path.steps = 181.0f;
    path.puncher = &phase;
    // One impact and one preserve phase together take 120.3 + 420.7 = 541 frames. A block of 4096
    // frames thus spans about seven and a half such cycles, while one of 64 frames is shorter than
    // either phase.
    path.impactLength = 120.3f;
    path.preserveLength = 420.7f;
    path.gains = PuncherGains::For(10000);
    path.dryLevel = 0.22f;
    path.wetLevel = 0.78f;
    path.gain = 1.1f;
    // Argument 2: 1 runs the flush's blend form, as after a quiet block, 0 the branch form.
    FlushTrend trend;
    const bool blend = state.range(2) != 0;
    for (auto _ : state) {
        // The trend is recorded again ahead of each render, so that every iteration starts from a
        // fresh entry. With argument 0 path.flushes keeps its default and the trend is not used.
        if (blend) {
            trend.Record(1, 1);
            path.flushes = &trend;
        }
        RenderFilteredBlock(left, right, source.data(), destination.data(), frames, path);
        benchmark::ClobberMemory();
    }
}

// Source and destination in one allocation, the destination a few pages after the source plus
// 64 bytes plus an offset. Offset 0 makes the two co-aligned; 8 or 4 bytes do not; -56 puts the
// destination 8 bytes past the source's offset within a page, where glibc's memcpy of 4 KiB and
// more falls off most on this hardware.
struct Buffers {
    // Example for 512 frames: the block has 4096 bytes, the distance is 4096 + 4096 + 64 = 8256,
    // and offset -56 puts the destination at 8200, which is 8 bytes into a page. The extra page in
    // the distance keeps the two blocks apart even with a negative offset, and the 128 spare bytes
    // at the end leave room for a positive one.
    explicit Buffers(int frames, int destinationOffset) {
        const size_t blockBytes = static_cast<size_t>(frames) * 8;
        const size_t distance = (blockBytes + 4095) / 4096 * 4096 + 4096 + 64;
        const size_t bytes = distance + blockBytes + 128;
        // aligned_alloc wants a size that is a multiple of the alignment, hence the rounding up to
        // whole pages.
        storage.reset(
            static_cast<unsigned char*>(std::aligned_alloc(4096, (bytes + 4095) / 4096 * 4096)));
        // Besides giving the destination a defined content, this touches its pages, so that their
        // first-use faults fall here and not into the timed loop.
        std::memset(storage.get(), 0, bytes);
        std::mt19937 random(2);
        // The samples stay within 9e-7, less than half the peak of Level::Quiet, which lies just
        // above the silence threshold.
        std::uniform_real_distribution<float> quiet(-9e-7f, 9e-7f);
        auto* values = reinterpret_cast<float*>(storage.get());
        // Two floats per frame, left and right; only the source is filled with noise.
        for (int i = 0; i < 2 * frames; ++i) {
            values[i] = quiet(random);
        }
        destinationFrames =
            reinterpret_cast<StereoFrame*>(storage.get() + distance + destinationOffset);
    }
    StereoFrame* Source() const { return reinterpret_cast<StereoFrame*>(storage.get()); }

    // Memory from aligned_alloc has to go back through free; the default deleter would use delete.
    struct Free {
        void operator()(unsigned char* p) const { std::free(p); }
    };
    std::unique_ptr<unsigned char, Free> storage;
    // Points into storage and owns nothing, so it is valid only as long as the Buffers object
    // lives.
    StereoFrame* destinationFrames = nullptr;
};

// Run with offset 0, this is the denominator of all the copy ratios that main prints.
void Memcpy(benchmark::State& state) {
    const auto frames = static_cast<int>(state.range(0));
    Buffers buffers(frames, static_cast<int>(state.range(1)));
    for (auto _ : state) {
        std::memcpy(buffers.destinationFrames, buffers.Source(), static_cast<size_t>(frames) * 8);
        benchmark::ClobberMemory();
    }
}

void CopyIfSilentOutOfPlace(benchmark::State& state) {
    const auto frames = static_cast<int>(state.range(0));
    Buffers buffers(frames, static_cast<int>(state.range(1)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(CopyIfSilent(buffers.Source(), buffers.destinationFrames, frames));
        benchmark::ClobberMemory();
    }
}

// The baseline build, for processors without AVX2.
void CopyIfSilentSse2(benchmark::State& state) {
    const auto frames = static_cast<int>(state.range(0));
    Buffers buffers(frames, static_cast<int>(state.range(1)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(CopyIfSilentWith(CopyKernel::Sse2, buffers.Source(),
                                                  buffers.destinationFrames, frames));
        benchmark::ClobberMemory();
    }
}

// Source and destination are the same block, so the offset given to Buffers plays no part and the
// benchmark takes the frame count alone.
void CopyIfSilentInPlace(benchmark::State& state) {
    const auto frames = static_cast<int>(state.range(0));
    Buffers buffers(frames, 0);
    StereoFrame* block = buffers.Source();
    for (auto _ : state) {
        benchmark::DoNotOptimize(CopyIfSilent(block, block, frames));
        benchmark::ClobberMemory();
    }
}

void CopyFramesBench(benchmark::State& state) {
    const auto frames = static_cast<int>(state.range(0));
    Buffers buffers(frames, static_cast<int>(state.range(1)));
    for (auto _ : state) {
        CopyFrames(buffers.Source(), buffers.destinationFrames, frames);
        benchmark::ClobberMemory();
    }
}

// The library joins the name and the arguments with slashes, and main finds the times by these
// strings: frames 512, type 0, level 1 becomes "FilterStereoInPlace/512/0/1". Changing the order
// or number of arguments changes the names to look up.
void Register() {
    const int offsets[] = {0, 8, 4, -56};
    for (const int frames : kFrameCounts) {
        for (const int level : {0, 1, 2}) {
            benchmark::RegisterBenchmark("BareFilterRecursion", BareFilterRecursion)
                ->Args({frames, level});
        }
        for (const int position : {0, 1}) {
            for (const int blend : {0, 1}) {
                benchmark::RegisterBenchmark("EverythingOn", EverythingOn)
                    ->Args({frames, position, blend});
            }
        }
        for (const int type : {0, 4, 5}) {
            benchmark::RegisterBenchmark("FilterStereoInPlace", FilterStage)
                ->Args({frames, type, 0});
        }
        // The quieter levels run with type 0 only; level 0 was registered for it in the loop
        // above.
        for (const int level : {1, 2}) {
            benchmark::RegisterBenchmark("FilterStereoInPlace", FilterStage)
                ->Args({frames, 0, level});
        }
        for (const int offset : offsets) {
            benchmark::RegisterBenchmark("Memcpy", Memcpy)->Args({frames, offset});
            benchmark::RegisterBenchmark("CopyIfSilent", CopyIfSilentOutOfPlace)
                ->Args({frames, offset});
            benchmark::RegisterBenchmark("CopyFrames", CopyFramesBench)->Args({frames, offset});
            benchmark::RegisterBenchmark("CopyIfSilentSse2", CopyIfSilentSse2)
                ->Args({frames, offset});
        }
        benchmark::RegisterBenchmark("CopyIfSilentInPlace", CopyIfSilentInPlace)->Arg(frames);
    }
}

// Remembers each benchmark's time in ns (the median when repetitions were asked for).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // With repetitions the single runs of a name overwrite one another until the median replaces
    // them. Other aggregates are skipped, since run_name is the same for all of them and a mean or
    // deviation would otherwise take the median's place.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name != "median") {
                    continue;
                }
            } else if (times.count(name) != 0 && medians.count(name) != 0) {
                continue;
            }
            // The adjusted time comes in the run's own unit, so it is brought to nanoseconds
            // before it is stored: 2.5 in microseconds becomes 2500.
            times[name] = run.GetAdjustedRealTime() * Scale(run.time_unit);
            if (run.run_type == Run::RT_Aggregate) {
                medians[name] = true;
            }
        }
    }

    // Prints nothing when either time is absent, as after a run with a benchmark filter or a
    // failed benchmark. Times of 300 and 200 ns print as 1.50, followed by both values.
    void PrintRatio(const std::string& what, const std::string& numerator,
                    const std::string& denominator) const {
        const auto n = times.find(numerator);
        const auto d = times.find(denominator);
        if (n != times.end() && d != times.end()) {
            std::printf("  %-44s %8.2f  (%.1f / %.1f ns)\n", what.c_str(), n->second / d->second,
                        n->second, d->second);
        }
    }

private:
    static double Scale(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kSecond:
            return 1e9;
        case benchmark::kMillisecond:
            return 1e6;
        case benchmark::kMicrosecond:
            return 1e3;
        default:
            return 1.0;
        }
    }

    // Keyed by the full name with its arguments; medians only marks the names whose time is a
    // median, so that a later single run cannot overwrite it.
    std::map<std::string, double> times;
    std::map<std::string, bool> medians;
};

} // namespace
} // namespace varnel

int main(int argc, char** argv) {
    using varnel::kFrameCounts;
    // Takes the library's own flags out of argv; the benchmarks have to be registered before
    // RunSpecifiedBenchmarks, which picks from those known by then.
    benchmark::Initialize(&argc, argv);
    varnel::Register();
    varnel::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nRatios (%s)\n", varnel::CpuHasAvx2() ? "AVX2 kernels" : "SSE2 kernels");
    for (const int frames : kFrameCounts) {
        const std::string n = std::to_string(frames);
        // The final 0 is Level::Signal here and the co-aligned destination in the next name.
        const std::string bare = "BareFilterRecursion/" + n + "/0";
        const std::string plain = "Memcpy/" + n + "/0";
        reporter.PrintRatio("everything on, pre / bare recursion @" + n, "EverythingOn/" + n + "/0",
                            bare);
        reporter.PrintRatio("everything on, post / bare recursion @" + n,
                            "EverythingOn/" + n + "/1", bare);
        reporter.PrintRatio("filter stage low / bare recursion @" + n,
                            "FilterStereoInPlace/" + n + "/0/0", bare);
        reporter.PrintRatio("filter stage peak / bare recursion @" + n,
                            "FilterStereoInPlace/" + n + "/4/0", bare);
        reporter.PrintRatio("filter stage, no type / bare recursion @" + n,
                            "FilterStereoInPlace/" + n + "/5/0", bare);
        // The denominator is the bare recursion at the same level, so a slowdown that quiet input
        // causes in the recursion itself does not count against the stage. The next ratio sets the
        // stage against itself at full level and does show it.
        reporter.PrintRatio("quiet: filter stage low / bare recursion @" + n,
                            "FilterStereoInPlace/" + n + "/0/1", "BareFilterRecursion/" + n + "/1");
        reporter.PrintRatio("quiet / loud, filter stage low @" + n,
                            "FilterStereoInPlace/" + n + "/0/1",
                            "FilterStereoInPlace/" + n + "/0/0");
        reporter.PrintRatio("tiny: filter stage low / bare recursion @" + n,
                            "FilterStereoInPlace/" + n + "/0/2", "BareFilterRecursion/" + n + "/2");
        reporter.PrintRatio("tiny / loud, filter stage low @" + n,
                            "FilterStereoInPlace/" + n + "/0/2",
                            "FilterStereoInPlace/" + n + "/0/0");
        reporter.PrintRatio("tiny / loud, bare recursion @" + n, "BareFilterRecursion/" + n + "/2",
                            bare);
        // The first string has to match an offset in Register, as it becomes part of the name
        // looked up; the second is only the label.
        const std::pair<const char*, const char*> offsets[] = {
            {"0", "dst+0"}, {"8", "dst+8"}, {"4", "dst+4"}, {"-56", "dst page+8"}};
        for (const auto& [offset, label] : offsets) {
            const std::string suffix = "/" + n + "/" + offset;
            const std::string tail = std::string(" ") + label + " / memcpy co-aligned @" + n;
            reporter.PrintRatio("CopyIfSilent" + tail, "CopyIfSilent" + suffix, plain);
            reporter.PrintRatio("CopyFrames" + tail, "CopyFrames" + suffix, plain);
            reporter.PrintRatio("CopyIfSilent, SSE2 build," + tail, "CopyIfSilentSse2" + suffix,
                                plain);
            // For offset 0 this divides the baseline by itself and prints 1.00; the other offsets
            // show what misalignment alone costs memcpy.
            reporter.PrintRatio("memcpy" + tail, "Memcpy" + suffix, plain);
        }
        reporter.PrintRatio("CopyIfSilent in place / memcpy co-aligned @" + n,
                            "CopyIfSilentInPlace/" + n, plain);
    }
    benchmark::Shutdown();
    return 0;
}
