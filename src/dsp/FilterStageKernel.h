#pragma once

// The filter stage's inner loop, built twice: once for the SSE2 baseline and once with SSE4.1,
// whose blend keeps the tiny-value flush of the notch value almost off the recursion's critical
// path. Only FilterStage.cpp and the two FilterStage*.cpp builds include this header.
//
// Both channels run in the two low lanes of one SSE register, so each operation serves both
// filters, and only the chosen response is formed. The arithmetic is the scalar arithmetic of
// TStateVariableFilter::FilterTick lane by lane, so the results are identical to the bit. The two
// upper lanes stay zero.

#include "dsp/CrayonFilter.h"
#include "dsp/FilterStage.h"
#include "dsp/StageLanes.h"
#include "dsp/StereoFrame.h"

#include <cstdint>
#include <immintrin.h>

namespace varnel {

// One entry point per build; filterType as for FilterStereoInPlace, the state already checked.
void FilterStereoSse2(TStateVariableFilter& left, TStateVariableFilter& right, StereoFrame* frames,
                      int32_t count, int32_t filterType);
void FilterStereoSse41(TStateVariableFilter& left, TStateVariableFilter& right, StereoFrame* frames,
                       int32_t count, int32_t filterType);
void RenderFilteredSse2(TStateVariableFilter& left, TStateVariableFilter& right,
                        const StereoFrame* source, StereoFrame* destination, int32_t count,
                        const WetPath& path);
void RenderFilteredSse41(TStateVariableFilter& left, TStateVariableFilter& right,
                         const StereoFrame* source, StereoFrame* destination, int32_t count,
                         const WetPath& path);
OneFramePath OneFramePathSse2(const WetPath& path, const TStateVariableFilter& left,
                              const TStateVariableFilter& right);
OneFramePath OneFramePathSse41(const WetPath& path, const TStateVariableFilter& left,
                               const TStateVariableFilter& right);

// Internal linkage on purpose: each build must keep its own copy of every helper, compiled for
// its own instruction set, instead of sharing one inline definition across the two.
namespace {

enum class Pick { Low, High, Band, Notch, Peak, Nothing };

struct Lanes {
    __m128 freqCoef;
    __m128 damping;
    __m128 low;
    __m128 band;
    __m128 notch; // in the blend form before the flush: see NotchOf and HighOf
    __m128 high;
    __m128 tiny = _mm_setzero_ps();        // the blend form's last flush mask
    __m128 flushedHigh = _mm_setzero_ps(); // and its 0 - Low
    // Flushed notches: the branch form counts steps with one, the blend form (where a count of
    // its own would cost more than the step's flush) subtracts each step's mask lane by lane.
    int32_t flushedTicks = 0;
    __m128i flushedLanes = _mm_setzero_si128();

    // Steps with a flushed notch; for the blend form the mean of the two channels' counts.
    int32_t Flushed() const {
        alignas(16) int32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), flushedLanes);
        return flushedTicks - (lanes[0] + lanes[1]) / 2;
    }
};

// The two forms of the notch flush in a filter step; Select::Apply as below.
//
// Branch: a tiny notch (|notch| < 2^-24) is rare while a signal plays, and the rule once a tail
// has decayed, so the step takes notch - Low at once and corrects it on a branch. Predicted, the
// flush test stays off the recursion's critical path, which is then the bare arithmetic; but
// while the notch hovers around 2^-24 the branch is mispredicted often.
//
// Blend: both candidates for the next Band are formed while the flush test runs, and a blend at
// the end picks one: one operation longer on the critical path, the same time whatever the
// values.
template <class Blend, bool branch> struct Form {
    static __m128 Apply(__m128 mask, __m128 set, __m128 clear) {
        return Blend::Apply(mask, set, clear);
    }
    static constexpr bool kBranch = branch;
};

// The two channels' values in lanes 0 and 1, the upper lanes zero. Loads, stores and
// shuffles rather than a trip through memory: with one-frame blocks the filters' state passes
// through here on every call, on the recursion's path from one call to the next.
inline __m128 Pair(float left, float right) {
    return _mm_unpacklo_ps(_mm_set_ss(left), _mm_set_ss(right));
}

inline void StorePair(__m128 v, float& left, float& right) {
    _mm_store_ss(&left, v);
    _mm_store_ss(&right, _mm_shuffle_ps(v, v, 1));
}

// Mask of the lanes whose magnitude is below 2^-24 (denormals included; never NaN), the values
// that FlushTiny replaces by +0.
inline __m128 TinyMask(__m128 v) {
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    return _mm_cmplt_ps(_mm_and_ps(v, magnitude), _mm_set1_ps(0x1p-24f));
}

