/*
 * Holds the in-place stereo filter stage to a plain scalar model, bit for bit, and checks how it
 * treats empty blocks, unknown types and non-finite input. MakeSignal builds a repeatable block;
 * one copy goes through ReferenceStage, another through the stage, and SameBits and SameState
 * compare the results. The state lives in the two filters passed in and carries from block to
 * block, so both sides need the same settings and the same sequence of blocks. The last test
 * changes coefficients from a second thread during filtering.
 */
#include "dsp/FilterStage.h"

#include "dsp/FilterStageKernel.h"
#include "dsp/SoundProcs.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace varnel {
namespace {

using Block = std::vector<StereoFrame>;

// The stage written out plainly: two mono buffers, the left block filtered before the right one,
// five response buffers per channel (low, band, high, notch, peak), the response picked by type.
void ReferenceStage(TStateVariableFilter& leftFilter, TStateVariableFilter& rightFilter,
                    Block& frames, int32_t type) {
    const auto n = static_cast<int32_t>(frames.size());
    std::vector<float> left(frames.size());
    std::vector<float> right(frames.size());
    SplitStereo(frames.data(), {left.data(), right.data()}, n);

    using Outputs = std::array<std::vector<float>, 5>;
    auto channel = [n](TStateVariableFilter& filter, const std::vector<float>& in, Outputs& out) {
        for (auto& buffer : out) {
            buffer.resize(in.size());
        }
        for (int32_t i = 0; i < n; ++i) {
            // x is a copy: a tiny sample is flushed for the filter only, and the input buffer
            // keeps its value for types that write the input back.
            float x = in[static_cast<size_t>(i)];
            FlushTiny(x);
            filter.FilterTick(x);
            // Each input sample drives two ticks and the output is their average: Low values of
            // 0.2 and 0.4 give 0.1 + 0.2 = 0.3. A block of n frames thus advances each filter by
            // 2n ticks.
            const float first[5] = {filter.Low, filter.Band, filter.High, filter.Notch,
                                    filter.Low - filter.High};
            for (size_t k = 0; k < 5; ++k) {
                out[k][static_cast<size_t>(i)] = static_cast<float>(first[k] * 0.5);
            }
            filter.FilterTick(x);
            const float second[5] = {filter.Low, filter.Band, filter.High, filter.Notch,
                                     filter.Low - filter.High};
            for (size_t k = 0; k < 5; ++k) {
                auto& value = out[k][static_cast<size_t>(i)];
                value = static_cast<float>(static_cast<double>(value) + second[k] * 0.5);
            }
        }
    };
    Outputs leftOut;
    Outputs rightOut;
    channel(leftFilter, left, leftOut);
    channel(rightFilter, right, rightOut);

    // The default is the unfiltered input, so a type outside 0 to 4 leaves the frames as they were
    // although both filters have run.
    MonoBufferPair pair{left.data(), right.data()};
    // Types count low, high, band, notch, peak, while the buffers hold band before high, so type 1
    // reads buffer 2 and type 2 reads buffer 1.
    const int bufferOfType[5] = {0, 2, 1, 3, 4};
    if (type >= 0 && type <= 4) {
        const auto k = static_cast<size_t>(bufferOfType[type]);
        pair = {leftOut[k].data(), rightOut[k].data()};
    }
    JoinStereo(frames.data(), pair, n);
}

::testing::AssertionResult SameBits(const Block& expected, const Block& actual) {
    for (size_t i = 0; i < expected.size(); ++i) {
        // A frame is compared as one 64-bit value, so the sign of zero counts and identical NaN
        // patterns match. The loop follows expected, so actual must hold at least as many frames.
        if (std::bit_cast<uint64_t>(expected[i]) != std::bit_cast<uint64_t>(actual[i])) {
            return ::testing::AssertionFailure()
                   << "frame " << i << ": expected (" << expected[i].left << ", "
                   << expected[i].right << "), got (" << actual[i].left << ", " << actual[i].right
                   << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameState(const TStateVariableFilter& expected,
                                     const TStateVariableFilter& actual) {
    const float e[4] = {expected.Low, expected.Band, expected.Notch, expected.High};
    const float a[4] = {actual.Low, actual.Band, actual.Notch, actual.High};
    if (std::memcmp(e, a, sizeof e) != 0) {
        return ::testing::AssertionFailure()
               << "state (low, band, notch, high): expected (" << e[0] << ", " << e[1] << ", "
               << e[2] << ", " << e[3] << "), got (" << a[0] << ", " << a[1] << ", " << a[2] << ", "
               << a[3] << ")";
    }
    return ::testing::AssertionSuccess();
}

enum class Signal { Noise, Sines, Steps, FadingToTiny, Tiny, Bursts };

// The same signal, size and seed give the same block. The frame index restarts at 0 in each call,
// so consecutive blocks do not join smoothly.
Block MakeSignal(Signal signal, size_t frames, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    Block block(frames);
    for (size_t i = 0; i < frames; ++i) {
        const auto t = static_cast<float>(i);
        switch (signal) {
        case Signal::Noise:
            block[i] = {noise(random), noise(random)};
            break;
        case Signal::Sines:
            // The left sine has a period of about 203 frames; the right one turns 2.9 radians per
            // frame, close to the limit of pi, so the channels cover opposite ends of the
            // spectrum.
            block[i] = {0.8f * std::sin(0.031f * t), 0.5f * std::sin(2.9f * t)};
            break;
        case Signal::Steps:
            // Left flips between -1 and 1 every 100 frames; right is 1 for 37 frames, then 0 for
            // 74.
            block[i] = {(i / 100) % 2 ? 1.0f : -1.0f, (i / 37) % 3 ? 0.0f : 1.0f};
            break;
        case Signal::FadingToTiny: {
            // Loud, then around the flush threshold of 2^-24 while the filter still rings, so
            // that tiny inputs and tiny notch values both occur; the right channel rings out
            // after one impulse.
            const float scale = i < frames / 4 ? 1.0f : 1.5e-7f;
            block[i] = {scale * noise(random), i == 0 ? 1.0f : 0.0f};
            break;
        }
        case Signal::Tiny:
            // The whole state near 2^-24: many inputs and notch values get flushed.
            block[i] = {2e-7f * noise(random), 8e-8f * noise(random)};
            break;
        case Signal::Bursts:
            // After 64 loud frames come 192 where the left is 0 and the right stays below the
            // flush threshold, so the filters ring on with flushed input.
            block[i] = (i / 64) % 4 == 0 ? StereoFrame{noise(random) * 1e4f, noise(random)}
                                         : StereoFrame{0.0f, 3e-8f * noise(random)};
            break;
        }
    }
    return block;
}

struct Settings {
    float sampleRate;
    float cutoff;
    float resonance;
};

using Stage = void (*)(TStateVariableFilter&, TStateVariableFilter&, StereoFrame*, int32_t,
                       int32_t);

// The public routine and each build of its kernel that this processor can run.
std::vector<std::pair<const char*, Stage>> Stages() {
    std::vector<std::pair<const char*, Stage>> stages = {{"dispatched", FilterStereoInPlace},
                                                         {"sse2", FilterStereoSse2}};
    __builtin_cpu_init();
    // On a processor without SSE4.1 this build could stop the test with an illegal instruction, so
    // it is listed only after the check.
    if (__builtin_cpu_supports("sse4.1")) {
        stages.emplace_back("sse4.1", FilterStereoSse41);
    }
    return stages;
}

// Each case runs blocks of several sizes through both the stage and the reference, with the
// settings changed between blocks, and compares every frame and the final filter states.
TEST(FilterStereoInPlace, MatchesThePlainStageBitForBit) {
    const Signal signals[] = {Signal::Noise,        Signal::Sines, Signal::Steps,
                              Signal::FadingToTiny, Signal::Tiny,  Signal::Bursts};
    const int32_t types[] = {0, 1, 2, 3, 4, 5, -1, 1000};
    // The fourth entry meets two limits at once: 0.75 * 8000 = 6000 is above half the sample rate,
    // so FreqCoef is held, and resonance 1 makes Damping 0.
    const Settings settings[] = {
        {44100.0f, 0.9f, 0.5f}, {48000.0f, 0.2f, 0.0f},  {96000.0f, 0.6f, 0.95f},
        {8000.0f, 1.0f, 1.0f},  {44100.0f, 0.0f, 0.25f}, {192000.0f, 0.75f, 0.7f},
    };
    // Paired with settings by index, so both lists need the same length. A single frame and odd
    // counts are included because they do not divide into groups of two or four.
    const size_t blockSizes[] = {700, 7, 513, 1, 300, 64};
    for (const auto& [name, stage] : Stages()) {
        for (const Signal signal : signals) {
            for (const int32_t type : types) {
                // Created per case, not per block, so the state one block leaves behind feeds the
                // next.
                TStateVariableFilter left(44100.0f);
                TStateVariableFilter right(44100.0f);
                TStateVariableFilter refLeft(44100.0f);
                TStateVariableFilter refRight(44100.0f);
                for (size_t b = 0; b < std::size(settings); ++b) {
                    const Settings& s = settings[b];
                    for (auto* filter : {&left, &right, &refLeft, &refRight}) {
                        filter->SetSampleRate(s.sampleRate);
                        filter->SetCutoff(s.cutoff);
                        filter->SetResonance(s.resonance);
                    }
                    const size_t frames = blockSizes[b];
                    const Block input = MakeSignal(signal, frames, static_cast<uint32_t>(b));
                    Block expected = input;
                    Block actual = input;
                    ReferenceStage(refLeft, refRight, expected, type);
                    stage(left, right, actual.data(), static_cast<int32_t>(frames), type);
                    const auto where = ::testing::Message()
                                       << name << ", signal " << static_cast<int>(signal)
                                       << ", type " << type << ", block " << b;
                    // ASSERT ends the test at the first mismatch; later blocks would start from
                    // state that already differs.
                    ASSERT_TRUE(SameBits(expected, actual)) << where;
                    ASSERT_TRUE(SameState(refLeft, left)) << "left: " << where;
                    ASSERT_TRUE(SameState(refRight, right)) << "right: " << where;
                }
            }
        }
    }
}

TEST(FilterStereoInPlace, ChannelsStayApartAndEmptyBlocksChangeNothing) {
    TStateVariableFilter left(44100.0f);
    TStateVariableFilter right(44100.0f);
    Block block(32, StereoFrame{0.0f, 0.0f});
    // One impulse on the left against zeros on the right: a leak between the channels would make a
    // right sample or right.Band non-zero.
    block[0].left = 1.0f;
    FilterStereoInPlace(left, right, block.data(), 32, 0);
    EXPECT_NE(block[5].left, 0.0f);
    for (const auto& frame : block) {
        EXPECT_EQ(frame.right, 0.0f);
    }
    EXPECT_EQ(right.Band, 0.0f);

    const float band = left.Band;
    // With a count of 0 the null pointer must not be read, and the Band value left by the impulse
    // must be neither advanced nor cleared.
    FilterStereoInPlace(left, right, nullptr, 0, 0);
    EXPECT_EQ(left.Band, band);
}

TEST(FilterStereoInPlace, LeavesFramesOfAnUnknownTypeButAdvancesTheFilters) {
    TStateVariableFilter left(44100.0f);
    TStateVariableFilter right(44100.0f);
    const Block input = MakeSignal(Signal::Noise, 50, 9);
    Block block = input;
    FilterStereoInPlace(left, right, block.data(), 50, 7);
    EXPECT_TRUE(SameBits(input, block));
    EXPECT_NE(left.Band, 0.0f);
    EXPECT_NE(right.Band, 0.0f);
}

// One non-finite input would leave the never-cleared state NaN for good; the next block starts
// from rest instead, and finite blocks never trigger that.
TEST(FilterStereoInPlace, RecoversFromNonFiniteInputAtTheNextBlock) {
    const float poison[] = {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    for (const float bad : poison) {
        TStateVariableFilter left(44100.0f);
        TStateVariableFilter right(44100.0f);
        Block block = MakeSignal(Signal::Noise, 64, 1);
        block[10] = {bad, bad};
        FilterStereoInPlace(left, right, block.data(), 64, 0);
        // Frame 63 is still non-finite 53 frames after the bad one, because the stage does not
        // recover inside a block.
        EXPECT_FALSE(std::isfinite(block[63].left));

        const Block clean = MakeSignal(Signal::Noise, 64, 2);
        Block actual = clean;
        FilterStereoInPlace(left, right, actual.data(), 64, 0);
        // Equality with new filters means that nothing of the first block survives. ReferenceStage
        // has no recovery of its own, so it gets only the clean block.
        TStateVariableFilter freshLeft(44100.0f);
        TStateVariableFilter freshRight(44100.0f);
        Block expected = clean;
        ReferenceStage(freshLeft, freshRight, expected, 0);
        EXPECT_TRUE(SameBits(expected, actual)) << bad;
    }
}

TEST(FilterStereoInPlace, StaysFiniteWithResonanceAboveOne) {
    TStateVariableFilter left(44100.0f);
    TStateVariableFilter right(44100.0f);
    left.SetResonance(1.5f);
    right.SetResonance(40.0f);
    Block block;
    // At two ticks per frame, 200 blocks of 512 frames make 204800 ticks per filter. The block is
    // declared outside the loop so that the last output remains to be checked.
    for (int b = 0; b < 200; ++b) {
        block = MakeSignal(Signal::Noise, 512, static_cast<uint32_t>(b));
        FilterStereoInPlace(left, right, block.data(), 512, 4);
    }
    for (const auto& frame : block) {
        ASSERT_TRUE(std::isfinite(frame.left) && std::isfinite(frame.right));
    }
}

// The parameter thread sets cutoff and resonance while the render filters; built with
// ThreadSanitizer this shows that the two share no unsynchronised field.
TEST(FilterStereoInPlace, CoefficientsMayChangeWhileFiltering) {
    TStateVariableFilter left(48000.0f);
    TStateVariableFilter right(48000.0f);
    std::atomic<bool> done{false};
    std::thread parameters([&] {
        for (int i = 0; !done.load(); ++i) {
            for (auto* filter : {&left, &right}) {
                // Both values sweep 0 to 1 inclusive. The periods 101 and 37 share no factor, so
                // cutoff and resonance keep meeting in new pairs for 3737 steps.
                filter->SetCutoff(static_cast<float>(i % 101) / 100.0f);
                filter->SetResonance(static_cast<float>(i % 37) / 36.0f);
            }
        }
    });
    // Collected in a flag rather than asserted: leaving the test while the thread is still
    // joinable would end the process through std::terminate.
    bool finite = true;
    for (int b = 0; b < 300; ++b) {
        Block block = MakeSignal(Signal::Noise, 256, static_cast<uint32_t>(b));
        FilterStereoInPlace(left, right, block.data(), 256, b % 5);
        for (const auto& frame : block) {
            finite = finite && std::isfinite(frame.left) && std::isfinite(frame.right);
        }
    }
    // This must come before the join, since the thread's loop ends only once it reads true.
    done = true;
    parameters.join();
    EXPECT_TRUE(finite);
}

} // namespace
} // namespace varnel
