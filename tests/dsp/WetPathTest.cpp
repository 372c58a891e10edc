// The one-pass wet path against the stages run one after the other on a copy of the block.
#include "dsp/FilterStage.h"
#include "dsp/Stages.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace varnel {
namespace {

using Frames = std::vector<StereoFrame>;

// The stages as the render runs them without the one-pass routine.
void StageByStage(TStateVariableFilter& left, TStateVariableFilter& right, TPuncher& puncher,
                  const Frames& source, Frames& destination, const WetPath& path) {
    // The puncher counts its phases from block to block and the filters keep their state, so a
    // caller that renders several blocks passes the same objects each time.
    const auto n = static_cast<int32_t>(source.size());
    // The stages work in place on this copy. The mix at the end still needs the source as it came
    // in.
    Frames wet = source;
    if (path.position == WetPath::Position::Pre)
        FilterStereoInPlace(left, right, wet.data(), n, path.filterType);
    // Squarize and the puncher sit between the two filter positions. With Pre they shape the
    // filtered signal, with Post the filter smooths what they made, so the order of these four
    // steps is part of the expected result.
    if (path.squarize)
        Squarize(wet.data(), n, path.steps);
    // The pointer in the path serves only as a switch here; the state that advances is that of the
    // puncher argument.
    if (path.puncher)
        puncher.Process(wet.data(), n, path.impactLength, path.preserveLength, path.gains.amount);
    if (path.position == WetPath::Position::Post)
        FilterStereoInPlace(left, right, wet.data(), n, path.filterType);
    MixDryWet(source.data(), wet.data(), destination.data(), n, path.dryLevel, path.wetLevel,
              path.gain);
}

// Comparing bit patterns is stricter than comparing floats: +0 and -0 differ, and a NaN equals a
// NaN with the same bits. A frame has to be exactly 64 bits for the cast to compile.
bool SameBits(const Frames& a, const Frames& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i]))
            return false;
    }
    return a.size() == b.size();
}

TEST(WetPath, OnePassMatchesTheStagesToTheBit) {
    // The fixed seed repeats the same sequence on each run, so the trial and block named in a
    // failure can be run again.
    std::mt19937 random(21);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_int_distribution<int> size(1, 900);
    const int32_t types[] = {0, 1, 2, 3, 4, 5, -1};
    const float steps[] = {1.0f, 3.5f, 200.0f, 32757.6f};
    const float lengths[] = {0.5f, 1.07f, 2.36f, 127.4f, 430.2f, 5000.0f};

    // The settings cycle with different periods, so their combinations shift from trial to trial.
    // Trial 9, for example, has the filter after the other stages, type 2, no squarize, 3.5 steps,
    // cutoff 0.6, resonance 0.8, no puncher, the form without the flush trend, and the carry.
    for (int trial = 0; trial < 120; ++trial) {
        SCOPED_TRACE(trial);
        WetPath path;
        path.position = trial % 2 ? WetPath::Position::Post : WetPath::Position::Pre;
        path.filterType = types[trial % std::size(types)];
        path.squarize = trial % 3 != 0;
        path.steps = steps[trial % std::size(steps)];
        path.impactLength = lengths[random() % std::size(lengths)];
        path.preserveLength = lengths[random() % std::size(lengths)];
        // The argument runs from -5000 to 74999, so negative amounts are covered too.
        path.gains = PuncherGains::For(static_cast<int32_t>(random() % 80000) - 5000);
        path.dryLevel = unit(random);
        path.wetLevel = 1.0f - path.dryLevel;
        path.gain = 2.0f * unit(random);
        const bool punching = trial % 4 != 1;

        // Each side has its own filters, because rendering changes their state. With shared ones
        // the second render would start where the first had ended.
        TStateVariableFilter oneLeft(44100.0f), oneRight(44100.0f);
        TStateVariableFilter refLeft(44100.0f), refRight(44100.0f);
        for (TStateVariableFilter* f : {&oneLeft, &oneRight, &refLeft, &refRight}) {
            f->SetCutoff(0.3f + 0.1f * float(trial % 6));
            f->SetResonance(0.2f * float(trial % 5));
        }
        TPuncher onePuncher;
        TPuncher refPuncher;
        // Every other pair of trials in the blend form of the flush, as after a quiet block.
        const bool blendForm = (trial / 2) % 2 == 1;
        FlushTrend trend;
        // One-frame blocks with and without the carry of the state between them.
        OneFrameCarry carry;
        const bool carrying = trial % 5 != 2;

        // One frame takes a path of its own: after a longer block, after another one-frame
        // block, and before a longer one.
        const bool oneFrame[] = {false, true, true, false, true, false};
        // Filters, punchers, trend and carry live outside this loop, so each block continues from
        // the state the one before it left. A state left wrong by one block shows up in the next.
        for (int block = 0; block < 6; ++block) {
            const int n = oneFrame[block] ? 1 : size(random);
            const float scale = block == 3 ? 1e-7f : 1.0f; // near the flush threshold too
            Frames source(static_cast<std::size_t>(n));
            for (auto& frame : source)
                frame = {scale * (2.0f * unit(random) - 1.0f),
                         scale * (2.0f * unit(random) - 1.0f)};

            Frames expected(source.size());
            WetPath reference = path;
            // For the reference this only turns the stage on. The one-pass side below works
            // through the pointer itself, on the state of its own puncher.
            reference.puncher = punching ? &refPuncher.PhaseState() : nullptr;
            StageByStage(refLeft, refRight, refPuncher, source, expected, reference);

            Frames out(source.size());
            WetPath onePass = path;
            onePass.puncher = punching ? &onePuncher.PhaseState() : nullptr;
            if (blendForm) {
                // Recorded and asserted before each block, so that the trial cannot slip into the
                // other form unnoticed.
                trend.Record(1, 1);
                ASSERT_TRUE(trend.Frequent());
                onePass.flushes = &trend;
            }
            if (carrying)
                onePass.carry = &carry;
            // The last block has the same buffer as input and output, which fails if a frame is
            // overwritten before its dry value has been read.
            if (block == 5) { // in place
                out = source;
                RenderFilteredBlock(oneLeft, oneRight, out.data(), out.data(), n, onePass);
            } else {
                RenderFilteredBlock(oneLeft, oneRight, source.data(), out.data(), n, onePass);
            }
            ASSERT_TRUE(SameBits(out, expected)) << "block " << block;
            // Equal output does not prove equal state, so a sample of the filter state and both
            // puncher counters are compared as well.
            ASSERT_EQ(oneLeft.Low, refLeft.Low);
            ASSERT_EQ(oneRight.Band, refRight.Band);
            ASSERT_EQ(onePuncher.ImpactCounter(), refPuncher.ImpactCounter());
            ASSERT_EQ(onePuncher.PreserveCounter(), refPuncher.PreserveCounter());
        }
    }
}

