/*
 * Turns a cutoff position and a resonance into the recursion's two coefficients, and resets its
 * state. Cutoff goes through Mapper to a frequency, from which CalcCoefficients derives the pair
 * and publishes it last, once both fields are final. The setters leave Low and Band alone, so the
 * filter keeps running through a change.
 */
#include "dsp/CrayonFilter.h"

#include <cmath>

namespace varnel {

namespace {

constexpr float kMinFrequency = 50.0f; // Hz

float MaxFrequency(float sampleRate) {
    return static_cast<float>(static_cast<double>(sampleRate) * 0.75);
}

} // namespace

TExpMapper::TExpMapper(float min, float max, float initial) {
    SetRange(min > 0.0f ? min : 1.0f, max);
    Map(initial);
}

void TExpMapper::SetRange(float min, float max) {
    MinValue = min;
    MaxValue = max;
    LnMin = static_cast<float>(std::log(static_cast<double>(min)));
    LnMax = static_cast<float>(std::log(static_cast<double>(max)));
    LnRange = LnMax - LnMin;
}

void TExpMapper::Map(float x) {
    const float e = x * LnRange + LnMin;
    const auto r = static_cast<float>(std::exp(static_cast<double>(e)));
    // Rounding in log and exp can land just outside the range, and x may lie outside 0..1.
    MappedValue = MinValue > r ? MinValue : (r > MaxValue ? MaxValue : r);
}

TStateVariableFilter::TStateVariableFilter(float sampleRate)
    : SampleRate(sampleRate), Mapper(kMinFrequency, MaxFrequency(sampleRate), 0.9f) {
    // During construction the virtual CalcCoefficients resolves to this class's version, never to
    // an override.
    SetCutoff(0.9f);
}

void TStateVariableFilter::SetCutoff(float cutoff) {
    Cutoff = cutoff;
    Mapper.Map(cutoff);
    Frequency = Mapper.MappedValue;
    CalcCoefficients();
}

void TStateVariableFilter::SetResonance(float resonance) {
    Resonance = resonance;
    CalcCoefficients();
}

void TStateVariableFilter::SetSampleRate(float sampleRate) {
    SampleRate = sampleRate;
    Mapper.SetRange(kMinFrequency, MaxFrequency(SampleRate));
    // Needs the new range first. Position 0.5 is about 1342 Hz at 48 kHz and 1897 Hz at 96 kHz.
    Mapper.Map(Cutoff);
    Frequency = Mapper.MappedValue;
    CalcCoefficients();
}

void TStateVariableFilter::CalcCoefficients() {
    constexpr double kPi = 3.141592653589793;
    // Twice the sample rate, as the filter stage takes two steps per sample: 36000 Hz at 48 kHz
    // gives 0.375, held to 0.25 below.
    auto a = static_cast<float>(static_cast<double>(Frequency) /
                                (static_cast<double>(SampleRate) * 2.0));
    // Keeps FreqCoef at most 2 sin(pi / 4), where the two-integrator loop is still stable.
    if (a > 0.25f) {
        a = 0.25f;
    }
    const auto freqCoef = static_cast<float>(2.0 * std::sin(kPi * static_cast<double>(a)));
    // The largest damping that keeps the loop stable at this frequency.
    auto qLimit = static_cast<float>(2.0 / static_cast<double>(freqCoef) -
                                     static_cast<double>(freqCoef) * 0.5);
    if (qLimit > 2.0f) {
        qLimit = 2.0f;
    }
    const auto qRes =
        static_cast<float>((1.0 - static_cast<double>(PowerSingle(Resonance, 0.25f))) * 2.0);
    float damping = qLimit > qRes ? qRes : qLimit;
    // A resonance above 1 gives a negative damping, under which the filter grows without bound;
    // hold it at 0, the self-oscillation of resonance 1. Resonance itself keeps its value.
    if (damping < 0.0f) {
        damping = 0.0f;
    }
    FreqCoef = freqCoef;
    Damping = damping;
    PublishCoefficients();
}

void TStateVariableFilter::ClearState() {
    Notch = 0.0f;
    Low = 0.0f;
    High = 0.0f;
    Band = 0.0f;
}

bool TStateVariableFilter::RecoverFromNonFinite() {
    // Low and Band alone carry history; each step computes Notch and High afresh from them and the
    // input.
    if (std::isfinite(Low) && std::isfinite(Band)) {
        return false;
    }
    ClearState();
    return true;
}

} // namespace varnel