// Select(mask, a, b): a where the mask is set, b elsewhere; Select::kBranch its form of the
// flush (above). High = flushed notch - Low, and a flushed notch gives 0 - Low (not -Low, which
// would turn +0 into -0). Only the two low lanes count: the upper two are zero, which is tiny.
template <class Select> __attribute__((always_inline)) inline void Tick(Lanes& s, __m128 x) {
    const __m128 notch = _mm_sub_ps(x, _mm_mul_ps(s.damping, s.band));
    s.low = _mm_add_ps(s.low, _mm_mul_ps(s.freqCoef, s.band));
    const __m128 tiny = TinyMask(notch);
    const __m128 high = _mm_sub_ps(notch, s.low);
    if constexpr (Select::kBranch) {
        const int flushed = _mm_movemask_ps(tiny) & 3;
        s.notch = notch;
        s.high = high;
        if (__builtin_expect(flushed != 0, 0)) {
            const __m128 flushedHigh = _mm_sub_ps(_mm_setzero_ps(), s.low);
            if (flushed == 3) {
                // Both flushed, as throughout a decayed tail: High no longer waits for the
                // notch at all.
                s.high = flushedHigh;
                s.notch = _mm_setzero_ps();
            } else {
                s.high = Select::Apply(tiny, flushedHigh, high);
                s.notch = _mm_andnot_ps(tiny, notch);
            }
            ++s.flushedTicks;
        }
        s.band = _mm_add_ps(_mm_mul_ps(s.freqCoef, s.high), s.band);
    } else {
        // High and Notch are only kept with their mask here; what reads them applies it.
        const __m128 flushedHigh = _mm_sub_ps(_mm_setzero_ps(), s.low);
        const __m128 band = _mm_add_ps(_mm_mul_ps(s.freqCoef, high), s.band);
        const __m128 flushedBand = _mm_add_ps(_mm_mul_ps(s.freqCoef, flushedHigh), s.band);
        s.high = high;
        s.flushedHigh = flushedHigh;
        s.notch = notch;
        s.tiny = tiny;
        s.band = Select::Apply(tiny, flushedBand, band);
        s.flushedLanes = _mm_add_epi32(s.flushedLanes, _mm_castps_si128(tiny));
    }
}

template <class Select> __attribute__((always_inline)) inline __m128 HighOf(const Lanes& s) {
    if constexpr (Select::kBranch) {
        return s.high;
    } else {
        return Select::Apply(s.tiny, s.flushedHigh, s.high);
    }
}

template <class Select> __attribute__((always_inline)) inline __m128 NotchOf(const Lanes& s) {
    if constexpr (Select::kBranch) {
        return s.notch;
    } else {
        return _mm_andnot_ps(s.tiny, s.notch);
    }
}

template <Pick pick, class Select>
__attribute__((always_inline)) inline __m128 Response(const Lanes& s) {
    if constexpr (pick == Pick::Low) {
        return s.low;
    } else if constexpr (pick == Pick::High) {
        return HighOf<Select>(s);
    } else if constexpr (pick == Pick::Band) {
        return s.band;
    } else if constexpr (pick == Pick::Notch) {
        return NotchOf<Select>(s);
    } else {
        return _mm_sub_ps(s.low, HighOf<Select>(s));
    }
}

__attribute__((always_inline)) inline Lanes LoadLanes(const TStateVariableFilter& left,
                                                      const TStateVariableFilter& right) {
    const TStateVariableFilter::Coefficients l = left.LoadCoefficients();
    const TStateVariableFilter::Coefficients r = right.LoadCoefficients();
    return {Pair(l.freqCoef, r.freqCoef),  Pair(l.damping, r.damping),
            Pair(left.Low, right.Low),     Pair(left.Band, right.Band),
            Pair(left.Notch, right.Notch), Pair(left.High, right.High)};
}

// LoadLanes for a one-frame block: the coefficients as its path holds them, Low and Band from the
// carry while it is current.
__attribute__((always_inline)) inline Lanes LoadOneFrameLanes(const TStateVariableFilter& left,
                                                              const TStateVariableFilter& right,
                                                              const OneFramePath& one) {
    const OneFrameCarry* const carry = one.path.carry;
    const auto pair = [](const float* p) {
        return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    };
    const bool carried = carry != nullptr && carry->current;
    // Notch and High are written by the first step before anything reads them.
    return {_mm_load_ps(one.freqCoef),
            _mm_load_ps(one.damping),
            carried ? pair(carry->low) : Pair(left.Low, right.Low),
            carried ? pair(carry->band) : Pair(left.Band, right.Band),
            _mm_setzero_ps(),
            _mm_setzero_ps()};
}

