#pragma once

#include "dsp/StereoFrame.h"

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

// The instruction sets the two routines above choose from at run time; exposed so that tests and
// benchmarks can run each one on any machine that has it.
enum class CopyKernel { Sse2, Avx2 };
bool CpuHasAvx2();
void CopyFramesWith(CopyKernel kernel, const StereoFrame* source, StereoFrame* destination,
                    int32_t count);
bool CopyIfSilentWith(CopyKernel kernel, const StereoFrame* source, StereoFrame* destination,
                      int32_t count);

} // namespace varnel
