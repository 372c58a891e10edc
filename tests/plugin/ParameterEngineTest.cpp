// What a store does to the engine variables and the editor controls.
#include "PlugFixture.h"
#include "editor/SynthForm.h"
#include "platform/Messages.h"

#include <thread>

namespace varnel {
namespace {

using ParameterEngine = PlugFixture;

TEST_F(ParameterEngine, DefaultsGiveUnityGainAnEvenMixAndNoPuncher) {
    const auto& v = plug->Variables();
    EXPECT_EQ(v.GainFactor.load(), 1.0f);
    EXPECT_EQ(v.DryLevel.load(), 0.5f);
    EXPECT_EQ(v.WetLevel.load(), 0.5f);
    EXPECT_EQ(v.StepCount.load(), 32757.603515625f) << "squarize is active at the default";
    EXPECT_EQ(v.ImpactLength.load(), 0.0f) << "the puncher is off at the default";
    EXPECT_NEAR(v.PreserveLength.load(), 5.164f, 0.0005f);
    EXPECT_EQ(v.RateFactor.load(), 1.0f);
}

// Loading the editor and pushing the controls' values into the engine fire no change handler;
// the second instance binds the shared menu while loading, the first only afterwards.
TEST_F(ParameterEngine, ConstructionReportsNoEditToTheHost) {
    host::TestHost secondHost;
    TTestPlug second(secondHost.Raw(), 8);
    EXPECT_TRUE(host.Edits().empty());
    EXPECT_TRUE(secondHost.Edits().empty());
    EXPECT_EQ(second.Editor().ControlByTag(param::Gain)->PopupMenu(),
              plug->Editor().ControlByTag(param::Gain)->PopupMenu());
}

TEST_F(ParameterEngine, StoresMapThroughTheControlsRange) {
    const auto& v = plug->Variables();
    Store(param::Steps, 32768);
    EXPECT_EQ(v.StepCount.load(), 1.0f);
    Store(param::DryWet, 0);
    EXPECT_EQ(v.DryLevel.load(), 1.0f);
    EXPECT_EQ(v.WetLevel.load(), 0.0f);
    Store(param::Impact, 44100);
    EXPECT_EQ(v.ImpactLength.load(), 44100.0f);
    Store(param::Gain, 160);
    EXPECT_EQ(v.GainFactor.load(), 1.2598425f);
}

TEST_F(ParameterEngine, OutOfRangeValuesAreStoredWhileTheControlClamps) {
    Store(param::Gain, 500, VARNEL_PF_STORE | VARNEL_PF_UPDATE_CONTROL);
    EXPECT_EQ(plug->ParamValue(param::Gain), 500);
    EXPECT_EQ(plug->Editor().ControlByTag(param::Gain)->Value(), 160);
    Store(param::Gain, -3, VARNEL_PF_STORE | VARNEL_PF_UPDATE_CONTROL);
    EXPECT_EQ(plug->Editor().ControlByTag(param::Gain)->Value(), 0);
}

TEST_F(ParameterEngine, RelationDrivesImpactAndMovesItsKnob) {
    Store(param::Preserve, 7501);
    Store(param::Relation, 3, VARNEL_PF_STORE | VARNEL_PF_UPDATE_CONTROL);
    EXPECT_EQ(plug->ParamValue(param::Impact), 3750);
    EXPECT_EQ(plug->Editor().ControlByTag(param::Impact)->Value(), 3750);

    // Impact written directly stands until Preserve or Relation is stored again.
    Store(param::Impact, 100);
    EXPECT_EQ(plug->ParamValue(param::Impact), 100);
    Store(param::Preserve, 1000);
    EXPECT_EQ(plug->ParamValue(param::Impact), 500);

    // "x 2" goes beyond the knob's range unclamped; the length follows the formula.
    Store(param::Relation, 2);
    Store(param::Preserve, 30000);
    EXPECT_EQ(plug->ParamValue(param::Impact), 60000);
    EXPECT_GT(plug->Variables().ImpactLength.load(), 44100.0f);
}

TEST_F(ParameterEngine, TheRelationMessageEnablesTheImpactKnobOnlyWithoutRelation) {
    TCustomSelector& impact = *plug->Editor().ControlByTag(param::Impact);
    platform::PumpMessages();
    EXPECT_TRUE(impact.Enabled());

    Store(param::Relation, 1, VARNEL_PF_STORE | VARNEL_PF_SHOW_TEXT | VARNEL_PF_UPDATE_CONTROL);
    EXPECT_TRUE(impact.Enabled()) << "the message is posted, not sent";
    platform::PumpMessages();
    EXPECT_FALSE(impact.Enabled());
    EXPECT_EQ(impact.Value(), 7500) << "the knob shows the derived impact";

    // From the host's automation thread, as a host may send it.
    std::thread automation([&] { Store(param::Relation, 0); });
    automation.join();
    platform::PumpMessages();
    EXPECT_TRUE(impact.Enabled());
}

// The controls are not thread-safe: a host thread's update reaches them through the editor's
// thread, while the stored value, the engine and the result are there at once.
TEST_F(ParameterEngine, ControlUpdatesFromAnotherThreadArePostedToTheEditorsThread) {
    TCustomSelector& gain = *plug->Editor().ControlByTag(param::Gain);
    TCustomSelector& impact = *plug->Editor().ControlByTag(param::Impact);
    platform::PumpMessages();
    ASSERT_EQ(gain.Value(), 127);

    std::int32_t result = 0;
    std::thread automation([&] {
        result = Store(param::Gain, 40, VARNEL_PF_STORE | VARNEL_PF_UPDATE_CONTROL);
        Store(param::Preserve, 1234, VARNEL_PF_STORE);
        Store(param::Relation, 1, VARNEL_PF_STORE | VARNEL_PF_UPDATE_CONTROL);
    });
    automation.join();
    EXPECT_EQ(result, 40);
    EXPECT_EQ(plug->ParamValue(param::Gain), 40);
    EXPECT_EQ(plug->Variables().GainFactor.load(), 0.31496063f);
    EXPECT_EQ(gain.Value(), 127) << "untouched until the editor's thread pumps";
    EXPECT_EQ(impact.Value(), 0);

    platform::PumpMessages();
    EXPECT_EQ(gain.Value(), 40);
    EXPECT_EQ(impact.Value(), 1234) << "the relation's update moves the impact knob as well";

    // On the editor's own thread the control moves at once, as a user edit needs.
    Store(param::Gain, 90, VARNEL_PF_STORE | VARNEL_PF_UPDATE_CONTROL);
    EXPECT_EQ(gain.Value(), 90);
}

// A flood of one control's updates leaves room for every other control's: nothing is lost
// however many more changes arrive than the editor's queue holds.
TEST_F(ParameterEngine, AFloodOfControlUpdatesFromAnotherThreadLosesNone) {
    std::thread automation([&] {
        for (std::int32_t i = 0; i < 200000; ++i)
            Store(param::FilterCutoff, i % 65536, VARNEL_PF_STORE | VARNEL_PF_UPDATE_CONTROL);
        Store(param::FilterResonance, 777, VARNEL_PF_STORE | VARNEL_PF_UPDATE_CONTROL);
        Store(param::FilterCutoff, 4242, VARNEL_PF_STORE | VARNEL_PF_UPDATE_CONTROL);
    });
    automation.join();
    platform::PumpMessages();
    EXPECT_EQ(plug->Editor().ControlByTag(param::FilterResonance)->Value(), 777);
    EXPECT_EQ(plug->Editor().ControlByTag(param::FilterCutoff)->Value(), 4242);
}

TEST_F(ParameterEngine, SampleRateRescalesLengthsFromTheStoredValues) {
    Store(param::Impact, 44100);
    EXPECT_EQ(plug->HandleRequest(VARNEL_REQ_SAMPLE_RATE, 0, 48000), 0);
    const auto& v = plug->Variables();
    EXPECT_EQ(v.RateFactor.load(), 1.0884354f);
    EXPECT_EQ(plug->Renderer().SampleRate(), 48000);
    EXPECT_EQ(v.ImpactLength.load(), 44100.0f * 1.0884354f);

    // A rate no sound card has would turn the filter coefficients into NaN; it is ignored.
    for (std::intptr_t bad : {std::intptr_t(0), std::intptr_t(-44100), std::intptr_t(1) << 40}) {
        plug->HandleRequest(VARNEL_REQ_SAMPLE_RATE, 0, bad);
        EXPECT_EQ(v.RateFactor.load(), 1.0884354f);
    }
}

TEST_F(ParameterEngine, BlockSizesGrowTheScratchWithinItsBounds) {
    const std::int32_t initial = plug->ScratchCapacity();
    struct Case {
        std::intptr_t blockSize;
        std::int32_t capacity;
    };
    const Case cases[] = {
        {0, initial},
        {-1, initial},
        {-(std::intptr_t(1) << 32) + 2048, initial}, // would wrap to 2048 as an int32
        {1021, std::max(initial, 1024)},
        {5, std::max(initial, 1024)},    // never shrinks
        {std::intptr_t(1) << 40, 16384}, // longer blocks are rendered in chunks
    };
    for (const Case& c : cases) {
        plug->HandleRequest(VARNEL_REQ_BLOCK_SIZE, 0, c.blockSize);
        EXPECT_EQ(plug->ScratchCapacity(), c.capacity) << c.blockSize;
    }
}

TEST_F(ParameterEngine, ShowingTheEditorListsItOnceAndDestroyingForgetsIt) {
    TPlugHelper& helper = *TPlugHelper::Module();
    plug->HandleRequest(VARNEL_REQ_EDITOR, 0, 0x51);
    plug->HandleRequest(VARNEL_REQ_EDITOR, 0, 0x51);
    ASSERT_EQ(helper.VisibleEditors().size(), 1u);
    EXPECT_NE(plug->Public()->EditorHandle, 0);
    plug.reset(); // destroyed while shown
    EXPECT_TRUE(helper.VisibleEditors().empty());
    EXPECT_TRUE(helper.Instances().empty());
}

} // namespace
} // namespace varnel
