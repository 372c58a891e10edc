/*
 * Tests small sample helpers: power, flushing, silence, splitting and joining stereo, and percent
 * text. Much of it is tables of inputs with exact results, compared as bit patterns where the sign
 * of a zero or a NaN pattern matters. The tests share no state, except that one switches the
 * process locale and puts it back.
 */
#include "dsp/SoundProcs.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace varnel {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

uint32_t Bits(float x) {
    return std::bit_cast<uint32_t>(x);
}

TEST(PowerSingle, FollowsTheEngineRules) {
    struct Case {
        float base;
        float exponent;
        float expected;
    };
    // A zero exponent gives 1 even for a zero base. The exponent in the third row is 1 - 2^-15, so
    // 2^15 shrinks by the factor 2^(-15/32768), about 0.99968, to 32757.6.
    const Case cases[] = {
        {44101.0f, 0.0f, 1.0f},
        {44101.0f, 1.0f, 44101.0f},
        {32768.0f, 0.999969482421875f, 32757.6035f},
        {0.0f, 0.0f, 1.0f},
        {0.0f, 0.5f, 0.0f},
        {0.5f, 0.25f, 0.8408964f},
        {2.0f, 10.0f, 1024.0f},
        // A negative base only has a power for a non-negative whole exponent.
        {-2.0f, 3.0f, -8.0f},
        {0.5f, kInf, 0.0f},
        {2.0f, kInf, kInf},
    };
    for (const auto& c : cases) {
        // There is no tolerance: a change of formula or precision that moves the last bit fails
        // here.
        EXPECT_EQ(Bits(PowerSingle(c.base, c.exponent)), Bits(c.expected))
            << c.base << " ^ " << c.exponent << " gave " << PowerSingle(c.base, c.exponent);
    }
}

TEST(PowerSingle, NegativeWholeExponentsTakeTheLogarithmPath) {
    // The integer power would give 0.25; exp(-2 * ln(-2)) has no value.
    EXPECT_TRUE(std::isnan(PowerSingle(-2.0f, -2.0f)));
    EXPECT_TRUE(std::isnan(PowerSingle(-2.0f, 2.5f)));
    EXPECT_TRUE(std::isnan(PowerSingle(2.0f, kNaN)));
}

TEST(FlushTiny, ZeroesOnlyMagnitudesBelowTwoToTheMinus24) {
    // About 5.96e-8, which is why 5e-8 is cleared and 6e-8 is kept. The limit itself stays, and
    // whatever is cleared becomes +0, even from a negative input.
    const float tiny = 0x1p-24f;
    struct Case {
        float in;
        float out;
    };
    const Case cases[] = {
        {5.0e-8f, 0.0f},    {-1.0e-30f, 0.0f},
        {-5.0e-8f, 0.0f},   {std::numeric_limits<float>::denorm_min(), 0.0f},
        {-0.0f, 0.0f},      {std::nextafter(tiny, 0.0f), 0.0f},
        {tiny, tiny},       {-tiny, -tiny},
        {6.0e-8f, 6.0e-8f}, {-6.0e-8f, -6.0e-8f},
        {1.0f, 1.0f},       {kInf, kInf},
        {-kInf, -kInf},
    };
    for (const auto& c : cases) {
        float x = c.in;
        FlushTiny(x);
        EXPECT_EQ(Bits(x), Bits(c.out)) << c.in;
    }
    // The last pattern is a signalling NaN. Arithmetic on it would normally set the quiet bit, so
    // an unchanged pattern shows the value was left alone.
    const float nanPatterns[] = {kNaN, -kNaN, std::bit_cast<float>(0x7F800001u)};
    for (const float nan : nanPatterns) {
        float x = nan;
        FlushTiny(x);
        EXPECT_EQ(Bits(x), Bits(nan));
    }
}

