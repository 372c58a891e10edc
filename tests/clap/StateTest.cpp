// The state through CLAP's streams: the module's 52 bytes behind a header of ours, carried
// whole through short writes and reads, and refused without a change when truncated, foreign
// or failing.
#include "ClapHost.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace varnel::clap::test {

namespace {

constexpr std::size_t kModuleStateSize = 52;

class ClapState : public testing::Test {
protected:
    ClapLibrary library_;
    TestClapHost host_;

    static void Change(ClapInstance& plugin) {
        plugin.Flush({ParamValueEvent(0, 2, 21000), ParamValueEvent(0, 4, 3),
                      ParamValueEvent(0, 10, 31000), ParamValueEvent(0, 8, 2),
                      ParamValueEvent(0, 6, 12345)});
    }
    static std::vector<double> Values(const ClapInstance& plugin) {
        std::vector<double> values;
        for (clap_id id = 0; id < 12; ++id)
            values.push_back(plugin.Value(id));
        return values;
    }
};

TEST_F(ClapState, SavedIntoAFreshInstanceAndSavedAgainIsIdentical) {
    ClapInstance a(library_, host_);
    Change(a);
    const auto saved = a.Save();
    ASSERT_TRUE(saved);
    ModuleReference module(44100, 512);
    for (auto [index, value] : {std::pair{2, 21000}, {4, 3}, {10, 31000}, {8, 2}, {6, 12345}})
        module.Store(index, value);
    const auto blob = module.State();
    ASSERT_EQ(blob.size(), kModuleStateSize);
    ASSERT_GT(saved->size(), kModuleStateSize);
    EXPECT_TRUE(std::equal(blob.begin(), blob.end(), saved->end() - kModuleStateSize))
        << "the module's own state follows the header";

    ClapInstance b(library_, host_);
    ASSERT_TRUE(b.Load(*saved));
    EXPECT_EQ(Values(b), Values(a));
    EXPECT_EQ(b.Save(), saved);
}

// Loaded while active, the state reaches the module at the audio thread's next block; until then
// the host reads and saves the loaded values.
TEST_F(ClapState, LoadedWhileActiveItIsTakenAtTheNextBlock) {
    ClapInstance a(library_, host_);
    Change(a);
    const auto saved = a.Save();
    ClapInstance b(library_, host_);
    ASSERT_TRUE(b.Activate(48000, 1, 128));
    ASSERT_TRUE(b.Load(*saved));
    EXPECT_EQ(Values(b), Values(a));
    EXPECT_EQ(b.Save(), saved);
    std::vector<float> left(128, 0.2f), right(128, 0.2f);
    float* channels[2] = {left.data(), right.data()};
    ASSERT_EQ(b.Process(channels, channels, 128), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(Values(b), Values(a));
    EXPECT_EQ(b.Save(), saved);
    EXPECT_GE(host_.Rescans(), 1) << "the host rescans the values";
}

TEST_F(ClapState, ShortWritesAndShortReadsCarryItWhole) {
    ClapInstance a(library_, host_);
    Change(a);
    const auto whole = a.Save();
    for (const std::size_t chunk : {1u, 3u, 7u}) {
        EXPECT_EQ(a.Save(chunk), whole) << "writes of " << chunk;
        ClapInstance b(library_, host_);
        ASSERT_TRUE(b.Load(*whole, chunk)) << "reads of " << chunk;
        EXPECT_EQ(Values(b), Values(a));
    }
}

TEST_F(ClapState, ATruncatedForeignOrFailingStreamChangesNothing) {
    ClapInstance source(library_, host_);
    Change(source);
    const auto saved = *source.Save();
    ClapInstance target(library_, host_);
    const auto before = Values(target);

    std::vector<std::vector<std::uint8_t>> refused;
    refused.emplace_back();
    refused.emplace_back(saved.begin(), saved.end() - 1);
    refused.emplace_back(saved.begin(), saved.begin() + 4);
    auto foreign = saved;
    foreign[0] ^= 0x5a;
    refused.push_back(foreign);
    auto newer = saved;
    newer[4] += 1; // a later version of the header
    refused.push_back(newer);
    // The module's format word, which is zero in every state it writes.
    auto badFormat = saved;
    badFormat[saved.size() - kModuleStateSize] = 1;
    refused.push_back(badFormat);
    for (std::size_t i = 0; i < refused.size(); ++i) {
        EXPECT_FALSE(target.Load(refused[i])) << "case " << i;
        EXPECT_EQ(Values(target), before) << "case " << i;
    }
    EXPECT_FALSE(target.Load(saved, 5, saved.size() - 10)) << "a read error";
    EXPECT_EQ(Values(target), before);
}

} // namespace

} // namespace varnel::clap::test