template <class Select>
__attribute__((always_inline)) inline void StoreLanes(const Lanes& s, TStateVariableFilter& left,
                                                      TStateVariableFilter& right) {
    StorePair(s.low, left.Low, right.Low);
    StorePair(s.band, left.Band, right.Band);
    StorePair(NotchOf<Select>(s), left.Notch, right.Notch);
    StorePair(HighOf<Select>(s), left.High, right.High);
}

// Whether Low or Band of either filter has become NaN or infinite: one vector test of both.
__attribute__((always_inline)) inline bool NonFinite(const Lanes& s) {
    const __m128 exponent = _mm_castsi128_ps(_mm_set1_epi32(0x7F800000));
    const __m128 nonFinite = _mm_or_ps(_mm_cmpeq_ps(_mm_and_ps(s.low, exponent), exponent),
                                       _mm_cmpeq_ps(_mm_and_ps(s.band, exponent), exponent));
    return (_mm_movemask_ps(nonFinite) & 3) != 0;
}

// LoadLanes for a block of the wet path, a filter whose state has become NaN or infinite cleared
// first.
__attribute__((always_inline)) inline Lanes LoadRecoveredLanes(TStateVariableFilter& left,
                                                               TStateVariableFilter& right) {
    Lanes s = LoadLanes(left, right);
    if (__builtin_expect(NonFinite(s), 0)) {
        left.RecoverFromNonFinite();
        right.RecoverFromNonFinite();
        s = LoadLanes(left, right);
    }
    return s;
}

// Two filter steps on x, the chosen response averaged: the halves and their sum in double,
// rounded to float32 each time. For Nothing the filters still advance and x itself comes back,
// as the stage leaves a frame of an unknown type unchanged.
template <Pick pick, class Select>
__attribute__((always_inline)) inline __m128 Filtered(Lanes& s, __m128 x, __m128d half) {
    const __m128 flushed = _mm_andnot_ps(TinyMask(x), x);
    Tick<Select>(s, flushed);
    if constexpr (pick == Pick::Nothing) {
        Tick<Select>(s, flushed);
        return x;
    } else {
        const __m128 first =
            _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtps_pd(Response<pick, Select>(s)), half));
        Tick<Select>(s, flushed);
        const __m128d second = _mm_mul_pd(_mm_cvtps_pd(Response<pick, Select>(s)), half);
        return _mm_cvtpd_ps(_mm_add_pd(_mm_cvtps_pd(first), second));
    }
}

template <Pick pick, class Select>
void Run(TStateVariableFilter& left, TStateVariableFilter& right, StereoFrame* frames,
         int32_t count) {
    Lanes s = LoadLanes(left, right);
    const __m128d half = _mm_set1_pd(0.5);
    for (int32_t i = 0; i < count; ++i) {
        auto* frame = reinterpret_cast<__m128i*>(&frames[i]);
        const __m128 response =
            Filtered<pick, Select>(s, _mm_castsi128_ps(_mm_loadl_epi64(frame)), half);
        if constexpr (pick != Pick::Nothing) {
            _mm_storel_epi64(frame, _mm_castps_si128(response));
        }
    }
    StoreLanes<Select>(s, left, right);
}

template <class Select>
void RunType(TStateVariableFilter& left, TStateVariableFilter& right, StereoFrame* frames,
             int32_t count, int32_t filterType) {
    switch (static_cast<FilterResponse>(filterType)) {
    case FilterResponse::Low:
        Run<Pick::Low, Select>(left, right, frames, count);
        break;
    case FilterResponse::High:
        Run<Pick::High, Select>(left, right, frames, count);
        break;
    case FilterResponse::Band:
        Run<Pick::Band, Select>(left, right, frames, count);
        break;
    case FilterResponse::Notch:
        Run<Pick::Notch, Select>(left, right, frames, count);
        break;
    case FilterResponse::Peak:
        Run<Pick::Peak, Select>(left, right, frames, count);
        break;
    default:
        Run<Pick::Nothing, Select>(left, right, frames, count);
        break;
    }
}

