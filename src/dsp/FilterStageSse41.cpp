// Built with -msse4.1; called only on processors that have it.
#include "dsp/FilterStageKernel.h"

#include <smmintrin.h>

namespace varnel {

namespace {

// Being in the unnamed namespace, this type gives every template instantiated with it internal
// linkage, so the linker cannot merge this SSE4.1 code with another build's.
struct BlendSelect {
    static __m128 Apply(__m128 mask, __m128 set, __m128 clear) {
        // blendv takes its second operand where a lane's sign bit is set, hence clear comes first;
        // the other 31 mask bits are ignored, unlike in an and/andnot select.
        return _mm_blendv_ps(clear, set, mask);
    }
};

} // namespace

void FilterStereoSse41(TStateVariableFilter& left, TStateVariableFilter& right, StereoFrame* frames,
                       int32_t count, int32_t filterType) {
    RunType<Form<BlendSelect, true>>(left, right, frames, count, filterType);
}

void RenderFilteredSse41(TStateVariableFilter& left, TStateVariableFilter& right,
                         const StereoFrame* source, StereoFrame* destination, int32_t count,
                         const WetPath& path) {
    RunWetPath<BlendSelect>(left, right, source, destination, count, path);
}

OneFramePath OneFramePathSse41(const WetPath& path, const TStateVariableFilter& left,
                               const TStateVariableFilter& right) {
    return OneFramePathFor<BlendSelect>(path, left, right);
}

} // namespace varnel
