// The render pipeline of TTestPlug: silence bypass, filter before or after, squarize, puncher,
// dry/wet mix and gain. Runs on the host's audio thread: nothing here allocates, locks or waits.
#include "plugin/TestPlug.h"

#include "dsp/SoundProcs.h"
#include "dsp/Stages.h"

#include <algorithm>

namespace varnel {

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

// Squarize runs below 32768 steps. No steps at all would divide by zero; a restored value can
// ask for that.
bool SquarizeRuns(float steps) {
    return steps < 32768.0f && steps > 0.0f;
}

} // namespace

const TTestPlug::RenderSettings& TTestPlug::CurrentSettings() {
    const std::uint64_t version = settingsVersion_.load(std::memory_order_acquire);
    if (version != settings_.version) [[unlikely]]
        FormSettings(version);
    return settings_;
}

void TTestPlug::FormSettings(std::uint64_t version) {
    // Everything is read after the version: a store this misses is followed by a bump that the
    // next block sees.
    RenderSettings settings;
    settings.version = version;
    const std::int32_t position = paramValues_[param::FilterPosition].load(kRelaxed);
    settings.filtered = paramValues_[param::FilterOn].load(kRelaxed) != 0 &&
                        (position == param::Pre || position == param::Post);
    WetPath path;
    path.position = position == param::Pre ? WetPath::Position::Pre : WetPath::Position::Post;
    path.filterType = paramValues_[param::FilterType].load(kRelaxed);
    path.steps = engine_.StepCount.load(kRelaxed);
    path.squarize = SquarizeRuns(path.steps);
    path.impactLength = engine_.ImpactLength.load(kRelaxed);
    path.preserveLength = engine_.PreserveLength.load(kRelaxed);
    path.gains = PuncherGains::For(paramValues_[param::Amount].load(kRelaxed));
    if (path.impactLength > 0.0f) {
        path.puncher = &puncher_.PhaseState();
        // The exchange only after a plain load that sees a reset: a locked instruction is dear
        // when the settings change on every frame.
        if (punchResetPending_.load(kRelaxed) && punchResetPending_.exchange(false, kRelaxed))
            puncher_.Reset();
    }
    path.dryLevel = engine_.DryLevel.load(kRelaxed);
    path.wetLevel = engine_.WetLevel.load(kRelaxed);
    path.gain = engine_.GainFactor.load(kRelaxed);
    path.flushes = &flushTrend_;
    path.carry = &oneFrameCarry_;
    // The filters' coefficients are read here too: a cutoff, resonance or rate change bumps the
    // version after it has set them.
    settings.oneFrame = OneFramePath::For(path, filters_[0], filters_[1]);
    settings_ = settings;
}

// Kept small: at one frame per call, every instruction before the filter's first step counts, and
// the longer blocks' set-up would cost registers saved on every call.
void TTestPlug::RenderBlock(StereoFrame* source, StereoFrame* destination, std::int32_t count) {
    if (count == 1)
        RenderOneFrame(source, destination);
    else if (count > 1)
        RenderFrames(source, destination, count);
}

void TTestPlug::RenderOneFrame(const StereoFrame* source, StereoFrame* destination) {
    if (CopyIfSilentFrame(source, destination))
        return;
    const std::uint64_t version = settingsVersion_.load(std::memory_order_acquire);
    if (version != settings_.version) [[unlikely]] {
        RenderOneFrameAfterChange(source, destination, version);
        return;
    }
    RenderOneFrameWith(source, destination);
}

void TTestPlug::RenderOneFrameAfterChange(const StereoFrame* source, StereoFrame* destination,
                                          std::uint64_t version) {
    FormSettings(version);
    RenderOneFrameWith(source, destination);
}

void TTestPlug::RenderOneFrameWith(const StereoFrame* source, StereoFrame* destination) {
    if (settings_.filtered)
        settings_.oneFrame.Render(filters_[0], filters_[1], source, destination);
    else
        RenderChunk(source, destination, 1, settings_.oneFrame.path);
}

void TTestPlug::RenderFrames(const StereoFrame* source, StereoFrame* destination,
                             std::int32_t count) {
    if (CopyIfSilent(source, destination, count))
        return;
    const RenderSettings& settings = CurrentSettings();
    if (settings.filtered) {
        RenderFilteredBlock(filters_[0], filters_[1], source, destination, count,
                            settings.oneFrame.path);
        return;
    }
    // Without the filter: stage by stage on the scratch block. A block longer than the scratch
    // is rendered in chunks; every stage runs sample by sample in order, so the result is the
    // same as in one piece.
    for (std::int32_t done = 0; done < count;) {
        const std::int32_t n = std::min(count - done, scratchCapacity_);
        RenderChunk(source + done, destination + done, n, settings.oneFrame.path);
        done += n;
    }
}

void TTestPlug::RenderChunk(const StereoFrame* source, StereoFrame* destination, std::int32_t count,
                            const WetPath& path) {
    StereoFrame* const scratch = scratch_.get();
    CopyFrames(source, scratch, count);
    if (path.squarize)
        Squarize(scratch, count, path.steps);
    if (path.puncher != nullptr)
        puncher_.Process(scratch, count, path.impactLength, path.preserveLength, path.gains.amount);
    MixDryWet(source, scratch, destination, count, path.dryLevel, path.wetLevel, path.gain);
}

} // namespace varnel