// The whole wet path frame by frame. Squarize, puncher and mix of one frame do not depend on the
// filter's recursion for the next, so they fill the cycles the recursion leaves idle.
template <Pick pick, class Select, WetPath::Position position>
void RunWet(TStateVariableFilter& left, TStateVariableFilter& right, const StereoFrame* source,
            StereoFrame* destination, int32_t count, const WetPath& path) {
    Lanes s = LoadRecoveredLanes(left, right);
    const __m128d half = _mm_set1_pd(0.5);
    const __m128 steps = _mm_set1_ps(path.steps);
    const __m128 dryLevel = _mm_set1_ps(path.dryLevel);
    const __m128 wetLevel = _mm_set1_ps(path.wetLevel);
    const __m128 gain = _mm_set1_ps(path.gain);
    const bool squarize = path.squarize;
    const bool punch = path.puncher != nullptr;
    TPuncher::State phase = punch ? *path.puncher : TPuncher::State{};
    const float impactGain = path.gains.impact;
    const float preserveGain = path.gains.preserve;
    for (int32_t i = 0; i < count; ++i) {
        // Read before the write: destination may be source.
        const __m128 in =
            _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&source[i])));
        __m128 wet = in;
        if constexpr (position == WetPath::Position::Pre) {
            wet = Filtered<pick, Select>(s, wet, half);
        }
        if (squarize) {
            wet = SquarizeLanes(wet, steps);
        }
        if (punch) {
            const TPuncher::Weights w =
                TPuncher::Step(phase, path.impactLength, path.preserveLength);
            // Inside a phase the weights are 1 and 0: their gains are formed once per block.
            const float gain = w.impact == 1.0f   ? impactGain
                               : w.impact == 0.0f ? preserveGain
                                                  : TPuncher::Gain(path.gains.amount, w.impact);
            const __m128 g = _mm_set1_ps(gain);
            wet = _mm_add_ps(_mm_mul_ps(g, wet), _mm_mul_ps(_mm_set1_ps(w.preserve), wet));
        }
        if constexpr (position == WetPath::Position::Post) {
            wet = Filtered<pick, Select>(s, wet, half);
        }
        const __m128 out = MixLanes(in, wet, dryLevel, wetLevel, gain);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&destination[i]), _mm_castps_si128(out));
    }
    if (punch) {
        *path.puncher = phase;
    }
    if (path.flushes != nullptr) {
        path.flushes->Record(count, s.Flushed());
    }
    StoreLanes<Select>(s, left, right);
    if (path.carry != nullptr) {
        path.carry->current = false;
    }
}

template <class Select, WetPath::Position position>
void RunWetType(TStateVariableFilter& left, TStateVariableFilter& right, const StereoFrame* source,
                StereoFrame* destination, int32_t count, const WetPath& path) {
    switch (static_cast<FilterResponse>(path.filterType)) {
    case FilterResponse::Low:
        RunWet<Pick::Low, Select, position>(left, right, source, destination, count, path);
        break;
    case FilterResponse::High:
        RunWet<Pick::High, Select, position>(left, right, source, destination, count, path);
        break;
    case FilterResponse::Band:
        RunWet<Pick::Band, Select, position>(left, right, source, destination, count, path);
        break;
    case FilterResponse::Notch:
        RunWet<Pick::Notch, Select, position>(left, right, source, destination, count, path);
        break;
    case FilterResponse::Peak:
        RunWet<Pick::Peak, Select, position>(left, right, source, destination, count, path);
        break;
    default:
        RunWet<Pick::Nothing, Select, position>(left, right, source, destination, count, path);
        break;
    }
}

template <class Select>
void RunWetForm(TStateVariableFilter& left, TStateVariableFilter& right, const StereoFrame* source,
                StereoFrame* destination, int32_t count, const WetPath& path) {
    if (path.position == WetPath::Position::Pre) {
        RunWetType<Select, WetPath::Position::Pre>(left, right, source, destination, count, path);
    } else {
        RunWetType<Select, WetPath::Position::Post>(left, right, source, destination, count, path);
    }
}

template <Pick pick, class Select, WetPath::Position position>
void RunOneFrame(TStateVariableFilter& left, TStateVariableFilter& right, const StereoFrame* source,
                 StereoFrame* destination, const OneFramePath& one);

// RunOneFrame once the filters are cleared. Out of line, and the only call RunOneFrame makes, so
// that its common case needs no registers saved for a call.
template <Pick pick, class Select, WetPath::Position position>
[[gnu::noinline, gnu::cold]] void
RecoverAndRunOneFrame(TStateVariableFilter& left, TStateVariableFilter& right,
                      const StereoFrame* source, StereoFrame* destination,
                      const OneFramePath& one) {
    left.RecoverFromNonFinite();
    right.RecoverFromNonFinite();
    if (one.path.carry != nullptr) {
        one.path.carry->current = false;
    }
    RunOneFrame<pick, Select, position>(left, right, source, destination, one);
}

