#include "dsp/FilterStage.h"

#include "dsp/FilterStageKernel.h"

namespace varnel {

namespace {

// Read by another static initialiser before its own has run, this is still false, which picks
// the baseline build: slower, never wrong.
const bool cpuHasSse41 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse4.1") != 0;
}();

} // namespace

void FilterStereoInPlace(TStateVariableFilter& left, TStateVariableFilter& right,
                         StereoFrame* frames, int32_t count, int32_t filterType) {
    if (count <= 0) {
        return;
    }
    left.RecoverFromNonFinite();
    right.RecoverFromNonFinite();
    if (cpuHasSse41) {
        FilterStereoSse41(left, right, frames, count, filterType);
    } else {
        FilterStereoSse2(left, right, frames, count, filterType);
    }
}

void RenderFilteredBlock(TStateVariableFilter& left, TStateVariableFilter& right,
                         const StereoFrame* source, StereoFrame* destination, int32_t count,
                         const WetPath& path) {
    if (count <= 0) {
        return;
    }
    // The kernel clears a filter whose state is no longer finite itself.
    if (cpuHasSse41) {
        RenderFilteredSse41(left, right, source, destination, count, path);
    } else {
        RenderFilteredSse2(left, right, source, destination, count, path);
    }
}

OneFramePath OneFramePath::For(const WetPath& path, const TStateVariableFilter& left,
                               const TStateVariableFilter& right) {
    return cpuHasSse41 ? OneFramePathSse41(path, left, right) : OneFramePathSse2(path, left, right);
}

} // namespace varnel
