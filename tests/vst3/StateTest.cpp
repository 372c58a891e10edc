// The component state: the module's state behind our header, carried from one instance into a
// fresh one, the controller's values with it, and anything else refused without a change.
#include "ParameterMapping.h"
#include "RenderSettings.h"
#include "StateBlob.h"
#include "TestSignal.h"

#include <gtest/gtest.h>

namespace varnel::vst3::test {

namespace {

using varnel::test::BitIdentical;
using varnel::test::TestSignal;

class Vst3State : public testing::Test {
protected:
    // An instance with the busy settings, as a host would have sent them.
    std::unique_ptr<Vst3Instance> Configured() const {
        auto instance = std::make_unique<Vst3Instance>(library_, kRate, 512);
        ParameterChanges settings;
        AddSettings(*instance, settings);
        instance->ProcessBlock(nullptr, nullptr, 0, &settings);
        return instance;
    }

    Vst3Library library_{BundleBinary()};
};

TEST_F(Vst3State, CarriesTheModulesStateIntoAFreshInstance) {
    const auto source = Configured();
    const std::vector<std::uint8_t> saved = source->State();
    // Our header, then the module's 52 bytes.
    ASSERT_EQ(saved.size(), 12u + host::kStateSize);
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + 4), "VQST");
    const auto state = host::UnwrapState(saved);
    ASSERT_TRUE(state);
    for (const Setting& s : kSettings)
        EXPECT_EQ(host::StateWord(*state, host::ParameterWord(s.index)), s.value) << s.index;

    Vst3Instance fresh(library_, kRate, 512);
    ASSERT_EQ(fresh.Restore(saved), V3_OK);
    EXPECT_EQ(fresh.State(), saved);
    // The controller has the values too.
    for (const Setting& s : kSettings) {
        const auto id = static_cast<v3_param_id>(s.index);
        EXPECT_EQ(fresh.ControllerTable().get_parameter_normalised(fresh.Controller(), id),
                  Normalised(fresh, id, s.value));
    }
    // And it sounds as the settings do.
    const auto input = TestSignal(8192, kRate);
    const auto configured = Configured();
    EXPECT_TRUE(
        BitIdentical(fresh.Render(input, 512, nullptr), configured->Render(input, 512, nullptr)));
}

// While active, the audio thread stores parameters at any time: a state set then waits for the
// next block, and is reported as the state meanwhile; deactivating stores it at once.
TEST_F(Vst3State, AStateSetWhileActiveTakesEffectAtTheNextBlock) {
    const std::vector<std::uint8_t> saved = Configured()->State();
    const auto input = TestSignal(4096, kRate);
    const auto expected = Configured()->Render(input, 512, nullptr);

    Vst3Instance waiting(library_, kRate, 512);
    ASSERT_EQ(waiting.Restore(saved), V3_OK);
    EXPECT_EQ(waiting.State(), saved);
    EXPECT_TRUE(BitIdentical(waiting.Render(input, 512, nullptr), expected));

    Vst3Instance deactivated(library_, kRate, 512);
    ASSERT_EQ(deactivated.Restore(saved), V3_OK);
    deactivated.SetActive(false);
    EXPECT_EQ(deactivated.State(), saved);
    deactivated.SetActive(true);
    EXPECT_TRUE(BitIdentical(deactivated.Render(input, 512, nullptr), expected));
}

TEST_F(Vst3State, RefusesATruncatedOrForeignStreamAndKeepsItsOwn) {
    const auto instance = Configured();
    const std::vector<std::uint8_t> own = instance->State();
    Vst3Instance other(library_, kRate, 512);
    const std::vector<std::uint8_t> good = other.State();
    ASSERT_NE(own, good);

    std::vector<std::vector<std::uint8_t>> bad;
    for (const std::size_t cut : {0u, 3u, 11u, 12u, 40u, 63u})
        bad.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    auto foreign = good;
    foreign[0] = 'X';
    bad.push_back(foreign);
    auto later = good;
    later[4] = 2; // a version this build does not know
    bad.push_back(later);
    auto notAState = good;
    notAState[12] = 1; // the module's format word
    bad.push_back(notAState);
    bad.push_back(std::vector<std::uint8_t>(good.begin() + 12, good.end())); // no header
    for (const auto& bytes : bad) {
        SCOPED_TRACE(bytes.size());
        MemoryBStream stream(bytes);
        EXPECT_NE(instance->ComponentTable().set_state(instance->Component(), stream.Pointer()),
                  V3_OK);
        MemoryBStream again(bytes);
        EXPECT_NE(instance->ControllerTable().set_component_state(instance->Controller(),
                                                                  again.Pointer()),
                  V3_OK);
        EXPECT_EQ(instance->State(), own);
    }
    // Bytes after a state are a later version's addition: the state is read.
    auto longer = good;
    longer.insert(longer.end(), {1, 2, 3, 4});
    EXPECT_EQ(instance->Restore(longer), V3_OK);
    EXPECT_EQ(instance->State(), good);
}

TEST_F(Vst3State, BypassCrossfadesAndThenPassesTheInputToTheBit) {
    const auto instance = Configured();
    const auto input = TestSignal(4096, kRate);
    instance->Render(input, 512, nullptr);
    ParameterChanges bypass;
    bypass.Add(ParameterMapping::kBypassId, 0, 1.0);
    const auto fading = instance->Render(input, 512, &bypass);
    // 5 ms at 44.1 kHz: 221 frames of fade, then the input itself.
    const std::size_t fade = 221;
    EXPECT_FALSE(BitIdentical({fading.begin(), fading.begin() + fade},
                              {input.begin(), input.begin() + fade}));
    EXPECT_TRUE(
        BitIdentical({fading.begin() + fade, fading.end()}, {input.begin() + fade, input.end()}));
    // No jump at the start: the first frame is still mostly the processed signal.
    const auto unbypassed = Configured();
    unbypassed->Render(input, 512, nullptr);
    const auto processed = unbypassed->Render(input, 512, nullptr);
    const float wet = 220.0f / 221.0f;
    EXPECT_FLOAT_EQ(fading[0].left, processed[0].left * wet + input[0].left * (1 - wet));
}

TEST_F(Vst3State, BypassSwitchedInsideABlockFadesFromThere) {
    const auto input = TestSignal(4096, kRate);
    const auto reference = Configured();
    const auto processed = reference->Render(input, 4096, nullptr);
    const auto instance = Configured();
    ParameterChanges bypass;
    bypass.Add(ParameterMapping::kBypassId, 1000, 1.0);
    const auto output = instance->Render(input, 4096, &bypass);
    // The module's output to the switch, the input itself 221 frames after it.
    EXPECT_TRUE(BitIdentical({output.begin(), output.begin() + 1000},
                             {processed.begin(), processed.begin() + 1000}));
    EXPECT_FALSE(BitIdentical({output.begin() + 1000, output.begin() + 1221},
                              {input.begin() + 1000, input.begin() + 1221}));
    EXPECT_TRUE(
        BitIdentical({output.begin() + 1221, output.end()}, {input.begin() + 1221, input.end()}));
}

} // namespace

} // namespace varnel::vst3::test
