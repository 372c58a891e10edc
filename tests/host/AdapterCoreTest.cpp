// The pieces every plug-in standard's adapter shares, against the real module: chunking at change
// points, the state and its wrapping, and the core's render.
#include "AdapterCore.h"
#include "BlockSplitter.h"
#include "ModuleLoader.h"
#include "StateBlob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <utility>
#include <vector>

namespace varnel::host {
namespace {

// The build's library folder holds the module and its runtime, as a bundle does.
std::string BundleFolder() {
    return std::filesystem::path(ModuleLoader::DefaultModulePath()).parent_path().string();
}

using Chunks = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

Chunks Split(std::uint32_t frames, std::uint32_t maxChunk, std::vector<std::uint32_t> points) {
    Chunks chunks;
    BlockSplitter(maxChunk).Split(frames, points, [&](std::uint32_t offset, std::uint32_t length) {
        chunks.emplace_back(offset, length);
    });
    return chunks;
}

TEST(BlockSplitter, ChunksAreAtMostTheBlockSizeAndStartAtEveryChangePoint) {
    struct Case {
        std::uint32_t frames;
        std::uint32_t maxChunk;
        std::vector<std::uint32_t> points;
        Chunks expected;
    };
    const std::vector<Case> cases = {
        {0, 64, {}, {}},
        {64, 64, {}, {{0, 64}}},
        {150, 64, {}, {{0, 64}, {64, 64}, {128, 22}}},
        {100, 64, {10, 70}, {{0, 10}, {10, 60}, {70, 30}}},
        // 0, repeats and points at or past the end start nothing of their own.
        {100, 512, {0, 30, 30, 100, 400}, {{0, 30}, {30, 70}}},
        // A point inside a long stretch splits it, and the block size still holds after it.
        {200, 64, {100}, {{0, 64}, {64, 36}, {100, 64}, {164, 36}}},
        {3, 1, {2}, {{0, 1}, {1, 1}, {2, 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Split(c.frames, c.maxChunk, c.points), c.expected)
            << c.frames << " frames in chunks of " << c.maxChunk;
}

TEST(StateBlob, WrapsAndUnwrapsAndRefusesWhatIsNotOurs) {
    StateBytes state(kStateSize);
    for (std::size_t i = 0; i < state.size(); ++i)
        state[i] = static_cast<std::uint8_t>(i * 7);
    const StateBytes blob = WrapState(state);
    EXPECT_EQ(UnwrapState(blob), state);

    StateBytes trailing = blob;
    trailing.push_back(9);
    EXPECT_EQ(UnwrapState(trailing), state) << "bytes after the state are another's";

    StateBytes foreign = blob;
    foreign[0] = 'X';
    StateBytes later = blob;
    SetStateWord(later, 1, 2);
    StateBytes longer = blob;
    SetStateWord(longer, 2, static_cast<std::int32_t>(kStateSize + 1));
    const StateBytes cut(blob.begin(), blob.end() - 1);
    const StateBytes header(blob.begin(), blob.begin() + 11);
    for (const StateBytes& bad : {foreign, later, longer, cut, header, StateBytes{}})
        EXPECT_FALSE(UnwrapState(bad).has_value()) << bad.size() << " bytes";
}

TEST(StateBlob, ARefusedStateChangesNothing) {
    AdapterCore core(BundleFolder(), 48000, 512);
    core.SetParameter(0, 100);
    const StateBytes before = core.SaveState();
    ASSERT_EQ(before.size(), kStateSize);
    ASSERT_EQ(StateWord(before, ParameterWord(0)), 100);

    StateBytes other = before;
    SetStateWord(other, ParameterWord(0), 50);
    StateBytes foreign = other;
    SetStateWord(foreign, 0, 1);
    StateBytes shorter(other.begin(), other.end() - 4);
    StateBytes longer = other;
    longer.push_back(0);
    for (const StateBytes& bad : {foreign, shorter, longer}) {
        EXPECT_FALSE(core.RestoreState(bad)) << bad.size() << " bytes";
        EXPECT_EQ(core.SaveState(), before);
    }
    EXPECT_TRUE(core.RestoreState(other));
    EXPECT_EQ(core.Parameter(0), 50);
}

// A change applied at a change point gives what two renders with the change between them give.
TEST(AdapterCore, AChangeAtAChangePointTakesEffectThere) {
    constexpr std::uint32_t kFrames = 1000;
    constexpr std::uint32_t kAt = 333;
    std::vector<float> left(kFrames), right(kFrames);
    for (std::uint32_t i = 0; i < kFrames; ++i) {
        left[i] = 0.5f * std::sin(0.05f * static_cast<float>(i));
        right[i] = 0.5f * std::cos(0.031f * static_cast<float>(i));
    }
    AdapterCore split(BundleFolder(), 44100, 256);
    AdapterCore reference(BundleFolder(), 44100, 256);
    const int filterOn = split.Catalog().Find("Filter On/Off")->index;
    const int cutoff = split.Catalog().Find("Filter Cutoff")->index;
    split.SetParameter(filterOn, 1);
    reference.SetParameter(filterOn, 1);

    std::vector<float> outLeft(kFrames), outRight(kFrames);
    const std::vector<std::uint32_t> points = {kAt};
    std::vector<std::uint32_t> offsets;
    split.Render({left.data(), right.data(), outLeft.data(), outRight.data()}, kFrames, true,
                 points, [&](std::uint32_t offset) {
                     offsets.push_back(offset);
                     if (offset == kAt)
                         split.SetParameter(cutoff, 20000);
                 });
    EXPECT_EQ(offsets, (std::vector<std::uint32_t>{0, 256, 333, 589, 845}));

    std::vector<float> refLeft(kFrames), refRight(kFrames);
    reference.Render({left.data(), right.data(), refLeft.data(), refRight.data()}, kAt, true);
    reference.SetParameter(cutoff, 20000);
    reference.Render(
        {left.data() + kAt, right.data() + kAt, refLeft.data() + kAt, refRight.data() + kAt},
        kFrames - kAt, true);
    EXPECT_EQ(outLeft, refLeft);
    EXPECT_EQ(outRight, refRight);
}

} // namespace
} // namespace varnel::host
