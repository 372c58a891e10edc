#include "dsp/FrameCopy.h"

#include <bit>
#include <cstddef>
#include <immintrin.h>

// Both routines move a block of floats with vector loads and stores of their own instead of
// memcpy: glibc's memcpy of 4 KiB and more slows down many times over on this hardware when the
// two pointers are not 32-byte co-aligned, and a host's buffers often are not. The silence test
// compares integer bit patterns: |x| > threshold is (bits & 0x7FFFFFFF) > threshold bits as signed
// integers, which is also true for NaN and infinities.

namespace varnel {

namespace {

constexpr int32_t kThresholdBits = std::bit_cast<int32_t>(kSilenceThreshold);

const bool cpuHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

bool IsLoud(float value)
{
    return static_cast<int32_t>(std::bit_cast<uint32_t>(value) & 0x7FFFFFFFu) > kThresholdBits;
}

enum class Store { No, Yes };

template <Store store>
bool ScanSse2(const float* source, float* destination, size_t count)
{
    const __m128i magnitude = _mm_set1_epi32(0x7FFFFFFF);
    const __m128i threshold = _mm_set1_epi32(kThresholdBits);
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const auto* in = reinterpret_cast<const __m128i*>(source + i);
        const __m128i a = _mm_loadu_si128(in);
        const __m128i b = _mm_loadu_si128(in + 1);
        const __m128i c = _mm_loadu_si128(in + 2);
        const __m128i d = _mm_loadu_si128(in + 3);
        if constexpr (store == Store::Yes) {
            auto* out = reinterpret_cast<__m128i*>(destination + i);
            _mm_storeu_si128(out, a);
            _mm_storeu_si128(out + 1, b);
            _mm_storeu_si128(out + 2, c);
            _mm_storeu_si128(out + 3, d);
        }
        const __m128i loud =
            _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi32(_mm_and_si128(a, magnitude), threshold),
                                      _mm_cmpgt_epi32(_mm_and_si128(b, magnitude), threshold)),
                         _mm_or_si128(_mm_cmpgt_epi32(_mm_and_si128(c, magnitude), threshold),
                                      _mm_cmpgt_epi32(_mm_and_si128(d, magnitude), threshold)));
        if (_mm_movemask_epi8(loud) != 0) {
            return false;
        }
    }
    for (; i + 4 <= count; i += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        if constexpr (store == Store::Yes) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), a);
        }
        if (_mm_movemask_epi8(_mm_cmpgt_epi32(_mm_and_si128(a, magnitude), threshold)) != 0) {
            return false;
        }
    }
    for (; i < count; ++i) {
        if constexpr (store == Store::Yes) {
            destination[i] = source[i];
        }
        if (IsLoud(source[i])) {
            return false;
        }
    }
    return true;
}

template <Store store>
__attribute__((target("avx2"))) bool ScanAvx2(const float* source, float* destination,
                                              size_t count)
{
    const __m256i magnitude = _mm256_set1_epi32(0x7FFFFFFF);
    const __m256i threshold = _mm256_set1_epi32(kThresholdBits);
    size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const auto* in = reinterpret_cast<const __m256i*>(source + i);
        const __m256i a = _mm256_loadu_si256(in);
        const __m256i b = _mm256_loadu_si256(in + 1);
        const __m256i c = _mm256_loadu_si256(in + 2);
        const __m256i d = _mm256_loadu_si256(in + 3);
        if constexpr (store == Store::Yes) {
            auto* out = reinterpret_cast<__m256i*>(destination + i);
            _mm256_storeu_si256(out, a);
            _mm256_storeu_si256(out + 1, b);
            _mm256_storeu_si256(out + 2, c);
            _mm256_storeu_si256(out + 3, d);
        }
        const __m256i loud = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpgt_epi32(_mm256_and_si256(a, magnitude), threshold),
                            _mm256_cmpgt_epi32(_mm256_and_si256(b, magnitude), threshold)),
            _mm256_or_si256(_mm256_cmpgt_epi32(_mm256_and_si256(c, magnitude), threshold),
                            _mm256_cmpgt_epi32(_mm256_and_si256(d, magnitude), threshold)));
        if (!_mm256_testz_si256(loud, loud)) {
            return false;
        }
    }
    for (; i + 8 <= count; i += 8) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
        if constexpr (store == Store::Yes) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + i), a);
        }
        const __m256i loud = _mm256_cmpgt_epi32(_mm256_and_si256(a, magnitude), threshold);
        if (!_mm256_testz_si256(loud, loud)) {
            return false;
        }
    }
    return ScanSse2<store>(source + i, destination + i, count - i);
}

