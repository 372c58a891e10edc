/*
 * Checks the exponential mapper and the state variable filter a call at a time, often by exact
 * float comparison. Cutoff passes through the filter's own mapper to a frequency, which gives
 * FreqCoef and, together with resonance, Damping; FilterTick then updates Low, Band, Notch and
 * High from these. That state carries from tick to tick and outlives coefficient changes, so each
 * test builds its own objects.
 */
#include "dsp/CrayonFilter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

namespace varnel {
namespace {

// Comparing bit patterns tells 0.0f from -0.0f, which EXPECT_EQ on the floats would accept as
// equal.
uint32_t Bits(float x) {
    return std::bit_cast<uint32_t>(x);
}

TEST(TExpMapper, MapsPositionsOntoTheFilterRange) {
    TStateVariableFilter filter(44100.0f);
    TExpMapper& mapper = filter.Mapper;
    EXPECT_EQ(mapper.MinValue, 50.0f);
    // The upper bound is three quarters of the sample rate: 0.75 * 44100 = 33075.
    EXPECT_EQ(mapper.MaxValue, 33075.0f);

    struct Case {
        float position;
        float frequency;
    };
    // Position 0 goes through the logarithm and back and lands one float above 50, while positions
    // below 0 give the exact bound.
    const Case cases[] = {
        {0.0f, 50.000004f}, {1.0f, 33075.0f}, {-0.5f, 50.0f}, {1.5f, 33075.0f}, {-100.0f, 50.0f},
    };
    for (const auto& c : cases) {
        mapper.Map(c.position);
        EXPECT_EQ(Bits(mapper.MappedValue), Bits(c.frequency)) << c.position;
    }
    // The middle position is the geometric mean of the bounds.
    mapper.Map(0.5f);
    EXPECT_NEAR(mapper.MappedValue, 1285.982f, 0.0005f);
    EXPECT_NEAR(mapper.MappedValue, std::sqrt(50.0 * 33075.0), 0.001);
}

TEST(TExpMapper, RangeStartsAtOneWithoutAPositiveMinimumAndSetRangeDoesNotRemap) {
    // A minimum of 0 has no logarithm, so 1 replaces it: LnMin is ln 1 = 0, and position 0 maps to
    // e^0 = 1.
    TExpMapper mapper(0.0f, 100.0f, 0.0f);
    EXPECT_EQ(mapper.MinValue, 1.0f);
    EXPECT_EQ(mapper.LnMin, 0.0f);
    EXPECT_EQ(mapper.MappedValue, 1.0f);

    mapper.Map(1.0f);
    EXPECT_EQ(mapper.MappedValue, 100.0f);
    // SetRange moves the bounds and their logarithms only; MappedValue stays at the old 100 until
    // the next Map.
    mapper.SetRange(10.0f, 20.0f);
    EXPECT_EQ(mapper.MappedValue, 100.0f);
    EXPECT_EQ(mapper.LnRange, mapper.LnMax - mapper.LnMin);
    mapper.Map(1.0f);
    EXPECT_EQ(mapper.MappedValue, 20.0f);
}

TEST(TStateVariableFilter, StartsAtCutoffPointNineWithZeroState) {
    const TStateVariableFilter filter(44100.0f);
    EXPECT_EQ(filter.SampleRate, 44100.0f);
    EXPECT_EQ(filter.Cutoff, 0.9f);
    EXPECT_EQ(filter.Resonance, 0.5f);
    EXPECT_EQ(filter.Frequency, filter.Mapper.MappedValue);
    EXPECT_GT(filter.Frequency, 10000.0f);
    EXPECT_EQ(filter.Damping, 0.31820714f);
    EXPECT_EQ(filter.Low, 0.0f);
    EXPECT_EQ(filter.Band, 0.0f);
    EXPECT_EQ(filter.Notch, 0.0f);
    EXPECT_EQ(filter.High, 0.0f);
}

TEST(TStateVariableFilter, CoefficientsFollowCutoffAndResonance) {
    struct Case {
        float cutoff;
        float resonance;
        float freqCoef; // 0 when not checked
        float damping;
    };
    // Damping is the smaller of a resonance term and qLimit. Resonance 0.5 gives 2 * (1 -
    // 0.5^0.25) = 0.3182, which is under qLimit; resonance 0 gives 2, so at cutoff 0.9 qLimit
    // decides with 1.155.
    const Case cases[] = {
        // Above half the sample rate the frequency term is held at a quarter. qLimit is then
        // 2 / FreqCoef - FreqCoef / 2 of the float32 FreqCoef, one step above sqrt(2) / 2.
        {1.0f, 0.0f, 1.4142135f, std::bit_cast<float>(0x3F3504F4u)},
        {0.97f, 0.5f, 1.4142135f, 0.31820714f},
        {0.9f, 0.0f, 0.0f, 1.1550967f},
        {0.9f, 1.0f, 0.0f, 0.0f},
        // At the bottom qLimit is large and held at 2, which Resonance 0 reaches too.
        {0.0f, 0.0f, 0.0f, 2.0f},
    };
    for (const auto& c : cases) {
        TStateVariableFilter filter(44100.0f);
        filter.SetCutoff(c.cutoff);
        filter.SetResonance(c.resonance);
        if (c.freqCoef != 0.0f) {
            EXPECT_EQ(Bits(filter.FreqCoef), Bits(c.freqCoef)) << c.cutoff;
        }
        EXPECT_EQ(Bits(filter.Damping), Bits(c.damping)) << c.cutoff << " " << c.resonance;
    }
}

TEST(TStateVariableFilter, SampleRateChangeRemapsTheCutoffAndKeepsTheState) {
    TStateVariableFilter filter(44100.0f);
    filter.SetCutoff(1.0f);
    // Two ticks leave Low and Band non-zero, so a reset inside SetSampleRate would show.
    filter.FilterTick(1.0f);
    filter.FilterTick(-0.5f);
    const float low = filter.Low;
    const float band = filter.Band;
    const float notch = filter.Notch;
    const float high = filter.High;

    filter.SetSampleRate(48000.0f);
    EXPECT_EQ(filter.Mapper.MinValue, 50.0f);
    EXPECT_EQ(filter.Mapper.MaxValue, 36000.0f);
    EXPECT_NEAR(filter.Frequency, 36000.0f, 0.05f);
    // Both filters run the same arithmetic, so they must agree exactly, while the check against
    // 36000 needs a tolerance for rounding.
    TStateVariableFilter fresh(48000.0f);
    fresh.SetCutoff(1.0f);
    EXPECT_EQ(filter.Frequency, fresh.Frequency);
    EXPECT_EQ(filter.FreqCoef, fresh.FreqCoef);
    EXPECT_EQ(filter.Damping, fresh.Damping);
    EXPECT_EQ(filter.Cutoff, 1.0f);
    EXPECT_EQ(Bits(filter.Low), Bits(low));
    EXPECT_EQ(Bits(filter.Band), Bits(band));
    EXPECT_EQ(Bits(filter.Notch), Bits(notch));
    EXPECT_EQ(Bits(filter.High), Bits(high));

    filter.SetCutoff(0.5f);
    EXPECT_NEAR(filter.Frequency, std::sqrt(50.0 * 36000.0), 0.001);
}

TEST(TStateVariableFilter, FirstStepsFromRest) {
    TStateVariableFilter filter(44100.0f);
    filter.SetCutoff(0.5f);
    const float f = filter.FreqCoef;
    const float q = filter.Damping;
    // The tick computes Notch = input - Damping * Band, Low += FreqCoef * Band, High = Notch -
    // Low, Band += FreqCoef * High, in that order. From rest, an input of 1 therefore reaches Band
    // as f but leaves Low at 0.
    filter.FilterTick(1.0f);
    EXPECT_EQ(filter.Notch, 1.0f);
    EXPECT_EQ(filter.Low, 0.0f);
    EXPECT_EQ(filter.High, 1.0f);
    EXPECT_EQ(filter.Band, f);
    filter.FilterTick(1.0f);
    // The low integrator takes the band value from before this step.
    EXPECT_EQ(filter.Notch, 1.0f - q * f);
    EXPECT_EQ(filter.Low, f * f);
    EXPECT_EQ(filter.High, (1.0f - q * f) - f * f);
    EXPECT_EQ(filter.Band, f * ((1.0f - q * f) - f * f) + f);
}

TEST(TStateVariableFilter, TinyNotchValuesAreFlushed) {
    TStateVariableFilter filter(44100.0f);
    // The flush threshold is 2^-24, about 5.96e-8, so 5e-8 becomes +0 and 6e-8 passes. Band is
    // still 0 after the first tick, which makes the second Notch the input itself.
    filter.FilterTick(5e-8f);
    EXPECT_EQ(Bits(filter.Notch), Bits(0.0f));
    EXPECT_EQ(Bits(filter.High), Bits(0.0f));
    EXPECT_EQ(filter.Band, 0.0f);
    filter.FilterTick(6e-8f);
    EXPECT_EQ(filter.Notch, 6e-8f);
}

TEST(TStateVariableFilter, ConstantInputSettles) {
    for (const float cutoff : {0.3f, 0.5f, 0.9f}) {
        TStateVariableFilter filter(44100.0f);
        filter.SetCutoff(cutoff);
        // Low can rest only when Band is 0, and Band only when High is 0; then Low = Notch =
        // input, and Peak, which is Low - High, is 1 too.
        for (int i = 0; i < 100000; ++i) {
            filter.FilterTick(1.0f);
        }
        EXPECT_NEAR(filter.Low, 1.0f, 1e-6f) << cutoff;
        EXPECT_NEAR(filter.Band, 0.0f, 1e-6f) << cutoff;
        EXPECT_NEAR(filter.High, 0.0f, 1e-6f) << cutoff;
        EXPECT_NEAR(filter.Notch, 1.0f, 1e-6f) << cutoff;
        EXPECT_NEAR(filter.Peak(), 1.0f, 1e-6f) << cutoff;
    }
}

// A resonance above 1 would make the damping negative and the filter grow without bound.
TEST(TStateVariableFilter, ResonanceAboveOneIsHeldAtSelfOscillation) {
    TStateVariableFilter filter(44100.0f);
    filter.SetResonance(2.0f);
    EXPECT_EQ(filter.Resonance, 2.0f);
    EXPECT_EQ(Bits(filter.Damping), Bits(0.0f));

    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (int i = 0; i < 1000; ++i) {
        filter.FilterTick(noise(random));
    }
    // Without damping the ringing does not die away, so a long silence would reveal slow growth.
    // The 1e4 below is a loose bound, not an expected level.
    for (int i = 0; i < 100000; ++i) {
        filter.FilterTick(0.0f);
        ASSERT_TRUE(std::isfinite(filter.Low) && std::isfinite(filter.Band)) << i;
    }
    EXPECT_LT(std::fabs(filter.Low), 1e4f);
}

TEST(TStateVariableFilter, RecoversOnlyFromANonFiniteState) {
    TStateVariableFilter filter(44100.0f);
    filter.FilterTick(0.25f);
    const float band = filter.Band;
    EXPECT_FALSE(filter.RecoverFromNonFinite());
    EXPECT_EQ(filter.Band, band);

    filter.FilterTick(std::numeric_limits<float>::infinity());
    // The infinity has reached Notch, High and Band. This tick makes High minus infinity, and
    // adding its share to Band's plus infinity gives NaN.
    filter.FilterTick(0.0f);
    EXPECT_FALSE(std::isfinite(filter.Band));
    EXPECT_TRUE(filter.RecoverFromNonFinite());
    EXPECT_EQ(filter.Low, 0.0f);
    EXPECT_EQ(filter.Band, 0.0f);
    EXPECT_EQ(filter.Notch, 0.0f);
    EXPECT_EQ(filter.High, 0.0f);
}

} // namespace
} // namespace varnel
