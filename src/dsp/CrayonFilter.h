#pragma once

#include "dsp/SoundProcs.h"

#include <atomic>
#include <bit>
#include <cstdint>

namespace varnel {

// Maps a position 0..1 exponentially onto MinValue..MaxValue.
class TExpMapper {
public:
    // A min of 0 or less would have no logarithm; the range then starts at 1.
    TExpMapper(float min, float max, float initial);

    // Sets the range without re-mapping.
    void SetRange(float min, float max);
    // MappedValue := exp(LnMin + x * LnRange), clamped to the range.
    void Map(float x);

    float MappedValue = 0.0f;
    float MinValue = 0.0f;
    float MaxValue = 0.0f;
    float LnMin = 0.0f;
    float LnMax = 0.0f;
    float LnRange = 0.0f;
};

// Two-integrator state-variable filter with five simultaneous responses: low pass (Low), band
// pass (Band), high pass (High), notch (Notch) and peak (Low - High).
class TStateVariableFilter {
public:
    // Cutoff position 0.9, resonance 0.5, zero state.
    explicit TStateVariableFilter(float sampleRate);
    virtual ~TStateVariableFilter() = default;

    TStateVariableFilter(const TStateVariableFilter&) = default;
    TStateVariableFilter& operator=(const TStateVariableFilter&) = default;

    // Position 0..1, mapped to 50 Hz .. 0.75 * SampleRate.
    void SetCutoff(float cutoff);
    // 0..1; 1 is self-oscillation.
    void SetResonance(float resonance);
    // Re-maps the current cutoff position into the new range; the state is kept.
    void SetSampleRate(float sampleRate);
    // FreqCoef and Damping from Frequency, SampleRate and Resonance.
    virtual void CalcCoefficients();

    // One step of the recursion in float32.
    void FilterTick(float x) {
        Notch = x - Damping * Band;
        FlushTiny(Notch);
        Low = Low + FreqCoef * Band;
        High = Notch - Low;
        Band = FreqCoef * High + Band;
    }
    float Peak() const { return Low - High; }

    // Zeroes Low, Band, Notch and High.
    void ClearState();
    // Clears the state when Low or Band is NaN or infinite, which would otherwise stick forever.
    // Returns whether it did.
    bool RecoverFromNonFinite();

    // The coefficients are the only fields that the render reads while another thread may set
    // the cutoff or the resonance. CalcCoefficients publishes them as one 64-bit pair, and the
    // render reads the pair: a frequency with the damping of another frequency can make the
    // recursion unstable for a block. Everything else belongs to one thread at a time;
    // FilterTick is for single-threaded use.
    float Cutoff = 0.9f;
    float Frequency = 0.0f; // Hz
    float Resonance = 0.5f;
    float FreqCoef = 0.0f;
    float Damping = 0.0f;
    float Notch = 0.0f;
    float Low = 0.0f;
    float High = 0.0f;
    float Band = 0.0f;
    float SampleRate = 0.0f; // Hz
    TExpMapper Mapper;

    struct Coefficients {
        float freqCoef;
        float damping;
    };
    // The last published pair, as the render reads it.
    Coefficients LoadCoefficients() const {
        const std::uint64_t bits =
            std::atomic_ref<std::uint64_t>(const_cast<std::uint64_t&>(publishedCoefficients_))
                .load(std::memory_order_relaxed);
        return std::bit_cast<Coefficients>(bits);
    }

private:
    void PublishCoefficients() {
        std::atomic_ref<std::uint64_t>(publishedCoefficients_)
            .store(std::bit_cast<std::uint64_t>(Coefficients{FreqCoef, Damping}),
                   std::memory_order_relaxed);
    }

    alignas(8) std::uint64_t publishedCoefficients_ = 0;
};

} // namespace varnel
