#include "dsp/FrameCopy.h"

#include <bit>
#include <cstddef>
#include <immintrin.h>

// Both routines move a block of floats with vector loads and stores of their own instead of
// memcpy: glibc's memcpy of 4 KiB and more slows down many times over on this hardware when the
// two pointers are not 32-byte co-aligned, and a host's buffers often are not. The silence test
// compares integer bit patterns, as IsLoud does.

namespace varnel {

namespace {

constexpr int32_t kThresholdBits = std::bit_cast<int32_t>(kSilenceThreshold);

// Read by another static initialiser before its own has run, this is still false, which picks
// the baseline build: slower, never wrong.
const bool cpuHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

// Scan: the silence test alone; ScanAndCopy: the test and the copy in one pass; Copy: no test.
enum class Pass { Scan, ScanAndCopy, Copy };

constexpr bool Stores(Pass pass) {
    return pass != Pass::Scan;
}

constexpr bool Tests(Pass pass) {
    return pass != Pass::Copy;
}

// Blocks shorter than one vector.
template <Pass pass> bool ScalarPass(const float* source, float* destination, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if constexpr (Stores(pass)) {
            destination[i] = source[i];
        }
        if (Tests(pass) && IsLoud(source[i])) {
            return false;
        }
    }
    return true;
}

// Floats from p to the next multiple of alignment bytes.
size_t FloatsToAlignment(const float* p, size_t alignment) {
    return (alignment - reinterpret_cast<uintptr_t>(p) % alignment) % alignment / sizeof(float);
}

// The vector passes below share one shape: a first vector at the start; then vectors from the
// first aligned address of the destination (or, when only scanning, of the source), four at a
// time, so that no store (or load) splits a cache line; and a last vector that ends at the end
// of the block. Head and tail overlap the middle, which only rewrites a few values with
// themselves. The instructions are the unaligned ones throughout: as fast on aligned addresses,
// and they cannot fault on a pointer that is only 4-byte aligned.

template <Pass pass> __m128i MoveSse2(const float* source, float* destination, size_t at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + at));
    if constexpr (Stores(pass)) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + at), v);
    }
    return v;
}

__m128i LoudSse2(__m128i v) {
    return _mm_cmpgt_epi32(_mm_and_si128(v, _mm_set1_epi32(0x7FFFFFFF)),
                           _mm_set1_epi32(kThresholdBits));
}

template <Pass pass> bool AnyLoudSse2(__m128i v) {
    return Tests(pass) && _mm_movemask_epi8(LoudSse2(v)) != 0;
}

template <Pass pass> bool PassSse2(const float* source, float* destination, size_t count) {
    constexpr size_t kWidth = 4;
    if (count < kWidth) {
        return ScalarPass<pass>(source, destination, count);
    }
    if (AnyLoudSse2<pass>(MoveSse2<pass>(source, destination, 0))) {
        return false;
    }
    size_t i = FloatsToAlignment(Stores(pass) ? destination : source, 16);
    for (; i + 4 * kWidth <= count; i += 4 * kWidth) {
        const __m128i a = MoveSse2<pass>(source, destination, i);
        const __m128i b = MoveSse2<pass>(source, destination, i + kWidth);
        const __m128i c = MoveSse2<pass>(source, destination, i + 2 * kWidth);
        const __m128i d = MoveSse2<pass>(source, destination, i + 3 * kWidth);
        if constexpr (Tests(pass)) {
            const __m128i loud = _mm_or_si128(_mm_or_si128(LoudSse2(a), LoudSse2(b)),
                                              _mm_or_si128(LoudSse2(c), LoudSse2(d)));
            if (_mm_movemask_epi8(loud) != 0) {
                return false;
            }
        }
    }
    for (; i + kWidth <= count; i += kWidth) {
        if (AnyLoudSse2<pass>(MoveSse2<pass>(source, destination, i))) {
            return false;
        }
    }
    if (i < count) {
        return !AnyLoudSse2<pass>(MoveSse2<pass>(source, destination, count - kWidth));
    }
    return true;
}

#define VARNEL_AVX2 __attribute__((target("avx2"), always_inline)) inline

