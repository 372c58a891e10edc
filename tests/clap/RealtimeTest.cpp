// process() under the validator's real-time interposer: no allocation, lock, sleep or file call
// on the audio thread, with events, bypass changes and odd block lengths.
#include "ClapHost.h"
#include "InterposerCounts.h"
#include "RenderSettings.h"

#include <gtest/gtest.h>

namespace varnel::clap::test {

namespace {

TEST(ClapRealtime, ProcessAllocatesNothingAndTakesNoLock) {
    const varnel::test::InterposerCounts interposer;
    if (!interposer.Available())
        GTEST_SKIP() << "the real-time interposer is not preloaded (sanitizer build)";

    ClapLibrary library;
    TestClapHost host;
    ClapInstance plugin(library, host);
    ASSERT_TRUE(plugin.Activate(44100, 1, 4096));
    const auto input = TestSignal(4096, 44100);
    std::vector<float> left(4096), right(4096), outLeft(4096), outRight(4096);
    for (std::size_t i = 0; i < input.size(); ++i) {
        left[i] = input[i].left;
        right[i] = input[i].right;
    }
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    // The host's lists and the first block's growth happen outside the watched calls.
    ASSERT_EQ(plugin.Process(in, out, 4096), CLAP_PROCESS_CONTINUE);

    // A state loaded while active is restored by the audio thread, at the next block's start.
    const auto saved = plugin.Save();
    ASSERT_TRUE(saved);
    for (int round = 0; round < 8; ++round) {
        if (round == 3) {
            ASSERT_TRUE(plugin.Load(*saved));
        }
        const std::vector<EventBytes> events = {
            ParamValueEvent(0, 8, round % 4),
            ParamValueEvent(3, 10, 1000.0 * round),
            ParamValueEvent(17, 3, round % 2),
            ParamValueEvent(400, 6, 8000.0 * round),
            ParamValueEvent(401, kBypass, round % 3 == 2 ? 1 : 0),
        };
        const std::uint32_t frames =
            round % 2 ? 4096u : 1u + 401u * static_cast<std::uint32_t>(round);
        ClapInstance::PreparedCall call(plugin, in, out, frames, events);
        clap_process_status status = CLAP_PROCESS_ERROR;
        const auto calls = interposer.During([&] {
            // A transport jump: the host resets the plug-in on the audio thread.
            if (round == 5)
                plugin.Raw()->reset(plugin.Raw());
            status = call.Run();
        });
        ASSERT_EQ(status, CLAP_PROCESS_CONTINUE);
        for (std::size_t k = 0; k < calls.size(); ++k)
            EXPECT_EQ(calls[k], 0)
                << varnel::test::InterposerCounts::kNames[k] << " in round " << round;
    }
}

} // namespace

} // namespace varnel::clap::test
