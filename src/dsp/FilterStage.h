#pragma once

#include "dsp/CrayonFilter.h"
#include "dsp/Puncher.h"
#include "dsp/StereoFrame.h"

#include <cstdint>

namespace varnel {

// The values of the engine's Filter type parameter; any other value filters nothing.
enum class FilterResponse : int32_t { Low = 0, High = 1, Band = 2, Notch = 3, Peak = 4 };

// The engine's filter stage, 2x oversampled by repetition: each input sample (flushed of tiny
// values) runs through two filter steps, and the chosen response after each step is averaged, the
// halves and their sum in double, rounded to float32. Left frames go through left, right frames
// through right. For a type outside 0..4 both filters still advance and the frames stay as they
// are. Any count works and nothing is allocated.
//
// Before the block, a filter whose state has become NaN or infinite is cleared: the state is
// never cleared otherwise, so one such input would silence the filter for good.
void FilterStereoInPlace(TStateVariableFilter& left, TStateVariableFilter& right,
                         StereoFrame* frames, int32_t count, int32_t filterType);

// How often the filter's notch flush fired in the last block. The kernel has two forms of it: a
// branch, which costs nothing while the flush fires never or always, and a blend, whose cost does
// not depend on it. It takes the blend after a block in which the flush fired in more than an
// eighth of the steps but not in seven eighths, where the branch would be mispredicted often. Both
// give the same bits.
class FlushTrend {
public:
    void Record(int32_t frames, int32_t flushedTicks) {
        const int64_t steps = 2 * int64_t{frames};
        // A mispredicted step costs about what the blend adds to eight steps.
        frequent_ = flushedTicks * int64_t{8} > steps && flushedTicks * int64_t{8} < steps * 7;
    }
    bool Frequent() const { return frequent_; }

private:
    bool frequent_ = false;
};

// The puncher's Amount with the gains inside its two phases, formed once per Amount rather than
// once per block.
struct PuncherGains {
    int32_t amount = 0; // raw, 65536 = unity
    float impact = 0.0f;
    float preserve = 0.0f;

    static PuncherGains For(int32_t amount) {
        return {amount, TPuncher::Gain(amount, 1.0f), TPuncher::Gain(amount, 0.0f)};
    }
};

// Low and Band of both filters side by side, as the last one-frame block left them. The next
// one-frame block reads each pair with one load: gathering them from the two filters would
// lengthen the recursion's path from one call to the next by a shuffle on each side. The filters
// hold the same values all along; while current is false, the filters are read. Every block of
// the wet path that is not a one-frame block clears it; a caller that changes the filters' state
// in any other way must clear it too.
struct OneFrameCarry {
    alignas(8) float low[2] = {};
    alignas(8) float band[2] = {};
    bool current = false;
};

// The render's whole wet path around the filter, for one block.
struct WetPath {
    enum class Position { Pre, Post }; // the filter before or after squarize and puncher
    Position position = Position::Pre;
    int32_t filterType = 0;
    bool squarize = false;
    float steps = 1.0f;
    TPuncher::State* puncher = nullptr; // null: the puncher does not run
    float impactLength = 0.0f;
    float preserveLength = 0.0f;
    PuncherGains gains;
    float dryLevel = 0.0f;
    float wetLevel = 0.0f;
    float gain = 1.0f;
    FlushTrend* flushes = nullptr;  // null: always the branch form
    OneFrameCarry* carry = nullptr; // null: one-frame blocks read the filters
};

// destination := (source * dryLevel + wet * wetLevel) * gain, where wet is source through the
// filter stage and then squarize and puncher (Pre), or squarize, puncher and then the filter
// stage (Post). To the bit what the stages give one after the other on a copy of the block, but
// in one pass: the other stages run in the shadow of the filter's recursion, and no scratch
// block is needed. destination may be source.
void RenderFilteredBlock(TStateVariableFilter& left, TStateVariableFilter& right,
                         const StereoFrame* source, StereoFrame* destination, int32_t count,
                         const WetPath& path);

struct OneFramePath;
using OneFrameRender = void (*)(TStateVariableFilter& left, TStateVariableFilter& right,
                                const StereoFrame* source, StereoFrame* destination,
                                const OneFramePath& path);

// RenderFilteredBlock of one frame with what it sets up for the frame done once: the routine
// chosen for the path's position and filter type and for the processor, the levels in vector
// lanes and the filters' coefficients read. Hosts that render frame by frame save all that on
// every call. Form it again whenever the path or a filter's coefficients change.
struct OneFramePath {
    WetPath path;
    OneFrameRender render = nullptr;
    // The coefficients of left and right in lanes 0 and 1, the upper lanes zero; the levels in
    // every lane.
    alignas(16) float freqCoef[4] = {};
    alignas(16) float damping[4] = {};
    alignas(16) float steps[4] = {};
    alignas(16) float dryLevel[4] = {};
    alignas(16) float wetLevel[4] = {};
    alignas(16) float gain[4] = {};

    static OneFramePath For(const WetPath& path, const TStateVariableFilter& left,
                            const TStateVariableFilter& right);
    void Render(TStateVariableFilter& left, TStateVariableFilter& right, const StereoFrame* source,
                StereoFrame* destination) const {
        render(left, right, source, destination, *this);
    }
};

} // namespace varnel
