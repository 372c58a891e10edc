/*
 * Checks the puncher's gain against sequences worked out by hand, then its output bit for bit
 * against a plain reference model, and finally the rounding done by Squarize. The puncher
 * alternates between a preserve phase, which passes the signal, and an impact phase, which scales
 * it by amount / 65536. A new or reset puncher begins in preserve. Phase and counters live in the
 * object and carry over from one Process call to the next, so the order of calls matters and each
 * comparison needs a known starting state.
 */
#include "dsp/Puncher.h"
#include "dsp/Stages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace varnel {
namespace {

// The gain the puncher applies to each frame of a block of ones.
std::vector<float> Gains(TPuncher& puncher, int frames, float impact, float preserve,
                         std::int32_t amount) {
    // With ones as input, the output is the gain itself. The call also moves the puncher on by
    // that many frames, which some tests use just to reach a certain counter.
    std::vector<VarnelStereoFrame> block(static_cast<std::size_t>(frames), {1.0f, 1.0f});
    puncher.Process(block.data(), frames, impact, preserve, amount);
    std::vector<float> gains;
    for (const VarnelStereoFrame& frame : block) {
        EXPECT_EQ(frame.left, frame.right);
        gains.push_back(frame.left);
    }
    return gains;
}

TEST(Puncher, WholeLengthsHoldEachPhaseForOneSampleMoreThanTheLength) {
    TPuncher puncher;
    // The counter is compared before it is raised, and must exceed the length. With preserve 3 the
    // frames at 0, 1, 2 and 3 pass, giving four ones; at 4 the phase changes. Impact 2 likewise
    // gives three zeros.
    const std::vector<float> expected = {1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 1, 1};
    EXPECT_EQ(Gains(puncher, 16, 2.0f, 3.0f, 0), expected);
}

TEST(Puncher, FractionalLengthsBlendTheSampleWherePhasesChange) {
    TPuncher puncher;
    // The overshoot is the new phase's share of the changing sample. Preserve ends at 4 against
    // 3.25, an overshoot of 0.75, so the gain is 0.25. Impact then starts at 0.75 and reaches 2.75
    // against 2.5, so preserve gets 0.25 of that sample and starts from there.
    const std::vector<float> expected = {1, 1, 1, 1, 0.25f, 0, 0, 0.25f, 1, 1, 1, 1, 0, 0, 0, 0.5f};
    EXPECT_EQ(Gains(puncher, 16, 2.5f, 3.25f, 0), expected);
}

TEST(Puncher, PhaseCarriesAcrossBlocksAndResetStartsOver) {
    TPuncher whole;
    const std::vector<float> inOne = Gains(whole, 40, 2.5f, 3.25f, 0);

    TPuncher split;
    std::vector<float> inPieces;
    // The sizes add up to 40, and the cut after frame 4 falls right before the first blended
    // sample.
    for (int size : {3, 1, 7, 29}) {
        const auto part = Gains(split, size, 2.5f, 3.25f, 0);
        inPieces.insert(inPieces.end(), part.begin(), part.end());
    }
    EXPECT_EQ(inPieces, inOne);

    split.Reset();
    EXPECT_EQ(Gains(split, 40, 2.5f, 3.25f, 0), inOne);
}

TEST(Puncher, FullAmountIsTransparentAndHalfAmountHalves) {
    TPuncher puncher;
    std::vector<VarnelStereoFrame> block(32, {0.3f, -0.7f});
    // 65536 is a gain of one in the impact phase, and whole lengths make no partial blends, so
    // exact equality can be asked for.
    puncher.Process(block.data(), 32, 2.0f, 3.0f, 65536);
    for (const VarnelStereoFrame& frame : block) {
        EXPECT_EQ(frame.left, 0.3f);
        EXPECT_EQ(frame.right, -0.7f);
    }
    TPuncher half;
    const auto gains = Gains(half, 8, 2.0f, 3.0f, 32768);
    EXPECT_EQ(gains[3], 1.0f);
    EXPECT_EQ(gains[4], 0.5f);
}

TEST(Puncher, ALengthLoweredBelowTheRunningCounterGivesNoSpike) {
    for (std::int32_t amount : {0, 32768, 65536}) {
        SCOPED_TRACE(amount);
        TPuncher puncher;
        // Lowering the length to 3 leaves an overshoot of 17. Unless it is limited to 1, the
        // preserve weight would be 1 - 17 = -16, a large spike at amount 0.
        Gains(puncher, 20, 2.0f, 40.0f, amount); // preserve counter now 20
        for (float gain : Gains(puncher, 8, 2.0f, 3.0f, amount)) {
            EXPECT_GE(gain, 0.0f);
            EXPECT_LE(gain, 1.0f);
        }
        Gains(puncher, 3, 30.0f, 3.0f, amount); // into a long impact phase
        // The same from the other side: the impact counter is well past 0.5 when the length drops.
        for (float gain : Gains(puncher, 8, 0.5f, 3.0f, amount)) {
            EXPECT_GE(gain, 0.0f);
            EXPECT_LE(gain, 1.0f);
        }
    }
}

// The puncher sample by sample, as plainly as it can be written.
struct ReferencePuncher {
    // Floats, because a phase can start with the fraction left over from the one before. The
    // counter of the phase that is not running stays at zero.
    float impactCounter = 0.0f;
    float preserveCounter = 0.0f;
    bool inImpact = false;

