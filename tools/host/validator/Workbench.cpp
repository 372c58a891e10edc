/*
 * Drives a plug-in instance with reproducible input and measures what comes back.
 * ParameterSpace::Discover asks the module for its ranges, and the draws and stores that follow
 * rely on them. Random values come from the caller's Random, so the same seed gives the same
 * values only while the order of the draws is unchanged. SampleScan adds up over successive
 * blocks, GuardedBuffer compares its margins with a fixed bit pattern, and RealtimeProbe::Report
 * needs counts read before the stretch it judges.
 */
#include "Workbench.h"

#include "ParameterNames.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

namespace varnel::validate {

// Text beyond 511 characters is cut off, so long lists do not belong in one figure or reason.
std::string Format(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// The instance is handed the host, which is declared first in Rig and is therefore built before it
// and destroyed after it. Swapping the two members would break that.
Rig::Rig(const host::ModuleLoader& module, std::intptr_t tag)
    : plug(std::make_unique<host::PluginInstance>(module.Entry(), host, tag)) {}

void Rig::Prepare(std::int32_t blockSize, std::int32_t sampleRate) {
    // The host's buffer gets its size first, so it is already large enough if the instance uses it
    // while handling the requests.
    host.SetTempBufferFrames(blockSize);
    plug->Request(VARNEL_REQ_BLOCK_SIZE, 0, blockSize);
    plug->Request(VARNEL_REQ_SAMPLE_RATE, 0, sampleRate);
}

// Low must not exceed high, or the distribution's behaviour is undefined; an index drawn from 0 to
// Count() - 1 therefore needs at least one parameter.
std::int64_t Random::Between(std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(engine_);
}

double Random::Uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(engine_);
}

void Random::Noise(VarnelStereoFrame* frames, std::size_t count, float amplitude) {
    std::uniform_real_distribution<float> sample(-amplitude, amplitude);
    for (std::size_t i = 0; i < count; ++i) {
        frames[i].left = sample(engine_);
        frames[i].right = sample(engine_);
    }
}

ParameterSpace ParameterSpace::Discover(const host::PluginInstance& plug) {
    ParameterSpace space;
    for (int i = 0; i < plug.Info().NumParams; ++i) {
        // The normalised flag alone maps without storing anything.
        const std::int32_t low = plug.Parameter(i, 0, VARNEL_PF_NORMALIZED);
        const std::int32_t high = plug.Parameter(i, VARNEL_NORMALIZED_MAX, VARNEL_PF_NORMALIZED);
        // A parameter may map downwards: ends of 100 and 20 are stored as {20, 100}. Draw depends
        // on min <= max, and only the two ends are probed.
        space.ranges.push_back({std::min(low, high), std::max(low, high)});
        space.names.push_back(host::PlainName(plug.Name(i)));
    }
    return space;
}

int ParameterSpace::Find(const std::string& name) const {
    for (int i = 0; i < Count(); ++i) {
        if (names[static_cast<std::size_t>(i)] == name)
            return i;
    }
    return -1;
}

std::int32_t ParameterSpace::Draw(Random& random, int index, Kind kind) const {
    const Range range = ranges[static_cast<std::size_t>(index)];
    switch (kind) {
    case Kind::InRange:
        return static_cast<std::int32_t>(random.Between(range.min, range.max));
    case Kind::AtBound:
        return random.Chance(0.5) ? range.min : range.max;
    case Kind::Outside:
        break;
    }
    // The Outside kind picks one of five cases with equal chance: just below the range, just above
    // it, an extreme of int32, some way above, or any int32 at all. The sums are done in 64 bits
    // because a range may already end at an int32 limit.
    constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kHighest = std::numeric_limits<std::int32_t>::max();
    const std::int64_t span = std::int64_t{range.max} - range.min + 1;
    switch (random.Between(0, 4)) {
    case 0:
        return static_cast<std::int32_t>(std::max(kLowest, std::int64_t{range.min} - 1));
    case 1:
        return static_cast<std::int32_t>(std::min(kHighest, std::int64_t{range.max} + 1));
    case 2:
        return static_cast<std::int32_t>(random.Chance(0.5) ? kLowest : kHighest);
    case 3:
        // Reaches up to four spans above the range: for 0 to 10 the span is 11, so the value lies
        // between 11 and 54.
        return static_cast<std::int32_t>(
            std::clamp(std::int64_t{range.max} + random.Between(1, 4 * span), kLowest, kHighest));
    default:
        // This may also land inside the range, so callers cannot take an Outside draw as certainly
        // out of range.
        return static_cast<std::int32_t>(random.Between(kLowest, kHighest));
    }
}

std::int32_t ParameterSpace::DrawAny(Random& random, int index) const {
    const auto roll = random.Between(0, 9);
    // Rolls 0 to 5 give a value in range, 6 and 7 a bound, 8 and 9 the Outside kind: 60, 20 and 20
    // percent.
    return Draw(random, index, roll < 6 ? Kind::InRange : roll < 8 ? Kind::AtBound : Kind::Outside);
}

void StoreRandomSet(const host::PluginInstance& plug, const ParameterSpace& space, Random& random,
                    ParameterSpace::Kind kind) {
    for (int i = 0; i < space.Count(); ++i)
        plug.Parameter(i, space.Draw(random, i, kind), VARNEL_PF_STORE);
}

void SetFilter(const host::PluginInstance& plug, const ParameterSpace& space, bool on,
               int position) {
    // Discover passed the names through PlainName, so these strings must match that form. A module
    // without one of them simply skips that store.
    const int onIndex = space.Find("Filter On/Off");
    const int positionIndex = space.Find("Filter Position");
    if (onIndex >= 0)
        plug.Parameter(onIndex, on ? 1 : 0, VARNEL_PF_STORE);
    if (positionIndex >= 0)
        plug.Parameter(positionIndex, position, VARNEL_PF_STORE);
}

void SampleScan::Add(const VarnelStereoFrame* frames, std::size_t count) {
    // Reads the frames as one run of floats, left before right, which relies on VarnelStereoFrame
    // being two adjacent floats without padding.
    const float* values = &frames[0].left;
    for (std::size_t i = 0; i < 2 * count; ++i) {
        const int kind = std::fpclassify(values[i]);
        if (kind == FP_NAN || kind == FP_INFINITE || kind == FP_SUBNORMAL) {
            if (firstBad < 0)
                firstBad = samples + static_cast<std::int64_t>(i);
            (kind == FP_NAN ? nan : kind == FP_INFINITE ? infinite : subnormal) += 1;
        }
    }
    samples += static_cast<std::int64_t>(2 * count);
}

std::string SampleScan::Describe() const {
    return Format("%lld NaN, %lld infinite, %lld subnormal of %lld samples (first at %lld)",
                  static_cast<long long>(nan), static_cast<long long>(infinite),
                  static_cast<long long>(subnormal), static_cast<long long>(samples),
                  static_cast<long long>(firstBad));
}

namespace {

// A quiet NaN with a payload that arithmetic does not produce.
VarnelStereoFrame GuardFrame() {
    VarnelStereoFrame frame;
    const std::uint32_t bits = 0x7fc0dea1u;
    // Copied as bits, so that no floating-point conversion can alter the payload.
    std::memcpy(&frame.left, &bits, 4);
    std::memcpy(&frame.right, &bits, 4);
    return frame;
}

bool IsGuard(const VarnelStereoFrame& frame) {
    const VarnelStereoFrame guard = GuardFrame();
    // Compared as bytes because a NaN never equals itself; this also notices a NaN with different
    // bits.
    return std::memcmp(&frame, &guard, sizeof frame) == 0;
}

} // namespace

// For 256 frames the storage holds 288: guards at 0 to 15, the silent block at 16 to 271, guards
// at 272 to 287.
GuardedBuffer::GuardedBuffer(std::size_t frames)
    : frames_(frames), storage_(frames + 2 * kGuard, VarnelStereoFrame{0.0f, 0.0f}) {
    ResetGuards();
}

void GuardedBuffer::ResetGuards() {
    for (std::size_t i = 0; i < kGuard; ++i) {
        storage_[i] = GuardFrame();
        storage_[kGuard + frames_ + i] = GuardFrame();
    }
}

// Searches outwards from the block on both sides, so the nearest touched guard is reported, and
// the one after the block wins at equal distance. Distances start at 1 to leave 0 for intact: the
// frame right after the block is 1, the one right before it -1.
std::ptrdiff_t GuardedBuffer::TouchedGuard() const {
    for (std::size_t i = 0; i < kGuard; ++i) {
        if (!IsGuard(storage_[kGuard + frames_ + i]))
            return static_cast<std::ptrdiff_t>(i + 1);
        if (!IsGuard(storage_[kGuard - 1 - i]))
            return -static_cast<std::ptrdiff_t>(i + 1);
    }
    return 0;
}

void RealtimeProbe::Report(CheckResult& result, const Counts& since, const char* what) const {
    if (!Available()) {
        result.Figure(Format("render-thread calls during %s: skipped under sanitizer", what));
        return;
    }
    const Counts now = Read();
    // The counts are running totals, so only the difference belongs to the stretch measured. The
    // initialisers follow the order of the fields in Counts.
    const Counts d{now.allocations - since.allocations, now.frees - since.frees,
                   now.locks - since.locks, now.sleeps - since.sleeps,
                   now.inputOutput - since.inputOutput};
    const std::string text =
        Format("render thread during %s: %ld allocations, %ld frees, %ld locks, %ld sleeps, "
               "%ld file/socket calls",
               what, d.allocations, d.frees, d.locks, d.sleeps, d.inputOutput);
    // Recorded even when all counts are zero, so a passing report still shows that the calls were
    // counted.
    result.Figure(text);
    if (d.Total() != 0)
        result.Fail(text);
}

} // namespace varnel::validate