TEST(IsSilent, AcceptsValuesUpToTheThresholdInMagnitude) {
    std::vector<float> block = {1e-6f, -1e-6f, 0.0f, -0.0f, 5e-7f, -3e-45f, 1e-6f, -1e-6f};
    EXPECT_TRUE(IsSilent(block.data(), static_cast<int32_t>(block.size()), 1e-6f));
    EXPECT_TRUE(IsSilent(nullptr, 0, 1e-6f));

    // NaN has to count as loud. Ordered comparisons with it are false, so a test for magnitude >
    // threshold would let it through, while a negated <= does not.
    const float loud[] = {1.1e-6f, -1.1e-6f, std::nextafter(1e-6f, 1.0f), kInf, -kInf, kNaN, -kNaN};
    for (const float value : loud) {
        for (size_t at : {size_t{0}, size_t{3}, block.size() - 1}) {
            auto copy = block;
            copy[at] = value;
            EXPECT_FALSE(IsSilent(copy.data(), static_cast<int32_t>(copy.size()), 1e-6f))
                << value << " at " << at;
        }
    }
}

TEST(IsSilent, StopsAtTheCountAndHonoursOtherThresholds) {
    const float block[] = {0.0f, -0.0f, 0.5f};
    EXPECT_TRUE(IsSilent(block, 2, 0.0f));
    EXPECT_FALSE(IsSilent(block, 3, 0.0f));
    EXPECT_TRUE(IsSilent(block, 3, 0.5f));
    EXPECT_TRUE(IsSilent(block, 3, -0.5f)); // the sign of the threshold is dropped too
}

TEST(SplitJoinStereo, CopyRawBitPatternsBothWays) {
    const float signalling = std::bit_cast<float>(0x7FA00001u);
    const StereoFrame frames[] = {{1.0f, -2.0f}, {-0.0f, signalling}, {3e-45f, kInf}};
    // The fourth element lies beyond the count of 3 and must keep its value.
    float left[4] = {9.0f, 9.0f, 9.0f, 9.0f};
    float right[4] = {9.0f, 9.0f, 9.0f, 9.0f};
    SplitStereo(frames, {left, right}, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Bits(left[i]), Bits(frames[i].left));
        EXPECT_EQ(Bits(right[i]), Bits(frames[i].right));
    }
    EXPECT_EQ(left[3], 9.0f);
    EXPECT_EQ(right[3], 9.0f);

    StereoFrame joined[4] = {};
    joined[3] = {7.0f, 7.0f};
    JoinStereo(joined, {left, right}, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Bits(joined[i].left), Bits(frames[i].left));
        EXPECT_EQ(Bits(joined[i].right), Bits(frames[i].right));
    }
    EXPECT_EQ(joined[3].left, 7.0f);

    // With a count of 0 the pointers must not be touched, so null is accepted.
    SplitStereo(nullptr, {nullptr, nullptr}, 0);
    JoinStereo(nullptr, {nullptr, nullptr}, 0);
}

TEST(PercentText, RoundsHalfToEven) {
    struct Case {
        double x;
        const char* text;
    };
    // The tie rule applies to the value times 100: 12.5 goes to 12 and 37.5 to 38. A result that
    // rounds to zero loses its minus sign, so -0.005 reads 0%.
    const Case cases[] = {
        {1.0, "100%"},    {0.0, "0%"},      {0.125, "12%"},  {0.375, "38%"}, {0.025, "2%"},
        {0.015, "2%"},    {-0.125, "-12%"}, {-0.004, "0%"},  {-0.005, "0%"}, {1.005, "100%"},
        {12.34, "1234%"}, {0.999, "100%"},  {-1.5, "-150%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PercentText(c.x), c.text) << c.x;
    }
}

TEST(PercentText, IgnoresTheProcessLocale) {
    // Copied into a string because a later setlocale call may overwrite what the returned pointer
    // refers to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    }
    const std::string big = PercentText(12345.67);
    // Restored before the check, so that the tests after this one run in the locale they started
    // with.
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_EQ(big, "1234567%");
}

} // namespace
} // namespace varnel
