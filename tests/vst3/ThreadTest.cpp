// The host's two threads at once: process() with automation on an audio thread while the
// user-interface thread saves and restores state and asks for texts and values. No crash, no
// deadlock, and (in the ThreadSanitizer build) no race.
#include "RenderSettings.h"
#include "TestSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace varnel::vst3::test {

namespace {

TEST(Vst3Threads, ProcessesWhileTheUserInterfaceThreadWorks) {
    const Vst3Library library(BundleBinary());
    Vst3Instance instance(library, kRate, 256);
    const std::vector<std::uint8_t> state = instance.State();
    const auto input = varnel::test::TestSignal(256, kRate);
    std::vector<float> left(256), right(256), outLeft(256), outRight(256);
    for (std::size_t i = 0; i < input.size(); ++i) {
        left[i] = input[i].left;
        right[i] = input[i].right;
    }
    std::vector<std::unique_ptr<ParameterChanges>> automation;
    for (int k = 0; k < 8; ++k) {
        automation.push_back(std::make_unique<ParameterChanges>());
        automation.back()->Add(6, 0, k / 8.0);
        automation.back()->Add(10, 100, 1.0 - k / 8.0);
        automation.back()->Add(8, 200, (k % 4) / 3.0);
    }

    std::atomic<bool> done{false};
    std::thread audio([&] {
        const float* in[2] = {left.data(), right.data()};
        float* out[2] = {outLeft.data(), outRight.data()};
        for (int block = 0; !done.load(); ++block)
            instance.ProcessBlock(in, out, 256, automation[block % 8].get());
    });
    const auto& ctrl = instance.ControllerTable();
    for (int round = 0; round < 200; ++round) {
        EXPECT_EQ(instance.Restore(state), V3_OK);
        EXPECT_EQ(instance.State().size(), state.size());
        v3_str_128 text{};
        ctrl.get_parameter_string_for_value(instance.Controller(), 10, round / 200.0, text);
        ctrl.set_parameter_normalised(instance.Controller(), 6, round / 200.0);
    }
    done.store(true);
    audio.join();
}

} // namespace

} // namespace varnel::vst3::test
