/*
 * Instantiates the kernel's templates for processors without SSE4.1, with a lane select built from
 * bitwise operations.
 */
#include "dsp/FilterStageKernel.h"

namespace varnel {

namespace {

struct MaskSelect {
    static __m128 Apply(__m128 mask, __m128 set, __m128 clear) {
        // SSE2 has no blend instruction. Each mask lane must be all ones or all zeros, as compares
        // give, or bits of both values would mix.
        return _mm_or_ps(_mm_and_ps(mask, set), _mm_andnot_ps(mask, clear));
    }
};

} // namespace

void FilterStereoSse2(TStateVariableFilter& left, TStateVariableFilter& right, StereoFrame* frames,
                      int32_t count, int32_t filterType) {
    // Always the branch form, as no FlushTrend reaches this call to choose by.
    RunType<Form<MaskSelect, true>>(left, right, frames, count, filterType);
}

void RenderFilteredSse2(TStateVariableFilter& left, TStateVariableFilter& right,
                        const StereoFrame* source, StereoFrame* destination, int32_t count,
                        const WetPath& path) {
    RunWetPath<MaskSelect>(left, right, source, destination, count, path);
}

OneFramePath OneFramePathSse2(const WetPath& path, const TStateVariableFilter& left,
                              const TStateVariableFilter& right) {
    return OneFramePathFor<MaskSelect>(path, left, right);
}

} // namespace varnel