    void Process(VarnelStereoFrame* frames, int count, float impactLength, float preserveLength,
                 std::int32_t amount) {
        for (int i = 0; i < count; ++i) {
            float wI;
            float wP;
            if (inImpact && impactCounter > impactLength) {
                // Limited to 1 so that both weights stay within 0..1 even when the length has
                // dropped far below the counter.
                const float frac = std::min(impactCounter - impactLength, 1.0f);
                inImpact = false, impactCounter = 0.0f, preserveCounter = frac;
                wI = 1.0f - frac, wP = frac;
            } else if (inImpact) {
                impactCounter = impactCounter + 1.0f;
                wI = 1.0f, wP = 0.0f;
            } else if (preserveCounter > preserveLength) {
                const float frac = std::min(preserveCounter - preserveLength, 1.0f);
                inImpact = true, impactCounter = frac, preserveCounter = 0.0f;
                wI = frac, wP = 1.0f - frac;
            } else {
                preserveCounter = preserveCounter + 1.0f;
                wI = 0.0f, wP = 1.0f;
            }
            // The product is formed in double and rounded to float once. The two weighted terms
            // below are then added in float; regrouping either step could change the last bit, and
            // the test compares bits.
            const auto g = static_cast<float>(amount * std::ldexp(1.0, -16) * wI);
            frames[i].left = g * frames[i].left + wP * frames[i].left;
            frames[i].right = g * frames[i].right + wP * frames[i].right;
        }
    }
};

TEST(Puncher, MatchesTheSampleBySampleRuleToTheBit) {
    // A fixed seed, so a failing trial number can be run again.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    std::uniform_int_distribution<int> blockSize(1, 700);
    // Reaches below 0 and above 65536 on purpose: the reference does not clamp the amount, so the
    // puncher must not either.
    std::uniform_int_distribution<int> amountOf(-70000, 140000);
    // Lengths of every kind: fractional, whole, tiny, beyond 2^24 (counters stop moving there).
    const float lengths[] = {0.1f,   0.5f,    1.0f,     2.5f, 3.25f,  5.164f, 7.0f,
                             99.99f, 1234.5f, 44100.0f, 1e5f, 1.9e7f, 3e7f,   0.0f};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(lengths) - 1);

    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        TPuncher puncher;
        ReferencePuncher reference;
        float impact = lengths[pick(random)];
        float preserve = lengths[pick(random)];
        if (!(impact > 0.0f))
            impact = 2.0f;
        const std::int32_t amount = amountOf(random);
        for (int block = 0; block < 12; ++block) {
            if (block % 4 == 3) { // lengths change under a running counter
                // The added 0.5 keeps the impact length above zero, as the replacement by 2 does
                // at the start; preserve may be zero.
                impact = lengths[pick(random)] + 0.5f;
                preserve = lengths[pick(random)];
            }
            const int n = blockSize(random);
            std::vector<VarnelStereoFrame> frames(static_cast<std::size_t>(n));
            for (auto& frame : frames)
                frame = {sample(random), sample(random)};
            // Process works in place, so the reference needs its own copy of the input, taken
            // first.
            auto expected = frames;
            puncher.Process(frames.data(), n, impact, preserve, amount);
            reference.Process(expected.data(), n, impact, preserve, amount);
            for (int i = 0; i < n; ++i) {
                // Comparing the whole frame as 64 bits also tells +0 from -0, which a float
                // comparison would not.
                ASSERT_EQ(std::bit_cast<std::uint64_t>(frames[i]),
                          std::bit_cast<std::uint64_t>(expected[i]))
                    << "block " << block << " frame " << i << " lengths " << impact << "/"
                    << preserve;
            }
            // State is compared after each block, so a drift shows up even where the samples still
            // agree.
            ASSERT_EQ(puncher.InImpact(), reference.inImpact);
            ASSERT_EQ(puncher.ImpactCounter(), reference.impactCounter);
            ASSERT_EQ(puncher.PreserveCounter(), reference.preserveCounter);
        }
    }
}