void CopySse2(const float* source, float* destination, size_t count)
{
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const auto* in = reinterpret_cast<const __m128i*>(source + i);
        auto* out = reinterpret_cast<__m128i*>(destination + i);
        const __m128i a = _mm_loadu_si128(in);
        const __m128i b = _mm_loadu_si128(in + 1);
        const __m128i c = _mm_loadu_si128(in + 2);
        const __m128i d = _mm_loadu_si128(in + 3);
        _mm_storeu_si128(out, a);
        _mm_storeu_si128(out + 1, b);
        _mm_storeu_si128(out + 2, c);
        _mm_storeu_si128(out + 3, d);
    }
    for (; i + 4 <= count; i += 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i)));
    }
    for (; i < count; ++i) {
        destination[i] = source[i];
    }
}

__attribute__((target("avx2"))) void CopyAvx2(const float* source, float* destination,
                                              size_t count)
{
    size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const auto* in = reinterpret_cast<const __m256i*>(source + i);
        auto* out = reinterpret_cast<__m256i*>(destination + i);
        const __m256i a = _mm256_loadu_si256(in);
        const __m256i b = _mm256_loadu_si256(in + 1);
        const __m256i c = _mm256_loadu_si256(in + 2);
        const __m256i d = _mm256_loadu_si256(in + 3);
        _mm256_storeu_si256(out, a);
        _mm256_storeu_si256(out + 1, b);
        _mm256_storeu_si256(out + 2, c);
        _mm256_storeu_si256(out + 3, d);
    }
    for (; i + 8 <= count; i += 8) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + i),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i)));
    }
    CopySse2(source + i, destination + i, count - i);
}

CopyKernel BestKernel()
{
    return cpuHasAvx2 ? CopyKernel::Avx2 : CopyKernel::Sse2;
}

} // namespace

bool CpuHasAvx2()
{
    return cpuHasAvx2;
}

void CopyFramesWith(CopyKernel kernel, const StereoFrame* source, StereoFrame* destination,
                    int32_t count)
{
    if (count <= 0 || source == destination) {
        return;
    }
    const auto* in = &source->left;
    auto* out = &destination->left;
    const auto floats = 2 * static_cast<size_t>(count);
    if (kernel == CopyKernel::Avx2) {
        CopyAvx2(in, out, floats);
    } else {
        CopySse2(in, out, floats);
    }
}

bool CopyIfSilentWith(CopyKernel kernel, const StereoFrame* source, StereoFrame* destination,
                      int32_t count)
{
    if (count <= 0) {
        return true;
    }
    const auto* in = &source->left;
    auto* out = &destination->left;
    const auto floats = 2 * static_cast<size_t>(count);
    const bool inPlace = source == destination;
    if (kernel == CopyKernel::Avx2) {
        return inPlace ? ScanAvx2<Store::No>(in, out, floats)
                       : ScanAvx2<Store::Yes>(in, out, floats);
    }
    return inPlace ? ScanSse2<Store::No>(in, out, floats) : ScanSse2<Store::Yes>(in, out, floats);
}

void CopyFrames(const StereoFrame* source, StereoFrame* destination, int32_t count)
{
    CopyFramesWith(BestKernel(), source, destination, count);
}

bool CopyIfSilent(const StereoFrame* source, StereoFrame* destination, int32_t count)
{
    return CopyIfSilentWith(BestKernel(), source, destination, count);
}

} // namespace varnel
