#pragma once

#include "dsp/CrayonFilter.h"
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

} // namespace varnel