TEST(Puncher, CountersThatStopMovingAt2To24MatchToo) {
    // An impact phase longer than 2^24 samples: the float counter sticks at 2^24 and the phase
    // never ends, in both.
    TPuncher puncher;
    ReferencePuncher reference;
    std::vector<VarnelStereoFrame> frames(1 << 20, {0.25f, -0.5f});
    auto expected = frames;
    // 17 blocks of 2^20 frames are 17825792 samples, enough to pass 2^24 = 16777216. There adding
    // 1 to a float rounds back to the same value, so 3e7 is never reached. The same buffers go
    // through each time, so errors would add up.
    for (int block = 0; block < 17; ++block) {
        puncher.Process(frames.data(), int(frames.size()), 3e7f, 0.3f, 20000);
        reference.Process(expected.data(), int(expected.size()), 3e7f, 0.3f, 20000);
    }
    EXPECT_EQ(puncher.ImpactCounter(), reference.impactCounter);
    EXPECT_EQ(puncher.ImpactCounter(), 16777216.0f);
    EXPECT_TRUE(puncher.InImpact());
    EXPECT_EQ(std::bit_cast<std::uint64_t>(frames.back()),
              std::bit_cast<std::uint64_t>(expected.back()));
}

TEST(Squarize, RoundsHalvesToEvenAndKeepsWhatHasNoInteger) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float steps;
        float in;
        float out;
    };
    // Samples are scaled by the steps, rounded and scaled back: 0.3 * 4 = 1.2 becomes 1, then
    // 0.25. 0.49999997 catches rounding by adding a half, which would give 1 in float. From 2^23
    // up floats have no fraction, so 9e6 must come back unchanged.
    const Case cases[] = {
        {1, 0.5f, 0.0f},        {1, 1.5f, 2.0f},
        {1, 2.5f, 2.0f},        {1, -1.5f, -2.0f},
        {1, 0.49999997f, 0.0f}, {1, 0.8f, 1.0f},
        {1, -0.8f, -1.0f},      {2, 0.25f, 0.0f},
        {2, 0.75f, 1.0f},       {4, 0.3f, 0.25f},
        {1, 1e30f, 1e30f},      {1, -inf, -inf},
        {1, 9e6f, 9e6f},        {1, 8388607.5f, 8388608.0f},
    };
    for (const Case& c : cases) {
        VarnelStereoFrame frame{c.in, c.in};
        Squarize(&frame, 1, c.steps);
        EXPECT_EQ(frame.left, c.out) << c.in << " in " << c.steps << " steps";
    }

    VarnelStereoFrame negativeHalf{-0.5f, -0.2f};
    Squarize(&negativeHalf, 1, 1.0f);
    // The bits are compared because -0 == +0 holds for floats and would hide the sign.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(negativeHalf.left), 0u) << "rounds to +0, not -0";
    EXPECT_EQ(std::bit_cast<std::uint32_t>(negativeHalf.right), 0u);

    VarnelStereoFrame nan{std::nanf(""), 0.0f};
    Squarize(&nan, 1, 3.0f);
    EXPECT_TRUE(std::isnan(nan.left));
}

} // namespace
} // namespace varnel
