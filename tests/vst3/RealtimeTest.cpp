// With the validator's interposer preloaded (plain builds), process() is watched for allocations,
// locks, sleeps and file or socket calls while parameters, bypass and block lengths change.
#include "InterposerCounts.h"
#include "ParameterMapping.h"
#include "TestSignal.h"
#include "Vst3Host.h"

#include <gtest/gtest.h>

namespace varnel::vst3::test {

namespace {

TEST(Vst3Realtime, ProcessAllocatesNothingAndTakesNoLock) {
    const varnel::test::InterposerCounts interposer;
    if (!interposer.Available())
        GTEST_SKIP() << "the real-time interposer is not preloaded (sanitizer build)";

    const Vst3Library library(BundleBinary());
    Vst3Instance instance(library, 44100, 5000);
    const auto input = varnel::test::TestSignal(5000, 44100);
    std::vector<float> left(input.size()), right(input.size()), outLeft(input.size()),
        outRight(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        left[i] = input[i].left;
        right[i] = input[i].right;
    }
    const float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    instance.ProcessBlock(in, out, 5000, nullptr);
    const std::vector<std::uint8_t> state = instance.State();

    for (int round = 0; round < 8; ++round) {
        const auto frames = round % 2 ? 5000 : 1 + 97 * round;
        // Made before the watched call, as a host keeps its queues ready.
        ParameterChanges changes;
        changes.Add(8, 0, (round % 4) / 3.0);
        changes.Add(10, frames / 2, round / 8.0);
        changes.Add(3, frames / 3, round % 2);
        changes.Add(6, 0, round / 8.0);
        changes.Add(6, frames - 1, 1.0 - round / 8.0);
        changes.Add(ParameterMapping::kBypassId, frames / 4, round % 3 == 2 ? 1.0 : 0.0);
        // A state set while active is stored by the next block.
        if (round % 4 == 3) {
            ASSERT_EQ(instance.Restore(state), V3_OK);
        }
        v3_result result = V3_INTERNAL_ERR;
        const auto calls =
            interposer.During([&] { result = instance.ProcessBlock(in, out, frames, &changes); });
        EXPECT_EQ(result, V3_OK);
        for (std::size_t k = 0; k < calls.size(); ++k)
            EXPECT_EQ(calls[k], 0)
                << varnel::test::InterposerCounts::kNames[k] << " in round " << round;
    }
}

} // namespace

} // namespace varnel::vst3::test
