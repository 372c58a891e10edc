// The plug-in's output against the module itself, to the bit: with parameter events inside
// blocks, in place, and bypassed.
#include "ClapHost.h"
#include "RenderSettings.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace varnel::clap::test {

namespace {

// A change at frame k of a block is heard from frame k on: the same as the module rendering k
// frames, taking the change, and rendering the rest.
TEST(ClapEvents, AChangeInsideABlockEqualsTheSplitRender) {
    ClapLibrary library;
    TestClapHost host;
    const auto input = TestSignal(4 * 1024, 44100);
    for (const std::uint32_t k : {0u, 1u, 300u, 1023u}) {
        ClapInstance plugin(library, host);
        ASSERT_TRUE(plugin.Activate(44100, 1, 1024));
        ModuleReference module(44100, 1024);
        // Block 2 carries changes at k: a filter switched on at a cutoff, and Steps.
        std::vector<EventBytes> events;
        for (const Setting& s : {Setting{3, 1}, Setting{6, 20000}, Setting{2, 9000}})
            events.push_back(ParamValueEvent(2048 + k, s.id, s.value));
        const std::uint32_t blocks[] = {1024};
        const auto output = plugin.Render(input, blocks, events);

        const std::vector<VarnelStereoFrame> before(input.begin(), input.begin() + 2048 + k);
        const std::vector<VarnelStereoFrame> after(input.begin() + 2048 + k, input.end());
        const std::uint32_t split[] = {1024, 1024, k, 1024 - k, 1024, 1024};
        auto expected = module.Render(before, std::span(split, k ? 3 : 2));
        module.Store(3, 1);
        module.Store(6, 20000);
        module.Store(2, 9000);
        const std::uint32_t rest[] = {1024 - k, 1024, 1024};
        const auto tail = module.Render(after, rest);
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_TRUE(BitIdentical(output, expected)) << "k = " << k;
    }
}

TEST(ClapEvents, InPlaceBuffersGiveTheSameOutput) {
    ClapLibrary library;
    TestClapHost host;
    ClapInstance separate(library, host);
    ClapInstance inPlace(library, host);
    const auto input = TestSignal(8192, 44100);
    for (ClapInstance* p : {&separate, &inPlace}) {
        p->Flush(SettingEvents(kSettings, 0));
        ASSERT_TRUE(p->Activate(44100, 1, 256));
    }
    const std::uint32_t block[] = {256};
    const auto expected = separate.Render(input, block);

    std::vector<float> left(input.size()), right(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        left[i] = input[i].left;
        right[i] = input[i].right;
    }
    std::vector<VarnelStereoFrame> output(input.size());
    for (std::size_t done = 0; done < input.size(); done += 256) {
        float* channels[2] = {left.data() + done, right.data() + done};
        ASSERT_EQ(inPlace.Process(channels, channels, 256), CLAP_PROCESS_CONTINUE);
    }
    for (std::size_t i = 0; i < input.size(); ++i)
        output[i] = {left[i], right[i]};
    EXPECT_TRUE(BitIdentical(output, expected));
}

TEST(ClapEvents, FullyBypassedTheOutputIsTheInputAndSilenceIsFlagged) {
    ClapLibrary library;
    TestClapHost host;
    ClapInstance plugin(library, host);
    plugin.Flush(SettingEvents(kSettings, 0));
    ASSERT_TRUE(plugin.Activate(44100, 1, 512));
    const auto input = TestSignal(44100, 44100);
    const std::uint32_t block[] = {512};
    // Bypassed from the first frame on, without a fade: nothing was playing yet.
    const auto output = plugin.Render(input, block, {ParamValueEvent(0, kBypass, 1)});
    const std::vector<VarnelStereoFrame> tail(output.begin() + 4410, output.end());
    const std::vector<VarnelStereoFrame> inputTail(input.begin() + 4410, input.end());
    EXPECT_TRUE(BitIdentical(tail, inputTail));

    std::vector<float> zeros(512, 0.0f), outLeft(512, 1.0f), outRight(512, 1.0f);
    float* in[2] = {zeros.data(), zeros.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    ASSERT_EQ(plugin.Process(in, out, 512), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(plugin.LastConstantMask(), 3u);
    std::vector<float> tone(512, 0.25f);
    float* loud[2] = {tone.data(), zeros.data()};
    ASSERT_EQ(plugin.Process(loud, out, 512), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(plugin.LastConstantMask(), 2u);
}

// reset() on the audio thread: what follows is what a fresh instance with the same values plays,
// the filters' and the puncher's memory of the earlier audio gone.
TEST(ClapEvents, AResetPlaysOnAsAFreshInstance) {
    ClapLibrary library;
    TestClapHost host;
    const auto input = TestSignal(4 * 4096, 44100);
    const std::vector<VarnelStereoFrame> first(input.begin(), input.begin() + 2 * 4096);
    const std::vector<VarnelStereoFrame> second(input.begin() + 2 * 4096, input.end());
    const std::uint32_t block[] = {512};
    ClapInstance played(library, host);
    played.Flush(SettingEvents(kSettings, 0));
    ASSERT_TRUE(played.Activate(44100, 1, 512));
    played.Render(first, block);
    played.Raw()->reset(played.Raw());
    const auto afterReset = played.Render(second, block);

    ClapInstance fresh(library, host);
    fresh.Flush(SettingEvents(kSettings, 0));
    ASSERT_TRUE(fresh.Activate(44100, 1, 512));
    EXPECT_TRUE(BitIdentical(afterReset, fresh.Render(second, block)));
}

// Bypass while playing crossfades to the input over 5 ms, and back: no step between blocks, the
// input to the bit once faded out, the module's output to the bit once faded in.
TEST(ClapEvents, BypassFadesInAndOutWithoutAClick) {
    ClapLibrary library;
    TestClapHost host;
    const auto input = TestSignal(3 * 8192, 44100);
    const std::uint32_t block[] = {512};
    ClapInstance reference(library, host);
    reference.Flush(SettingEvents(kSettings, 0));
    ASSERT_TRUE(reference.Activate(44100, 1, 512));
    const auto wet = reference.Render(input, block);

    ClapInstance plugin(library, host);
    plugin.Flush(SettingEvents(kSettings, 0));
    ASSERT_TRUE(plugin.Activate(44100, 1, 512));
    constexpr std::uint32_t kOff = 5000;
    constexpr std::uint32_t kFade = 221; // 5 ms at 44.1 kHz, and one frame to land
    const auto output = plugin.Render(input, block, {ParamValueEvent(kOff, kBypass, 1)});
    for (std::size_t i = 0; i < output.size(); ++i) {
        const VarnelStereoFrame& o = output[i];
        if (i < kOff) {
            ASSERT_EQ(o.left, wet[i].left) << i;
        } else if (i >= kOff + kFade) {
            ASSERT_EQ(o.left, input[i].left) << i;
            ASSERT_EQ(o.right, input[i].right) << i;
        } else {
            const float low = std::min(wet[i].left, input[i].left) - 1e-6f;
            const float high = std::max(wet[i].left, input[i].left) + 1e-6f;
            ASSERT_TRUE(o.left >= low && o.left <= high) << "a mix of the two at " << i;
        }
    }
    EXPECT_EQ(plugin.Value(kBypass), 1);
}

} // namespace

} // namespace varnel::clap::test