// A NaN or an infinity in a one-frame block leaves the state non-finite; the next one-frame block
// starts both filters from rest, also when the carry holds the non-finite state.
TEST(WetPath, OneFrameBlocksRecoverFromANonFiniteState) {
    const float poison[] = {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity()};
    for (const float bad : poison) {
        for (const bool carrying : {true, false}) {
            SCOPED_TRACE(::testing::Message() << bad << (carrying ? ", carried" : ""));
            WetPath path;
            path.wetLevel = 1.0f;
            OneFrameCarry carry;
            if (carrying)
                path.carry = &carry;
            TStateVariableFilter left(44100.0f), right(44100.0f);
            StereoFrame out{};
            const StereoFrame loud{0.5f, -0.25f};
            // An ordinary frame first, so that the filters, and the carry if there is one, already
            // hold a state when the bad frame arrives.
            RenderFilteredBlock(left, right, &loud, &out, 1, path);
            const StereoFrame poisoned{bad, bad};
            RenderFilteredBlock(left, right, &poisoned, &out, 1, path);
            // Both filters must really be non-finite here, or the frames below would prove no
            // recovery.
            ASSERT_FALSE(std::isfinite(left.Band) || std::isfinite(right.Band));

            // The reference has never seen the bad frame. Matching it to the bit over three frames
            // shows that nothing of the old state is left.
            TStateVariableFilter freshLeft(44100.0f), freshRight(44100.0f);
            TPuncher unused;
            for (int i = 0; i < 3; ++i) {
                const Frames in = {{0.125f * float(i + 1), -0.5f}};
                Frames expected(1);
                StageByStage(freshLeft, freshRight, unused, in, expected, path);
                Frames actual(1);
                RenderFilteredBlock(left, right, in.data(), actual.data(), 1, path);
                ASSERT_TRUE(SameBits(actual, expected)) << "frame " << i;
            }
        }
    }
}

} // namespace
} // namespace varnel

namespace varnel {
namespace {

TEST(MixDryWet, SubnormalResultsBecomeZerosOfTheirSign) {
    // 1e-30 through a dry level of 1/128 and a gain of 1/127 underflows; 1e-20 does not.
    const Frames source = {
        {1e-30f, -1e-30f}, {1e-20f, -1e-20f}, {0.5f, -0.25f}, {1e-30f, 2e-30f}, {-3e-31f, 1e-38f}};
    // With a silent wet signal the result depends on the dry sample and the two factors alone.
    const Frames wet(source.size(), {0.0f, 0.0f});
    Frames out(source.size());
    // With n = 5 the last frame goes through the tail, with 4 there is no tail, and with 1 there
    // is nothing else.
    for (int n : {5, 4, 1}) { // whole groups of four and the scalar tail
        MixDryWet(source.data(), wet.data(), out.data(), n, 1.0f / 128, 0.25f, 1.0f / 127);
        for (int i = 0; i < n; ++i) {
            for (const auto& [in, result] : {std::pair{source[i].left, out[i].left},
                                             std::pair{source[i].right, out[i].right}}) {
                // The same sum in plain float arithmetic, which may come out subnormal. The sample
                // 1e-38 ends near 6e-43, below the smallest normal float of about 1.2e-38.
                const float exact = (in * (1.0f / 128) + 0.0f * 0.25f) * (1.0f / 127);
                EXPECT_NE(std::fpclassify(result), FP_SUBNORMAL) << in;
                if (std::fpclassify(exact) == FP_SUBNORMAL) {
                    EXPECT_EQ(result, 0.0f);
                    // -0 compares equal to +0, so the sign needs a check of its own.
                    EXPECT_EQ(std::signbit(result), std::signbit(exact));
                } else {
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(result),
                              std::bit_cast<std::uint32_t>(exact));
                }
            }
        }
    }
}

} // namespace
} // namespace varnel
