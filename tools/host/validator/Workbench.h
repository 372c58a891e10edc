#pragma once

#include "Check.h"
#include "ModuleLoader.h"
#include "PluginInstance.h"
#include "TestHost.h"

#include "varnel/plugin.h"

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

// Shared pieces of the checks: instances prepared as a host prepares them, noise, parameter
// ranges, buffers with guard frames, and scans of rendered output.
namespace varnel::validate {

using Frames = std::vector<VarnelStereoFrame>;

// printf-style formatting of a figure or a reason. On Windows the C++ runtime formats with
// mingw-w64's own printf, which knows C99's sizes, rather than msvcrt's.
#if defined(__MINGW32__)
std::string Format(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
#else
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
#endif

// A host with one instance on it.
struct Rig {
    host::TestHost host;
    std::unique_ptr<host::PluginInstance> plug;

    Rig(const host::ModuleLoader& module, std::intptr_t tag = 1);
    // Announces the block size (and gives the host's buffer that size), then the sample rate.
    void Prepare(std::int32_t blockSize, std::int32_t sampleRate);
};

class Random {
public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}
    std::int64_t Between(std::int64_t low, std::int64_t high); // both ends included
    double Uniform(double low, double high);
    bool Chance(double probability) { return Uniform(0.0, 1.0) < probability; }
    // Fills frames with uniform noise of the given peak amplitude.
    void Noise(VarnelStereoFrame* frames, std::size_t count, float amplitude = 1.0f);
    std::mt19937_64& Engine() { return engine_; }

private:
    std::mt19937_64 engine_;
};

// The ranges a module maps normalised values into (0 and 65536 with the normalised flag), and
// the parameters' names.
struct ParameterSpace {
    struct Range {
        std::int32_t min = 0;
        std::int32_t max = 0;
    };
    std::vector<Range> ranges;
    std::vector<std::string> names;

    static ParameterSpace Discover(const host::PluginInstance& plug);
    int Count() const { return static_cast<int>(ranges.size()); }
    int Find(const std::string& name) const; // -1 when there is none

    enum class Kind { InRange, AtBound, Outside };
    std::int32_t Draw(Random& random, int index, Kind kind) const;
    std::int32_t DrawAny(Random& random, int index) const;
};

// Stores every parameter in index order, with the kind of value given.
void StoreRandomSet(const host::PluginInstance& plug, const ParameterSpace& space, Random& random,
                    ParameterSpace::Kind kind);

// Switches a module's filter on at the given position when it has parameters of those names.
void SetFilter(const host::PluginInstance& plug, const ParameterSpace& space, bool on,
               int position);

// Counts of the samples a host must never receive.
struct SampleScan {
    std::int64_t samples = 0;
    std::int64_t nan = 0;
    std::int64_t infinite = 0;
    std::int64_t subnormal = 0;
    std::int64_t firstBad = -1; // sample index of the first bad value

    void Add(const VarnelStereoFrame* frames, std::size_t count);
    bool NonFinite() const { return nan + infinite > 0; }
    bool Clean() const { return nan + infinite + subnormal == 0; }
    std::string Describe() const;
};

// Buffers with guard frames before and after the block, filled with a pattern that no
// module writes by accident.
class GuardedBuffer {
public:
    static constexpr std::size_t kGuard = 16;
    explicit GuardedBuffer(std::size_t frames);
    VarnelStereoFrame* Data() { return storage_.data() + kGuard; }
    std::size_t Size() const { return frames_; }
    void ResetGuards();
    // Index of the first touched guard frame (negative: before the block), or 0 when intact.
    std::ptrdiff_t TouchedGuard() const;

private:
    std::size_t frames_;
    Frames storage_;
};

// The interposer's view of the render thread (on Windows, that of the hooks in the module's
// import table). Without the preloaded library (sanitizer builds) Available() is false and
// nothing is counted.
class RealtimeProbe {
public:
    struct Counts {
        long allocations = 0;
        long frees = 0;
        long locks = 0;
        long sleeps = 0;
        long inputOutput = 0;
        long Total() const { return allocations + frees + locks + sleeps + inputOutput; }
    };

    RealtimeProbe();
    bool Available() const { return enter_ != nullptr; }
    void Enter() const;
    void Leave() const;
    Counts Read() const;
    // A figure for the counts since `since`, and a failure when any is not zero.
    void Report(CheckResult& result, const Counts& since, const char* what) const;

private:
    void (*enter_)() = nullptr;
    void (*leave_)() = nullptr;
    void (*counts_)(long*) = nullptr;
};

// Renders one block as the host's render thread: counted by the interposer.
inline void RenderCounted(const RealtimeProbe& probe, const host::PluginInstance& plug,
                          VarnelStereoFrame* source, VarnelStereoFrame* destination,
                          std::int32_t count) {
    probe.Enter();
    plug.Render(source, destination, count);
    probe.Leave();
}

// Whether this program was built with a sanitizer (the interposer cannot be preloaded then).
#if defined(__has_feature)
#define VARNEL_HAS_FEATURE(x) __has_feature(x)
#else
#define VARNEL_HAS_FEATURE(x) 0
#endif
#if defined(__SANITIZE_THREAD__) || VARNEL_HAS_FEATURE(thread_sanitizer)
constexpr bool kThreadSanitizerBuild = true;
#else
constexpr bool kThreadSanitizerBuild = false;
#endif
#if defined(__SANITIZE_ADDRESS__) || VARNEL_HAS_FEATURE(address_sanitizer)
constexpr bool kSanitizerBuild = true;
#else
constexpr bool kSanitizerBuild = kThreadSanitizerBuild;
#endif
#undef VARNEL_HAS_FEATURE

} // namespace varnel::validate
