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
    int32_t amount = 0;
    float dryLevel = 0.0f;
    float wetLevel = 0.0f;
    float gain = 1.0f;
};

// destination := (source * dryLevel + wet * wetLevel) * gain, where wet is source through the
// filter stage and then squarize and puncher (Pre), or squarize, puncher and then the filter
// stage (Post). To the bit what the stages give one after the other on a copy of the block, but
// in one pass: the other stages run in the shadow of the filter's recursion, and no scratch
// block is needed. destination may be source.
void RenderFilteredBlock(TStateVariableFilter& left, TStateVariableFilter& right,
                         const StereoFrame* source, StereoFrame* destination, int32_t count,
                         const WetPath& path);

} // namespace varnel
