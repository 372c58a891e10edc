// The adapter run through liblilv against the module run directly: the same output to the bit
// at every block size, rate and feature set a host may choose.
#include "BundleReference.h"
#include "InterposerCounts.h"
#include "Lv2Host.h"
#include "PortLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <utility>

namespace varnel::lv2::test {

namespace {

// One control port by its symbol and a whole number for it. The adapter gets the number as a float
// through its port, the module gets it as an integer through a store.
struct Setting {
    const char* symbol;
    std::int32_t value;
};

// Only the host's control values change here. The plug-in reads them at its next run, so several
// settings written in a row arrive together.
void Apply(Instance& instance, const std::vector<Setting>& settings) {
    for (const Setting& s : settings)
        instance.Set(s.symbol, static_cast<float>(s.value));
}

// The adapter forwards changed ports in port order, whatever order the host wrote them in.
void ApplyInPortOrder(const World& world, ModuleReference& module,
                      const std::vector<Setting>& settings) {
    // Pairs of parameter index and value, so that sorting on the first member gives port order.
    std::vector<std::pair<std::int32_t, std::int32_t>> stores;
    for (const Setting& s : settings)
        stores.emplace_back(world.ParameterIndex(s.symbol), s.value);
    // The sort has to be stable: if a list names the same port twice, the later value must still
    // be stored last and win, as it does when the host overwrites a control value.
    std::stable_sort(stores.begin(), stores.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [index, value] : stores)
        module.Store(index, value);
}

// With Relation at 1 the module derives Impact from Preserve, so the result depends on the order
// of the stores and not only on their values.
const std::vector<Setting> kFilterAndPuncher = {
    {"filter_on_off", 1}, {"filter_resonance", 50000}, {"relation", 1}, {"preserve", 30000}};
const std::vector<Setting> kCrushPostFilter = {
    {"dry_wet", 128},       {"steps", 26000}, {"filter_on_off", 1}, {"filter_type", 4},
    {"filter_position", 1}, {"amount", 9000}, {"impact", 20000},    {"filter_cutoff", 65536}};

// One way of running the adapter and the module run it must equal. Both block lists are repeated
// until the input ends, so they must cut the frames at matching places: a host block of 5000
// stands against module blocks of 4096 and 904. maxBlockOption reaches the plug-in only with
// Features::MapAndMaxBlock; elsewhere it stays 0.
struct RenderCase {
    const char* name;
    double rate;
    Features features;
    std::int32_t maxBlockOption;
    std::vector<std::uint32_t> hostBlocks;
    std::vector<std::uint32_t> moduleBlocks;
    std::vector<Setting> settings;
};

// Keeps the discovered test names short.
void PrintTo(const RenderCase& c, std::ostream* out) {
    *out << c.name;
}

class AdapterRender : public testing::TestWithParam<RenderCase> {};

// The same input goes through both paths, each with its own state from the start. Settings are
// applied before the first block, so no change of parameters falls inside the render.
TEST_P(AdapterRender, MatchesTheModuleToTheBit) {
    const RenderCase& c = GetParam();
    World world;
    Instance instance(world, c.rate, c.features, c.maxBlockOption);
    Apply(instance, c.settings);
    // Three quarters of a second at the case's own rate: 33075 frames at 44100 Hz, 6000 at 8000
    // Hz. With blocks of 512 the latter ends in a short block of 368 frames, so unequal last
    // blocks are covered too.
    const auto input = TestSignal(static_cast<std::size_t>(c.rate * 0.75), c.rate);
    const auto output = instance.Render(input, c.hostBlocks);

    // The module is set up for the longest block it will be given, 4096 in the case that splits
    // 5000 frames.
    ModuleReference module(c.rate, static_cast<std::int32_t>(*std::max_element(
                                       c.moduleBlocks.begin(), c.moduleBlocks.end())));
    ApplyInPortOrder(world, module, c.settings);
    const auto expected = module.Render(input, c.moduleBlocks);

    EXPECT_TRUE(AllFinite(output));
    // Without this, an adapter and a module that both pass the input through would count as equal
    // and the comparison below would prove nothing.
    EXPECT_FALSE(BitIdentical(output, input)) << "the settings should change the signal";
    EXPECT_TRUE(BitIdentical(output, expected));
}

// The cases vary block size, sample rate and features. In the two splitting cases the module list
// adds up to one host block: 4096 + 904 = 5000 and 3 x 256 + 232 = 1000.
INSTANTIATE_TEST_SUITE_P(
    BlocksRatesFeatures, AdapterRender,
    testing::Values(
        RenderCase{"Blocks512", 44100, Features::Map, 0, {512}, {512}, kFilterAndPuncher},
        RenderCase{"Blocks1", 44100, Features::Map, 0, {1}, {1}, kFilterAndPuncher},
        RenderCase{"Blocks64", 44100, Features::None, 0, {64}, {64}, kCrushPostFilter},
        RenderCase{"ChangingSizes",
                   48000,
                   Features::Map,
                   0,
                   {1, 7, 300, 4096, 33},
                   {1, 7, 300, 4096, 33},
                   kCrushPostFilter},
        // Without a maximum from the host the adapter announces 4096 and splits longer blocks.
        RenderCase{"LongerThanAnnounced",
                   44100,
                   Features::None,
                   0,
                   {5000},
                   {4096, 904},
                   kFilterAndPuncher},
        RenderCase{"HostMaximum",
                   44100,
                   Features::MapAndMaxBlock,
                   256,
                   {1000},
                   {256, 256, 256, 232},
                   kFilterAndPuncher},
        RenderCase{"Rate8k", 8000, Features::Map, 0, {512}, {512}, kCrushPostFilter},
        RenderCase{"Rate384k", 384000, Features::Map, 0, {512}, {512}, kFilterAndPuncher}),
    [](const testing::TestParamInfo<RenderCase>& info) { return info.param.name; });

// Hosts may hand the plug-in the same memory for input and output. Two instances are needed
// because a render leaves state behind, which would change a second render on the same one.
TEST(AdapterRender, InPlaceBuffersGiveTheSameOutput) {
    World world;
    const auto input = TestSignal(20000, 44100);
    Instance separate(world, 44100, Features::Map);
    Instance inPlace(world, 44100, Features::Map);
    Apply(separate, kCrushPostFilter);
    Apply(inPlace, kCrushPostFilter);
    const std::uint32_t block[] = {256};
    EXPECT_TRUE(BitIdentical(inPlace.RenderInPlace(input, 256), separate.Render(input, block)));
}

// A port change reaches the module once, at the next run, in port order. An Impact written
// while Relation derives it stands, because Relation and Preserve are not stored again.
TEST(AdapterParameters, ChangedPortsAloneReachTheModuleAtTheNextRun) {
    World world;
    Instance instance(world, 44100, Features::Map);
    ModuleReference module(44100, 4096);
    const auto input = TestSignal(3 * 8192, 44100);
    // Three stretches of 8192 frames, each 16 blocks of 512. The instance and the module both run
    // on from one stretch to the next, so a wrong store in one also disturbs what follows.
    const std::vector<VarnelStereoFrame> parts[] = {
        {input.begin(), input.begin() + 8192},
        {input.begin() + 8192, input.begin() + 2 * 8192},
        {input.begin() + 2 * 8192, input.end()},
    };
    const std::uint32_t block[] = {512};

    // Deliberately listed by meaning rather than by port: the instance takes the values as
    // written, while the module gets them sorted.
    const std::vector<Setting> derive = {{"preserve", 20000}, {"relation", 1}, {"amount", 0}};
    Apply(instance, derive);
    ApplyInPortOrder(world, module, derive);
    EXPECT_TRUE(BitIdentical(instance.Render(parts[0], block), module.Render(parts[0], block)));

    // Impact alone differs from the previous run. If the adapter stored every port again, Relation
    // would derive Impact from Preserve, 20000, and the outputs would part.
    instance.Set("impact", 5000);
    module.Store(world.ParameterIndex("impact"), 5000);
    EXPECT_EQ(module.Read(world.ParameterIndex("impact")), 5000);
    EXPECT_TRUE(BitIdentical(instance.Render(parts[1], block), module.Render(parts[1], block)));

    // Preserve again: Relation derives Impact once more.
    instance.Set("preserve", 12000);
    // Relation is still 1 from the first stretch, so storing Preserve alone replaces the written
    // 5000 by 12000.
    module.Store(world.ParameterIndex("preserve"), 12000);
    EXPECT_EQ(module.Read(world.ParameterIndex("impact")), 12000);
    EXPECT_TRUE(BitIdentical(instance.Render(parts[2], block), module.Render(parts[2], block)));
}

TEST(AdapterParameters, ValuesOutsideAPortsRangeAreClampedAndNanIgnored) {
    World world;
    Instance instance(world, 44100, Features::Map);
    ModuleReference module(44100, 4096);
    // Three kinds of value a port can hold without being a whole number in range. 1e9 must arrive
    // as 44100, the NaN must leave gain at its default, and 127.6 must arrive as 128, where
    // cutting off the fraction would give 127. The module therefore gets two stores and none for
    // gain.
    instance.Set("preserve", 1e9f);
    instance.Set("gain", std::nanf(""));
    instance.Set("dry_wet", 127.6f);
    module.Store(world.ParameterIndex("dry_wet"), 128);
    module.Store(world.ParameterIndex("preserve"), 44100);
    const auto input = TestSignal(8192, 44100);
    const std::uint32_t block[] = {512};
    EXPECT_TRUE(BitIdentical(instance.Render(input, block), module.Render(input, block)));
}

// Gain 0 silences the effect, so the bypass fade runs between the input and silence.
class AdapterBypass : public testing::Test {
protected:
    static constexpr double kRate = 48000;
    AdapterBypass() : instance_(world_, kRate, Features::Map) { instance_.Set("gain", 0); }