// The wet path of a one-frame block: RunWet's operations for its one frame, without what sets up
// a loop over many (hosts that render frame by frame call this for every frame), the response and
// the filter's position fixed at compile time. Always the branch form; the trend of the flushes
// is left to the longer blocks.
template <Pick pick, class Select, WetPath::Position position>
void RunOneFrame(TStateVariableFilter& left, TStateVariableFilter& right, const StereoFrame* source,
                 StereoFrame* destination, const OneFramePath& one) {
    const WetPath& path = one.path;
    Lanes s = LoadOneFrameLanes(left, right, one);
    if (__builtin_expect(NonFinite(s), 0)) {
        RecoverAndRunOneFrame<pick, Select, position>(left, right, source, destination, one);
        return;
    }
    const __m128d half = _mm_set1_pd(0.5);
    // Read before the write: destination may be source.
    const __m128 in = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(source)));
    __m128 wet = in;
    if constexpr (position == WetPath::Position::Pre) {
        wet = Filtered<pick, Select>(s, wet, half);
    }
    if (path.squarize) {
        wet = SquarizeLanes(wet, _mm_load_ps(one.steps));
    }
    if (path.puncher != nullptr) {
        const TPuncher::Weights w =
            TPuncher::Step(*path.puncher, path.impactLength, path.preserveLength);
        const float gain = w.impact == 1.0f   ? path.gains.impact
                           : w.impact == 0.0f ? path.gains.preserve
                                              : TPuncher::Gain(path.gains.amount, w.impact);
        wet = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(gain), wet),
                         _mm_mul_ps(_mm_set1_ps(w.preserve), wet));
    }
    if constexpr (position == WetPath::Position::Post) {
        wet = Filtered<pick, Select>(s, wet, half);
    }
    const __m128 out = MixLanes(in, wet, _mm_load_ps(one.dryLevel), _mm_load_ps(one.wetLevel),
                                _mm_load_ps(one.gain));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(destination), _mm_castps_si128(out));
    StoreLanes<Select>(s, left, right);
    if (OneFrameCarry* const carry = path.carry; carry != nullptr) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(carry->low), _mm_castps_si128(s.low));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(carry->band), _mm_castps_si128(s.band));
        carry->current = true;
    }
}

template <class Select, WetPath::Position position>
OneFrameRender OneFrameOfType(int32_t filterType) {
    switch (static_cast<FilterResponse>(filterType)) {
    case FilterResponse::Low:
        return RunOneFrame<Pick::Low, Select, position>;
    case FilterResponse::High:
        return RunOneFrame<Pick::High, Select, position>;
    case FilterResponse::Band:
        return RunOneFrame<Pick::Band, Select, position>;
    case FilterResponse::Notch:
        return RunOneFrame<Pick::Notch, Select, position>;
    case FilterResponse::Peak:
        return RunOneFrame<Pick::Peak, Select, position>;
    default:
        return RunOneFrame<Pick::Nothing, Select, position>;
    }
}

template <class Blend>
OneFramePath OneFramePathFor(const WetPath& path, const TStateVariableFilter& left,
                             const TStateVariableFilter& right) {
    using Select = Form<Blend, true>;
    OneFramePath one;
    one.path = path;
    one.render = path.position == WetPath::Position::Pre
                     ? OneFrameOfType<Select, WetPath::Position::Pre>(path.filterType)
                     : OneFrameOfType<Select, WetPath::Position::Post>(path.filterType);
    const TStateVariableFilter::Coefficients l = left.LoadCoefficients();
    const TStateVariableFilter::Coefficients r = right.LoadCoefficients();
    _mm_store_ps(one.freqCoef, Pair(l.freqCoef, r.freqCoef));
    _mm_store_ps(one.damping, Pair(l.damping, r.damping));
    _mm_store_ps(one.steps, _mm_set1_ps(path.steps));
    _mm_store_ps(one.dryLevel, _mm_set1_ps(path.dryLevel));
    _mm_store_ps(one.wetLevel, _mm_set1_ps(path.wetLevel));
    _mm_store_ps(one.gain, _mm_set1_ps(path.gain));
    return one;
}

// The form of the flush that suits the values the last block met.
template <class Blend>
void RunWetPath(TStateVariableFilter& left, TStateVariableFilter& right, const StereoFrame* source,
                StereoFrame* destination, int32_t count, const WetPath& path) {
    if (count == 1) {
        OneFramePathFor<Blend>(path, left, right).Render(left, right, source, destination);
    } else if (path.flushes != nullptr && path.flushes->Frequent()) {
        RunWetForm<Form<Blend, false>>(left, right, source, destination, count, path);
    } else {
        RunWetForm<Form<Blend, true>>(left, right, source, destination, count, path);
    }
}

} // namespace

} // namespace varnel
