// Parameter changes inside a block against the same render split at the change, the flush
// without frames, and bypass.
#include "ParameterMapping.h"
#include "RenderSettings.h"
#include "TestSignal.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace varnel::vst3::test {

namespace {

using varnel::test::BitIdentical;
using varnel::test::TestSignal;

// Feeds one test signal through plug-in instances that get their parameter changes by different
// routes and expects the outputs to agree to the bit. RenderWith makes a fresh instance for each
// call and queues the busy settings at frame 0 before the caller's own points, so two of its
// renders differ only by what the callback adds. Tests that need uneven blocks, a call without
// frames or a single channel drive ProcessBlock themselves. In each case the settings have to
// arrive before the first frame is rendered, or the start would be heard with the defaults.
class Vst3Changes : public testing::Test {
protected:
    Vst3Library library_{BundleBinary()};
    const std::vector<VarnelStereoFrame> signal_ = TestSignal(8192, kRate);
};

// Renders the input in 512-frame blocks, the first one with these changes.
std::vector<VarnelStereoFrame>
RenderWith(const Vst3Library& library, const std::vector<VarnelStereoFrame>& input,
           const std::function<void(Vst3Instance&, ParameterChanges&)>& add) {
    Vst3Instance instance(library, kRate, 512);
    ParameterChanges changes;
    AddSettings(instance, changes);
    // The callback gets the instance too, because a raw value needs that instance's controller to
    // become a normalised one.
    add(instance, changes);
    return instance.Render(input, 512, &changes);
}

TEST_F(Vst3Changes, AChangeInsideABlockEqualsTheBlockSplitThere) {
    struct Change {
        v3_param_id id;
        std::int32_t offset;
        std::int32_t raw;
    };
    // One change; two parameters at different offsets; one queue with two points; a point at
    // the last frame.
    const std::vector<std::vector<Change>> cases = {
        {{0, 100, 40}},
        {{6, 37, 9000}, {4, 300, 2}},
        {{9, 10, 1000}, {9, 200, 20000}},
        {{1, 511, 0}},
    };
    // Eight whole blocks of 512. The loop over the later blocks passes 512 frames each time and
    // would run past the buffers if a remainder were left.
    const std::vector<VarnelStereoFrame> input(signal_.begin(), signal_.begin() + 4096);
    for (const auto& changes : cases) {
        SCOPED_TRACE(changes.front().offset);
        const auto inBlock = RenderWith(library_, input, [&](Vst3Instance& i, ParameterChanges& c) {
            for (const Change& change : changes)
                c.Add(change.id, change.offset, Normalised(i, change.id, change.raw));
        });

        // The same with the block split at each change point, the change at the start of a block.
        Vst3Instance split(library_, kRate, 512);
        std::vector<float> l(input.size()), r(input.size()), ol(input.size()), orr(input.size());
        for (std::size_t i = 0; i < input.size(); ++i) {
            l[i] = input[i].left;
            r[i] = input[i].right;
        }
        ParameterChanges first;
        AddSettings(split, first);
        std::int32_t at = 0;
        // The changes for the next piece to be rendered: first the settings, then whatever belongs
        // to the last split point.
        ParameterChanges* pending = &first;
        // Keeps each set alive on the heap, so pending stays valid when the vector grows.
        std::vector<std::unique_ptr<ParameterChanges>> later;
        for (const Change& change : changes) {
            // Renders up to the change and opens a new set there. Offsets 37 and 300 give the
            // pieces 0 to 37 with the settings, 37 to 300 with the first change and 300 to 512
            // with the second. A change at the point already reached joins the pending set instead
            // of causing an empty call.
            if (change.offset > at) {
                const float* in[2] = {l.data() + at, r.data() + at};
                float* out[2] = {ol.data() + at, orr.data() + at};
                split.ProcessBlock(in, out, change.offset - at, pending);
                at = change.offset;
                later.push_back(std::make_unique<ParameterChanges>());
                pending = later.back().get();
            }
            // Offset 0, because the piece that takes this set begins at the change's own frame.
            pending->Add(change.id, 0, Normalised(split, change.id, change.raw));
        }
        const float* in[2] = {l.data() + at, r.data() + at};
        float* out[2] = {ol.data() + at, orr.data() + at};
        // The rest of the first block. For the change at offset 511 this is a single frame.
        split.ProcessBlock(in, out, 512 - at, pending);
        for (std::int32_t b = 512; b < static_cast<std::int32_t>(input.size()); b += 512) {
            const float* bin[2] = {l.data() + b, r.data() + b};
            float* bout[2] = {ol.data() + b, orr.data() + b};
            split.ProcessBlock(bin, bout, 512, nullptr);
        }
        std::vector<VarnelStereoFrame> splitOutput(input.size());
        for (std::size_t i = 0; i < input.size(); ++i)
            splitOutput[i] = {ol[i], orr[i]};
        EXPECT_TRUE(BitIdentical(inBlock, splitOutput));

        // And the change does change the sound.
        const auto unchanged = RenderWith(library_, input, [](Vst3Instance&, ParameterChanges&) {});
        EXPECT_FALSE(BitIdentical(inBlock, unchanged));
    }
}

TEST_F(Vst3Changes, AFlushWithoutFramesTakesTheChanges) {
    const std::vector<VarnelStereoFrame> input(signal_.begin(), signal_.begin() + 4096);
    const auto direct = RenderWith(library_, input, [](Vst3Instance&, ParameterChanges&) {});

    Vst3Instance flushed(library_, kRate, 512);
    ParameterChanges settings;
    AddSettings(flushed, settings);
    ASSERT_EQ(flushed.ProcessBlock(nullptr, nullptr, 0, &settings), V3_OK);
    // This render gets no changes, so the settings can reach it only through the flush.
    EXPECT_TRUE(BitIdentical(flushed.Render(input, 512, nullptr), direct));
}

TEST_F(Vst3Changes, FullyBypassedTheOutputIsTheInput) {
    const std::vector<VarnelStereoFrame>& input = signal_;
    const auto bypassed = RenderWith(library_, input, [](Vst3Instance&, ParameterChanges& c) {
        c.Add(ParameterMapping::kBypassId, 0, 1.0);
    });
    // The comparison starts at frame 0, so bypass sent with the very first block has to hold from
    // there, without a fade out of the processed signal.
    EXPECT_TRUE(BitIdentical(bypassed, input));
}

// Mono in and out: the module gets the channel on both inputs; its two outputs are then the
// same, and the mono output is that.
TEST_F(Vst3Changes, MonoIsTheStereoRenderOfOneChannelOnBoth) {
    std::vector<VarnelStereoFrame> twice(signal_.size());
    std::vector<float> mono(signal_.size());
    for (std::size_t i = 0; i < signal_.size(); ++i) {
        mono[i] = signal_[i].left;
        twice[i] = {mono[i], mono[i]};
    }
    const auto stereo = RenderWith(library_, twice, [](Vst3Instance&, ParameterChanges&) {});

    Vst3Instance instance(library_, kRate, 512);
    // The instance comes up active, and a new arrangement is taken only while it is not.
    instance.SetActive(false);
    v3_speaker_arrangement arrangement = V3_SPEAKER_M;
    ASSERT_EQ(instance.ProcessorTable().set_bus_arrangements(instance.Processor(), &arrangement, 1,
                                                             &arrangement, 1),
              V3_OK);
    v3_bus_info bus{};
    ASSERT_EQ(
        instance.ComponentTable().get_bus_info(instance.Component(), V3_AUDIO, V3_OUTPUT, 0, &bus),
        V3_OK);
    EXPECT_EQ(bus.channel_count, 1);
    instance.SetActive(true);
    ParameterChanges settings;
    AddSettings(instance, settings);
    std::vector<float> out(mono.size());
    for (std::size_t at = 0; at < mono.size(); at += 512) {
        const float* in[1] = {mono.data() + at};
        float* outs[1] = {out.data() + at};
        // Only the first block carries the settings; the last argument matches the one channel
        // pointer in each array.
        ASSERT_EQ(instance.ProcessBlock(in, outs, 512, at == 0 ? &settings : nullptr, 1), V3_OK);
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        ASSERT_EQ(stereo[i].left, stereo[i].right) << i;
        ASSERT_EQ(out[i], stereo[i].left) << i;
    }
}

} // namespace

} // namespace varnel::vst3::test