    // A slow sine of amplitude 0.5 with the right channel inverted. Its steps are small and known,
    // so a jump from switching stands out.
    static std::vector<VarnelStereoFrame> Sine(std::size_t frames) {
        std::vector<VarnelStereoFrame> s(frames);
        for (std::size_t i = 0; i < frames; ++i) {
            const auto v = static_cast<float>(0.5 * std::sin(0.05 * static_cast<double>(i)));
            s[i] = {v, -v};
        }
        return s;
    }
    // The largest change between neighbouring frames in either channel; 0 for fewer than two
    // frames. Only steps inside one vector count, not the seam between two renders.
    static float LargestStep(const std::vector<VarnelStereoFrame>& s) {
        float step = 0;
        for (std::size_t i = 1; i < s.size(); ++i)
            step = std::max(
                {step, std::abs(s[i].left - s[i - 1].left), std::abs(s[i].right - s[i - 1].right)});
        return step;
    }

    // The instance refers to the world, so the world is declared first: it is built before the
    // instance and destroyed after it.
    World world_;
    Instance instance_;
};

TEST_F(AdapterBypass, FullyBypassedOutputIsTheInput) {
    // Switched off before the first run, so the output must equal the input from frame 0, with no
    // fade at the start.
    instance_.Set("enabled", 0);
    const auto input = TestSignal(10000, kRate);
    const std::uint32_t blocks[] = {1, 100, 4999};
    EXPECT_TRUE(BitIdentical(instance_.Render(input, blocks), input));
    EXPECT_TRUE(BitIdentical(instance_.RenderInPlace(input, 64), input));
}

TEST_F(AdapterBypass, TogglingCrossfadesWithoutAClick) {
    const auto input = Sine(4800);
    const std::uint32_t block[] = {64};
    const auto before = instance_.Render(input, block);
    // Exact silence is the starting point for the fades below, hence an assertion that ends the
    // test.
    for (const auto& f : before)
        ASSERT_EQ(std::abs(f.left) + std::abs(f.right), 0.0f);

    instance_.Set("enabled", 0);
    // The sine starts again at frame 0. At frame 48 the input is about 0.338, so the output there
    // must stay below about 0.304.
    const auto bypassing = instance_.Render(input, block);
    // The fade takes a few milliseconds: partly there after 1 ms, complete after 10 ms.
    EXPECT_LT(std::abs(bypassing[48].left), 0.9f * std::abs(input[48].left));
    const std::vector<VarnelStereoFrame> tail(bypassing.begin() + 480, bypassing.end());
    EXPECT_TRUE(BitIdentical(tail, {input.begin() + 480, input.end()}));
    // Without a fade the first frame would jump by the signal's amplitude; the sine itself moves
    // at most 0.025 per frame.
    EXPECT_LT(LargestStep(bypassing), 0.03f);

    instance_.Set("enabled", 1);
    const auto resuming = instance_.Render(input, block);
    EXPECT_LT(LargestStep(resuming), 0.03f);
    // The last input frame is about 0.46, so an exact 0 here shows that the fade back to the
    // silenced effect has ended.
    EXPECT_EQ(resuming.back().left, 0.0f);
}

// With the validator's interposer preloaded (plain builds), run() is watched for allocations,
// locks, sleeps and file or socket calls while ports, bypass and block sizes change.
TEST(AdapterRealtime, RunAllocatesNothingAndTakesNoLock) {
    const varnel::test::InterposerCounts interposer;
    if (!interposer.Available())
        GTEST_SKIP() << "the real-time interposer is not preloaded (sanitizer build)";

    World world;
    Instance instance(world, 44100, Features::Map);
    const auto input = TestSignal(4 * 5000, 44100);
    const std::vector<VarnelStereoFrame> block(input.begin(), input.begin() + 5000);
    // Buffers are sized and connected outside the watched runs.
    const std::uint32_t size[] = {5000};
    // This render also leaves the ports connected to buffers of 5000 frames, which the bare runs
    // below keep using. None of them may be longer than that.
    instance.Render(block, size);

    // Relation goes through 0 to 3 twice, the filter is on in odd rounds, and the plug-in is
    // bypassed in rounds 2 and 5, so fades in both directions start in watched runs.
    for (int round = 0; round < 8; ++round) {
        instance.Set("relation", static_cast<float>(round % 4));
        instance.Set("preserve", static_cast<float>(1000 * round));
        instance.Set("filter_on_off", static_cast<float>(round % 2));
        instance.Set("filter_cutoff", static_cast<float>(8000 * round));
        instance.Set("enabled", round % 3 == 2 ? 0.0f : 1.0f);
        // Odd rounds use 5000 frames, more than the 4096 announced, so splitting is watched as
        // well. Even rounds use 1, 195, 389 and 583.
        const std::uint32_t frames =
            round % 2 ? 5000u : 1u + 97u * static_cast<std::uint32_t>(round);
        // Only the run itself is inside the watched call. Setting a port looks up its symbol
        // through liblilv, which allocates, so it stays outside.
        const auto calls = interposer.During([&] { lilv_instance_run(instance.Raw(), frames); });
        for (std::size_t k = 0; k < calls.size(); ++k)
            EXPECT_EQ(calls[k], 0)
                << varnel::test::InterposerCounts::kNames[k] << " in round " << round;
    }
}

} // namespace

} // namespace varnel::lv2::test
