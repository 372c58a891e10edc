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

bool TTestPlug::ResetPending() {
    // The exchange is a locked instruction, dear at one-frame blocks; the plain load that comes
    // first is not. A reset asked for in between is taken by the next block, as it would be
    // anyway after the exchange.
    return punchResetPending_.load(kRelaxed) && punchResetPending_.exchange(false, kRelaxed);
}

void TTestPlug::RenderBlock(StereoFrame* source, StereoFrame* destination, std::int32_t count) {
    if (count <= 0)
        return;
    if (CopyIfSilent(source, destination, count))
        return;
    const std::int32_t position = paramValues_[param::FilterPosition].load(kRelaxed);
    if (paramValues_[param::FilterOn].load(kRelaxed) != 0 &&
        (position == param::Pre || position == param::Post)) {
        RenderFiltered(source, destination, count, position);
        return;
    }
    // Without the filter: stage by stage on the scratch block. A block longer than the scratch
    // is rendered in chunks; every stage runs sample by sample in order, so the result is the
    // same as in one piece.
    for (std::int32_t done = 0; done < count;) {
        const std::int32_t n = std::min(count - done, scratchCapacity_);
        RenderChunk(source + done, destination + done, n);
        done += n;
    }
}

void TTestPlug::RenderChunk(const StereoFrame* source, StereoFrame* destination,
                            std::int32_t count) {
    StereoFrame* const scratch = scratch_.get();
    CopyFrames(source, scratch, count);
    Squarize(scratch, count);
    Punch(scratch, count);

    MixDryWet(source, scratch, destination, count, engine_.DryLevel.load(kRelaxed),
              engine_.WetLevel.load(kRelaxed), engine_.GainFactor.load(kRelaxed));
}

void TTestPlug::RenderFiltered(const StereoFrame* source, StereoFrame* destination,
                               std::int32_t count, std::int32_t position) {
    WetPath path;
    path.position = position == param::Pre ? WetPath::Position::Pre : WetPath::Position::Post;
    path.filterType = paramValues_[param::FilterType].load(kRelaxed);
    path.steps = engine_.StepCount.load(kRelaxed);
    path.squarize = SquarizeRuns(path.steps);
    path.impactLength = engine_.ImpactLength.load(kRelaxed);
    if (path.impactLength > 0.0f) {
        if (ResetPending())
            puncher_.Reset();
        path.puncher = &puncher_.PhaseState();
        path.preserveLength = engine_.PreserveLength.load(kRelaxed);
        const std::int32_t amount = paramValues_[param::Amount].load(kRelaxed);
        if (amount != puncherGains_.amount)
            puncherGains_ = PuncherGains::For(amount);
        path.gains = puncherGains_;
    }
    path.dryLevel = engine_.DryLevel.load(kRelaxed);
    path.wetLevel = engine_.WetLevel.load(kRelaxed);
    path.gain = engine_.GainFactor.load(kRelaxed);
    path.flushes = &flushTrend_;
    RenderFilteredBlock(filters_[0], filters_[1], source, destination, count, path);
}

void TTestPlug::Squarize(StereoFrame* frames, std::int32_t count) const {
    const float steps = engine_.StepCount.load(kRelaxed);
    if (SquarizeRuns(steps))
        varnel::Squarize(frames, count, steps);
}

void TTestPlug::Punch(StereoFrame* frames, std::int32_t count) {
    const float impactLength = engine_.ImpactLength.load(kRelaxed);
    if (!(impactLength > 0.0f))
        return;
    if (ResetPending())
        puncher_.Reset();
    puncher_.Process(frames, count, impactLength, engine_.PreserveLength.load(kRelaxed),
                     paramValues_[param::Amount].load(kRelaxed));
}

} // namespace varnel
