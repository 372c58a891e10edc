/*
 * Runs small blocks through the puncher and Squarize and compares the samples with values worked
 * out by hand. The puncher alternates between a preserve phase, which passes the signal, and an
 * impact phase, which lowers it to the given amount. It keeps its position between calls, so a
 * test makes a new one where it needs a known start and reuses one to check what carries over.
 * Squarize gets all it needs through its arguments.
 */
#include "plugin/Puncher.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace varnel {
namespace {

// The gain the puncher applies to each frame of a block of ones.
std::vector<float> Gains(TPuncher& puncher, int frames, float impact, float preserve,
                         std::int32_t amount)
{
    // With an input of 1 the output is the gain itself. Callers that ignore the result use the
    // call only to move the puncher forward.
    std::vector<VarnelStereoFrame> block(static_cast<std::size_t>(frames), {1.0f, 1.0f});
    puncher.Process(block.data(), frames, impact, preserve, amount);
    std::vector<float> gains;
    for (const VarnelStereoFrame& frame : block) {
        EXPECT_EQ(frame.left, frame.right);
        gains.push_back(frame.left);
    }
    return gains;
}

TEST(Puncher, WholeLengthsLastOneSampleLongerThanStated)
{
    TPuncher puncher;
    // It starts with preserve: length 3 gives four ones, then impact 2 gives three zeros, a cycle
    // of seven samples.
    const std::vector<float> expected = {1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 1, 1};
    EXPECT_EQ(Gains(puncher, 16, 2.0f, 3.0f, 0), expected);
}

TEST(Puncher, FractionalLengthsBlendTheSampleWherePhasesChange)
{
    TPuncher puncher;
    // The phases last 3.25 + 1 and 2.5 + 1 samples, so they change at 4.25, 7.75, 12 and 15.5.
    // Sample 4 is a quarter preserve, sample 7 again a quarter, and sample 15 half. The change at
    // 12 falls between two samples and needs no blend.
    const std::vector<float> expected = {1, 1, 1, 1, 0.25f, 0, 0, 0.25f,
                                         1, 1, 1, 1, 0,     0, 0, 0.5f};
    EXPECT_EQ(Gains(puncher, 16, 2.5f, 3.25f, 0), expected);
}

TEST(Puncher, PhaseCarriesAcrossBlocksAndResetStartsOver)
{
    TPuncher whole;
    const std::vector<float> inOne = Gains(whole, 40, 2.5f, 3.25f, 0);

    TPuncher split;
    std::vector<float> inPieces;
    // The sizes add up to 40, and the cuts fall inside phases as well as right before the blended
    // sample 4.
    for (int size : {3, 1, 7, 29}) {
        const auto part = Gains(split, size, 2.5f, 3.25f, 0);
        inPieces.insert(inPieces.end(), part.begin(), part.end());
    }
    EXPECT_EQ(inPieces, inOne);

    // The cycle is 7.75 samples long, so after 40 samples the phase is 1.25 into a cycle and would
    // not match without the reset.
    split.Reset();
    EXPECT_EQ(Gains(split, 40, 2.5f, 3.25f, 0), inOne);
}

TEST(Puncher, FullAmountIsTransparentAndHalfAmountHalves)
{
    TPuncher puncher;
    std::vector<VarnelStereoFrame> block(32, {0.3f, -0.7f});
    puncher.Process(block.data(), 32, 2.0f, 3.0f, 65536);
    for (const VarnelStereoFrame& frame : block) {
        EXPECT_EQ(frame.left, 0.3f);
        EXPECT_EQ(frame.right, -0.7f);
    }
    TPuncher half;
    const auto gains = Gains(half, 8, 2.0f, 3.0f, 32768);
    // Sample 3 is the last of the preserve phase and sample 4 the first of impact, where 32768 of
    // 65536 leaves half.
    EXPECT_EQ(gains[3], 1.0f);
    EXPECT_EQ(gains[4], 0.5f);
}

TEST(Puncher, ALengthLoweredBelowTheRunningCounterGivesNoSpike)
{
    for (std::int32_t amount : {0, 32768, 65536}) {
        SCOPED_TRACE(amount);
        TPuncher puncher;
        Gains(puncher, 20, 2.0f, 40.0f, amount); // preserve counter now 20
        // The counter already stands far beyond the new length of 3. A blend worked out from that
        // overshoot would leave the range from 0 to 1.
        for (float gain : Gains(puncher, 8, 2.0f, 3.0f, amount)) {
            EXPECT_GE(gain, 0.0f);
            EXPECT_LE(gain, 1.0f);
        }
        Gains(puncher, 3, 30.0f, 3.0f, amount); // into a long impact phase
        for (float gain : Gains(puncher, 8, 0.5f, 3.0f, amount)) {
            EXPECT_GE(gain, 0.0f);
            EXPECT_LE(gain, 1.0f);
        }
    }
}

TEST(Squarize, RoundsHalvesToEvenAndKeepsWhatHasNoInteger)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float steps;
        float in;
        float out;
    };
    // Each value is multiplied by the steps, rounded and divided again: 0.3 in 4 steps is 1.2,
    // then 1, then 0.25. Adding 0.5 and cutting off would turn 0.49999997 into 1. From 8388608
    // (2^23) on, a float has no fraction left to round.
    const Case cases[] = {
        {1, 0.5f, 0.0f},  {1, 1.5f, 2.0f},   {1, 2.5f, 2.0f},   {1, -1.5f, -2.0f},
        {1, 0.49999997f, 0.0f}, {1, 0.8f, 1.0f}, {1, -0.8f, -1.0f}, {2, 0.25f, 0.0f},
        {2, 0.75f, 1.0f}, {4, 0.3f, 0.25f},  {1, 1e30f, 1e30f}, {1, -inf, -inf},
        {1, 9e6f, 9e6f},  {1, 8388607.5f, 8388608.0f},
    };
    for (const Case& c : cases) {
        VarnelStereoFrame frame{c.in, c.in};
        Squarize(&frame, 1, c.steps);
        EXPECT_EQ(frame.left, c.out) << c.in << " in " << c.steps << " steps";
    }

    VarnelStereoFrame negativeHalf{-0.5f, -0.2f};
    Squarize(&negativeHalf, 1, 1.0f);
    // The bits are compared because -0 == +0 holds for floats.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(negativeHalf.left), 0u) << "rounds to +0, not -0";
    EXPECT_EQ(std::bit_cast<std::uint32_t>(negativeHalf.right), 0u);

    VarnelStereoFrame nan{std::nanf(""), 0.0f};
    Squarize(&nan, 1, 3.0f);
    EXPECT_TRUE(std::isnan(nan.left));
}

} // namespace
} // namespace varnel
