// The pieces every plug-in standard's adapter shares, against the real module: chunking at change
// points, the state and its wrapping, and the core's render.
#include "AdapterCore.h"
#include "BlockSplitter.h"
#ifndef _WIN32
#include "InterposerCounts.h"
#endif
#include "ModuleLoader.h"
#include "StateBlob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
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

struct Setting {
    const char* name;
    std::int32_t value;
};

void Apply(const AdapterCore& core, const std::vector<Setting>& settings) {
    for (const Setting& s : settings) {
        const ParameterInfo* p = core.Catalog().Find(s.name);
        ASSERT_NE(p, nullptr) << s.name;
        core.SetParameter(p->index, s.value);
    }
}

// Tones and noise, loud enough to leave something in every filter and the puncher.
struct Signal {
    std::vector<float> left, right;
    explicit Signal(std::uint32_t frames, std::uint32_t seed) : left(frames), right(frames) {
        std::uint32_t noise = seed;
        for (std::uint32_t i = 0; i < frames; ++i) {
            noise = noise * 1664525u + 1013904223u;
            const float n = static_cast<float>(noise >> 8) / 16777216.0f - 0.5f;
            left[i] = 0.6f * std::sin(0.07f * static_cast<float>(i)) + 0.3f * n;
            right[i] = 0.5f * std::sin(0.011f * static_cast<float>(i)) - 0.3f * n;
        }
    }
};

// How two renders differ: in how many samples, by how much at most, and up to which frame.
struct Difference {
    std::size_t samples = 0;
    float largest = 0;
    std::size_t lastFrame = 0;
};

std::ostream& operator<<(std::ostream& out, const Difference& d) {
    return out << d.samples << " samples differ, by up to " << d.largest << ", until frame "
               << d.lastFrame;
}

Difference Compare(const std::vector<float>& a, const std::vector<float>& b) {
    Difference d;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] == b[i])
            continue;
        ++d.samples;
        d.largest = std::max(d.largest, std::abs(a[i] - b[i]));
        d.lastFrame = std::max(d.lastFrame, i % (a.size() / 2));
    }
    return d;
}

std::vector<float> Render(AdapterCore& core, const Signal& in) {
    const auto frames = static_cast<std::uint32_t>(in.left.size());
    std::vector<float> out(2 * frames);
    core.Render({in.left.data(), in.right.data(), out.data(), out.data() + frames}, frames, true);
    return out;
}

// Activation, as a host does it between two exports of the same range, gives what a fresh
// instance with the same parameters gives: the filters and the puncher keep nothing of the
// audio before it.
TEST(AdapterCore, AnActivatedInstanceRendersAsAFreshOne) {
    struct Case {
        std::string name;
        std::vector<Setting> settings;
    };
    std::vector<Case> cases;
    for (std::int32_t type = 0; type < 5; ++type) {
        for (std::int32_t position = 0; position < 2; ++position)
            cases.push_back({"filter type " + std::to_string(type) + (position ? " post" : " pre"),
                             {{"Filter On/Off", 1},
                              {"Filter type", type},
                              {"Filter Position", position},
                              {"Filter Cutoff", 30000},
                              {"Filter Resonance", 60000},
                              {"Steps", position ? 30000 : 65536}}});
    }
    cases.push_back({"puncher", {{"Relation", 1}, {"Preserve", 30000}, {"Amount", 0}}});
    cases.push_back({"puncher and filter",
                     {{"Relation", 2},
                      {"Preserve", 28000},
                      {"Amount", 6000},
                      {"Filter On/Off", 1},
                      {"Filter type", 4},
                      {"Filter Resonance", 62000}}});

    const Signal before(6000, 1);
    const Signal after(3000, 2);
    for (const Case& c : cases) {
        AdapterCore used(BundleFolder(), 48000, 512);
        Apply(used, c.settings);
        Render(used, before);
        used.Activate();

        AdapterCore fresh(BundleFolder(), 48000, 512);
        Apply(fresh, c.settings);
        fresh.Activate(); // as a host activates before its first block
        const Difference d = Compare(Render(used, after), Render(fresh, after));
        EXPECT_EQ(d.samples, 0u) << c.name << ": " << d;
        EXPECT_EQ(used.SaveState(), fresh.SaveState()) << c.name;

        // A second activation, right after the first, is as exact.
        Render(used, before);
        used.Activate();
        AdapterCore third(BundleFolder(), 48000, 512);
        Apply(third, c.settings);
        const Difference again = Compare(Render(used, after), Render(third, after));
        EXPECT_EQ(again.samples, 0u) << c.name << ", again: " << again;
    }
}

#ifndef _WIN32
// With the validator's interposer preloaded (plain builds), the reset that a standard calls on
// the audio thread is watched for allocations, locks, sleeps and file or socket calls.
TEST(AdapterCoreRealtime, ResetAndRenderAllocateNothing) {
    const test::InterposerCounts interposer;
    if (!interposer.Available())
        GTEST_SKIP() << "the real-time interposer is not preloaded";

    AdapterCore core(BundleFolder(), 44100, 256);
    Apply(core, {{"Filter On/Off", 1}, {"Relation", 1}});
    const Signal in(1000, 3);
    std::vector<float> out(2000);
    const StereoBuffers buffers{in.left.data(), in.right.data(), out.data(), out.data() + 1000};
    const std::vector<std::uint32_t> points = {100, 700};
    for (int round = 0; round < 4; ++round) {
        bool exact = false;
        const auto calls = interposer.During([&] {
            core.Render(buffers, 1000, round != 2, points,
                        [&](std::uint32_t offset) { core.SetParameter(0, 64 + offset % 64); });
            exact = core.Reset();
        });
        EXPECT_EQ(exact, round % 2 == 0) << "round " << round;
        for (std::size_t k = 0; k < calls.size(); ++k)
            EXPECT_EQ(calls[k], 0) << test::InterposerCounts::kNames[k] << " in round " << round;
        if (round % 2)
            core.PrepareFresh(); // off the audio thread
    }
}
#endif

} // namespace
} // namespace varnel::host
