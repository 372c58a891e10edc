// The render pipeline of TTestPlug: silence bypass, filter before or after, squarize, puncher,
// dry/wet mix and gain. Runs on the host's audio thread: nothing here allocates, locks or waits.
#include "plugin/TestPlug.h"

#include "dsp/SoundProcs.h"
#include "plugin/Stages.h"

#include <algorithm>

namespace varnel {

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

} // namespace

void TTestPlug::RenderBlock(StereoFrame* source, StereoFrame* destination, std::int32_t count)
{
    if (count <= 0)
        return;
    if (CopyIfSilent(source, destination, count))
        return;
    // A block longer than the scratch is rendered in chunks: every stage runs sample by sample
    // in order, so the result is the same as in one piece.
    for (std::int32_t done = 0; done < count;) {
        const std::int32_t n = std::min(count - done, scratchCapacity_);
        RenderChunk(source + done, destination + done, n);
        done += n;
    }
}

void TTestPlug::RenderChunk(const StereoFrame* source, StereoFrame* destination,
                            std::int32_t count)
{
    StereoFrame* const scratch = scratch_.get();
    CopyFrames(source, scratch, count);

    const bool filterOn = paramValues_[3].load(kRelaxed) != 0;
    const std::int32_t position = paramValues_[7].load(kRelaxed);
    if (filterOn && position == 0)
        FilterStage(scratch, count);

    Squarize(scratch, count);
    Punch(scratch, count);

    if (paramValues_[3].load(kRelaxed) != 0 && paramValues_[7].load(kRelaxed) == 1)
        FilterStage(scratch, count);

    MixDryWet(source, scratch, destination, count, engine_.DryLevel.load(kRelaxed),
              engine_.WetLevel.load(kRelaxed), engine_.GainFactor.load(kRelaxed));
}

void TTestPlug::FilterStage(StereoFrame* frames, std::int32_t count)
{
    FilterStereoInPlace(filters_[0], filters_[1], frames, count, paramValues_[4].load(kRelaxed));
}

void TTestPlug::Squarize(StereoFrame* frames, std::int32_t count) const
{
    const float steps = engine_.StepCount.load(kRelaxed);
    // No steps at all would divide by zero; a restored value can ask for that.
    if (steps < 32768.0f && steps > 0.0f)
        varnel::Squarize(frames, count, steps);
}

void TTestPlug::Punch(StereoFrame* frames, std::int32_t count)
{
    const float impactLength = engine_.ImpactLength.load(kRelaxed);
    if (!(impactLength > 0.0f))
        return;
    if (punchResetPending_.exchange(false, kRelaxed))
        puncher_.Reset();
    puncher_.Process(frames, count, impactLength, engine_.PreserveLength.load(kRelaxed),
                     paramValues_[11].load(kRelaxed));
}

} // namespace varnel
