#include "DemoSignal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace varnel::host {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = DemoSignal::kSampleRate;
constexpr double kBeat = 60.0 / DemoSignal::kBeatsPerMinute; // seconds

// A small deterministic noise source; the drums must not differ from run to run.
class Noise {
public:
    double Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<double>(state_ >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }

private:
    std::uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

// Mixes one voice, rendered from its start time on, into the stereo buffer with a pan position
// in -1 (left) .. 1 (right).
template <typename Voice>
void AddVoice(std::vector<VarnelStereoFrame>& out, double start, double seconds, double pan,
              Voice&& voice) {
    const auto first = static_cast<std::size_t>(start * kRate);
    const auto count = static_cast<std::size_t>(seconds * kRate);
    const double left = std::sqrt(0.5 * (1.0 - pan));
    const double right = std::sqrt(0.5 * (1.0 + pan));
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double s = voice(static_cast<double>(i) / kRate);
        out[first + i].left += static_cast<float>(s * left);
        out[first + i].right += static_cast<float>(s * right);
    }
}

void AddKick(std::vector<VarnelStereoFrame>& out, double start) {
    // A sine whose pitch falls from 150 to 45 Hz; the phase is the integral of that sweep.
    AddVoice(out, start, 0.45, 0.0, [](double t) {
        const double phase =
            2.0 * kPi * (45.0 * t + (150.0 - 45.0) * 0.03 * (1.0 - std::exp(-t / 0.03)));
        return 0.9 * std::sin(phase) * std::exp(-t / 0.12);
    });
}

void AddSnare(std::vector<VarnelStereoFrame>& out, Noise& noise, double start) {
    AddVoice(out, start, 0.3, 0.1, [&noise](double t) {
        const double body = std::sin(2.0 * kPi * 185.0 * t) * std::exp(-t / 0.04);
        return 0.35 * body + 0.3 * noise.Next() * std::exp(-t / 0.07);
    });
}

void AddHat(std::vector<VarnelStereoFrame>& out, Noise& noise, double start, bool open) {
    // The difference of successive noise values tilts the spectrum towards the top.
    double previous = 0.0;
    const double decay = open ? 0.12 : 0.025;
    AddVoice(out, start, open ? 0.4 : 0.1, -0.35, [&noise, &previous, decay](double t) {
        const double n = noise.Next();
        const double bright = n - previous;
        previous = n;
        return 0.12 * bright * std::exp(-t / decay);
    });
}

// A bar-long chord of detuned, softened saw voices whose brightness and loudness swell and move
// across the stereo field.
void AddChord(std::vector<VarnelStereoFrame>& out, double start, double seconds,
              const std::array<double, 4>& notes) {
    for (std::size_t v = 0; v < notes.size(); ++v) {
        const double frequency = 440.0 * std::pow(2.0, (notes[v] - 69.0) / 12.0);
        for (const double detune : {-0.004, 0.004}) {
            const double f = frequency * (1.0 + detune);
            const double pan = (static_cast<double>(v) - 1.5) * 0.4 + detune * 60.0;
            AddVoice(out, start, seconds, std::clamp(pan, -0.9, 0.9), [f, seconds](double t) {
                // Eight harmonics of a saw, the upper ones opening up over the bar.
                const double open = 0.3 + 0.7 * std::sin(kPi * t / seconds);
                // sin(h x) by the recurrence sin((h + 1) x) = 2 cos(x) sin(h x) - sin((h - 1) x).
                const double x = 2.0 * kPi * f * t;
                const double twoCos = 2.0 * std::cos(x);
                double below = 0.0;
                double current = std::sin(x);
                double weight = 1.0;
                double s = 0.0;
                for (int h = 1; h <= 8; ++h) {
                    s += current / h * weight;
                    const double next = twoCos * current - below;
                    below = current;
                    current = next;
                    weight *= open;
                }
                const double envelope =
                    std::min(1.0, t / 0.05) * std::min(1.0, (seconds - t) / 0.1);
                const double tremolo = 1.0 + 0.25 * std::sin(2.0 * kPi * 3.0 * t);
                return 0.035 * s * envelope * tremolo;
            });
        }
    }
}

} // namespace

std::vector<VarnelStereoFrame> DemoSignal::Make() {
    std::vector<VarnelStereoFrame> out(static_cast<std::size_t>(kLength), VarnelStereoFrame{});
    Noise noise;

    // A minor, F major, C major, G major: one chord per bar, as MIDI note numbers.
    const std::array<std::array<double, 4>, kBars> chords = {
        {{57, 60, 64, 67}, {53, 57, 60, 64}, {48, 55, 60, 64}, {55, 59, 62, 67}}};
    const double bar = 4 * kBeat;
    for (int b = 0; b < kBars; ++b)
        AddChord(out, b * bar, bar, chords[static_cast<std::size_t>(b)]);

    for (int b = 0; b < kBars; ++b) {
        const double t = b * bar;
        AddKick(out, t);
        AddKick(out, t + 1.5 * kBeat);
        AddKick(out, t + 2.0 * kBeat);
        if (b == kBars - 1)
            AddKick(out, t + 3.5 * kBeat);
        AddSnare(out, noise, t + kBeat);
        AddSnare(out, noise, t + 3.0 * kBeat);
        for (int eighth = 0; eighth < 8; ++eighth)
            AddHat(out, noise, t + eighth * 0.5 * kBeat, eighth == 7);
    }

    // Peak just below -1 dBFS, whatever the voices add up to.
    float peak = 0.0f;
    for (const VarnelStereoFrame& f : out)
        peak = std::max({peak, std::fabs(f.left), std::fabs(f.right)});
    if (peak > 0.0f) {
        const float scale = 0.89f / peak;
        for (VarnelStereoFrame& f : out) {
            f.left *= scale;
            f.right *= scale;
        }
    }
    return out;
}

} // namespace varnel::host
