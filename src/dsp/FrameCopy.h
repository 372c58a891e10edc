#pragma once

#include "dsp/StereoFrame.h"

#include <bit>
#include <cstdint>

namespace varnel {

// The threshold of the render's silence bypass: 1e-6 as float32 (bit pattern 0x358637BD).
inline constexpr float kSilenceThreshold = 1e-6f;

// Copies count frames (nothing for count <= 0 or when both pointers are the same block). The
// blocks must not overlap otherwise. Fast for any alignment of either pointer.
void CopyFrames(const StereoFrame* source, StereoFrame* destination, int32_t count);

// The render's silence bypass in one pass: returns exactly IsSilent(source as 2 * count floats,
// kSilenceThreshold), and when silent, destination holds a copy of source. When not silent the
// destination may have been written partly, never past count. In place (destination == source)
// nothing is written.
bool CopyIfSilent(const StereoFrame* source, StereoFrame* destination, int32_t count);

// |x| > kSilenceThreshold on the bit patterns, as signed integers: also true for NaN and the
// infinities.
inline bool IsLoud(float x) {
    constexpr auto kThresholdBits = std::bit_cast<int32_t>(kSilenceThreshold);
    return static_cast<int32_t>(std::bit_cast<uint32_t>(x) & 0x7FFFFFFFu) > kThresholdBits;
}

// CopyIfSilent of one frame, inline for hosts that render frame by frame.
inline bool CopyIfSilentFrame(const StereoFrame* source, StereoFrame* destination) {
    if (IsLoud(source->left) || IsLoud(source->right)) {
        return false;
    }
    *destination = *source;
    return true;
}

// The instruction sets the two routines above choose from at run time; exposed so that tests and
// benchmarks can run each one on any machine that has it.
enum class CopyKernel { Sse2, Avx2 };
bool CpuHasAvx2();
void CopyFramesWith(CopyKernel kernel, const StereoFrame* source, StereoFrame* destination,
                    int32_t count);
bool CopyIfSilentWith(CopyKernel kernel, const StereoFrame* source, StereoFrame* destination,
                      int32_t count);

} // namespace varnel