template <Pass pass>
VARNEL_AVX2 __m256i MoveAvx2(const float* source, float* destination, size_t at) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + at));
    if constexpr (Stores(pass)) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + at), v);
    }
    return v;
}

VARNEL_AVX2 __m256i LoudAvx2(__m256i v) {
    return _mm256_cmpgt_epi32(_mm256_and_si256(v, _mm256_set1_epi32(0x7FFFFFFF)),
                              _mm256_set1_epi32(kThresholdBits));
}

template <Pass pass> VARNEL_AVX2 bool AnyLoudAvx2(__m256i v) {
    if constexpr (Tests(pass)) {
        const __m256i loud = LoudAvx2(v);
        return !_mm256_testz_si256(loud, loud);
    }
    return false;
}

// Every path stays inside this function: running legacy SSE code while the upper halves of the
// vector registers are dirty costs about 100 ns here, so nothing is called after the first
// 256-bit instruction.
template <Pass pass>
__attribute__((target("avx2"))) bool PassAvx2(const float* source, float* destination,
                                              size_t count) {
    constexpr size_t kWidth = 8;
    if (count < kWidth) {
        return ScalarPass<pass>(source, destination, count);
    }
    if (AnyLoudAvx2<pass>(MoveAvx2<pass>(source, destination, 0))) {
        return false;
    }
    size_t i = FloatsToAlignment(Stores(pass) ? destination : source, 32);
    for (; i + 4 * kWidth <= count; i += 4 * kWidth) {
        const __m256i a = MoveAvx2<pass>(source, destination, i);
        const __m256i b = MoveAvx2<pass>(source, destination, i + kWidth);
        const __m256i c = MoveAvx2<pass>(source, destination, i + 2 * kWidth);
        const __m256i d = MoveAvx2<pass>(source, destination, i + 3 * kWidth);
        if constexpr (Tests(pass)) {
            const __m256i loud = _mm256_or_si256(_mm256_or_si256(LoudAvx2(a), LoudAvx2(b)),
                                                 _mm256_or_si256(LoudAvx2(c), LoudAvx2(d)));
            if (!_mm256_testz_si256(loud, loud)) {
                return false;
            }
        }
    }
    for (; i + kWidth <= count; i += kWidth) {
        if (AnyLoudAvx2<pass>(MoveAvx2<pass>(source, destination, i))) {
            return false;
        }
    }
    if (i < count) {
        return !AnyLoudAvx2<pass>(MoveAvx2<pass>(source, destination, count - kWidth));
    }
    return true;
}

#undef VARNEL_AVX2

template <Pass pass>
bool RunPass(CopyKernel kernel, const StereoFrame* source, StereoFrame* destination,
             int32_t count) {
    const auto floats = 2 * static_cast<size_t>(count);
    if (kernel == CopyKernel::Avx2) {
        return PassAvx2<pass>(&source->left, &destination->left, floats);
    }
    return PassSse2<pass>(&source->left, &destination->left, floats);
}

CopyKernel BestKernel() {
    return cpuHasAvx2 ? CopyKernel::Avx2 : CopyKernel::Sse2;
}

} // namespace

bool CpuHasAvx2() {
    return cpuHasAvx2;
}

void CopyFramesWith(CopyKernel kernel, const StereoFrame* source, StereoFrame* destination,
                    int32_t count) {
    if (count > 0 && source != destination) {
        RunPass<Pass::Copy>(kernel, source, destination, count);
    }
}

bool CopyIfSilentWith(CopyKernel kernel, const StereoFrame* source, StereoFrame* destination,
                      int32_t count) {
    if (count <= 0) {
        return true;
    }
    if (count == 1) { // hosts that render frame by frame: no vector pass to set up
        return CopyIfSilentFrame(source, destination);
    }
    if (source == destination) {
        return RunPass<Pass::Scan>(kernel, source, destination, count);
    }
    return RunPass<Pass::ScanAndCopy>(kernel, source, destination, count);
}

void CopyFrames(const StereoFrame* source, StereoFrame* destination, int32_t count) {
    CopyFramesWith(BestKernel(), source, destination, count);
}

bool CopyIfSilent(const StereoFrame* source, StereoFrame* destination, int32_t count) {
    return CopyIfSilentWith(BestKernel(), source, destination, count);
}

} // namespace varnel
