// The parameters as a CLAP host sees them: ids, ranges and flags from the module, texts through
// the module's own, round trips of values and texts, and flush applying changes with no audio.
#include "ClapHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace varnel::clap::test {

namespace {

// Checks the parameter side of the plug-in against a reference module that lives beside it in the
// fixture. Each test gets a new fixture, asks the instance for infos, values and texts or sends it
// events by flush, and compares the answers with the module or with fixed numbers. No test here
// calls Activate, so nothing depends on audio having run. Ids 0 to 11 are also the module's
// indices; this id lies apart from them, so loops that compare with the module stop at 12.
constexpr clap_id kBypass = 1000;

class ClapParams : public testing::Test {
protected:
    // The order of these members matters: plugin_ is built from library_ and host_, so both must
    // be declared above it, and they are then destroyed after it.
    ClapLibrary library_;
    TestClapHost host_;
    ClapInstance plugin_{library_, host_};
    ModuleReference module_{44100, 512};

    // The index passed to get_info is a position in the list, not an id: the bypass is found at
    // position 12 although its id is 1000. A refused index fails the test but leaves a zeroed
    // entry, so the list keeps its length.
    std::vector<clap_param_info_t> Infos() const {
        std::vector<clap_param_info_t> infos(plugin_.Params().count(plugin_.Raw()));
        for (std::uint32_t i = 0; i < infos.size(); ++i)
            EXPECT_TRUE(plugin_.Params().get_info(plugin_.Raw(), i, &infos[i]));
        return infos;
    }
};

TEST_F(ClapParams, TheModulesTwelveWithTheirRangesThenTheBypass) {
    const auto infos = Infos();
    ASSERT_EQ(infos.size(), 13u);
    clap_param_info_t beyond{};
    // Positions run from 0 to 12, so 13 is the first one that must be refused.
    EXPECT_FALSE(plugin_.Params().get_info(plugin_.Raw(), 13, &beyond));

    std::set<clap_id> ids;
    const std::set<std::string> stepped = {"Filter On/Off", "Filter type", "Filter Position",
                                           "Relation"};
    for (std::uint32_t i = 0; i < 12; ++i) {
        const clap_param_info_t& p = infos[i];
        ids.insert(p.id);
        EXPECT_EQ(p.id, i) << "ids are the module's indices, so sessions stay valid";
        EXPECT_EQ(p.default_value, module_.Read(static_cast<std::int32_t>(i))) << p.name;
        EXPECT_EQ(plugin_.Value(p.id), p.default_value) << p.name;
        EXPECT_LT(p.min_value, p.max_value) << p.name;
        EXPECT_TRUE(p.flags & CLAP_PARAM_IS_AUTOMATABLE) << p.name;
        // Checked in both directions: a listed name without the flag fails, and so does a flag on
        // a name that is not listed.
        EXPECT_EQ(static_cast<bool>(p.flags & CLAP_PARAM_IS_STEPPED), stepped.count(p.name) == 1)
            << p.name;
    }
    EXPECT_STREQ(infos[6].name, "Filter Cutoff");
    EXPECT_EQ(infos[6].min_value, 0);
    EXPECT_EQ(infos[6].max_value, 65536);
    EXPECT_EQ(infos[4].max_value, 4);

    const clap_param_info_t& bypass = infos[12];
    EXPECT_EQ(bypass.id, kBypass);
    EXPECT_TRUE(bypass.flags & CLAP_PARAM_IS_BYPASS);
    EXPECT_TRUE(bypass.flags & CLAP_PARAM_IS_STEPPED);
    EXPECT_EQ(bypass.min_value, 0);
    EXPECT_EQ(bypass.max_value, 1);
    EXPECT_EQ(plugin_.Value(kBypass), 0);

    double value = 0;
    EXPECT_FALSE(plugin_.Params().get_value(plugin_.Raw(), 77, &value));
}

TEST_F(ClapParams, EveryValueOfASteppedParameterRoundTripsThroughItsText) {
    const auto infos = Infos();
    std::size_t checked = 0;
    for (const clap_param_info_t& p : infos) {
        if (!(p.flags & CLAP_PARAM_IS_STEPPED))
            continue;
        std::set<std::string> texts;
        // Steps of 1 from whole-numbered bounds are exact in a double, so the loop reaches
        // max_value itself and the comparison below can be exact.
        for (double v = p.min_value; v <= p.max_value; ++v) {
            const std::string text = plugin_.Text(p.id, v);
            texts.insert(text);
            EXPECT_EQ(plugin_.FromText(p.id, text), v) << p.name << " " << text;
            ++checked;
        }
        // The set drops duplicates, so two values sharing a text make it smaller than the range: 0
        // to 4 must leave five texts.
        EXPECT_EQ(texts.size(), static_cast<std::size_t>(p.max_value - p.min_value + 1))
            << p.name << ": each value has a text of its own";
    }
    // One term for each stepped parameter in list order, the bypass last: 15 values. The total
    // also catches a loop that skipped everything.
    EXPECT_EQ(checked, 2u + 5u + 2u + 4u + 2u);
    EXPECT_EQ(plugin_.Text(4, 3), "notch");
    EXPECT_EQ(plugin_.FromText(4, "Band Pass"), 2) << "names match in any case";
    EXPECT_EQ(plugin_.Text(7, 1), "post");
    EXPECT_EQ(plugin_.FromText(8, "no such relation"), std::nullopt);
}

TEST_F(ClapParams, ContinuousTextsComeBackAsTheSameText) {
    const auto infos = Infos();
    for (std::uint32_t i = 0; i < 12; ++i) {
        const clap_param_info_t& p = infos[i];
        if (p.flags & CLAP_PARAM_IS_STEPPED)
            continue;
        for (int k = 0; k <= 16; ++k) {
            // Seventeen points from end to end, rounded to whole values: for 0 to 65536, k = 1
            // gives 4096 and k = 16 gives 65536.
            const double v = std::round(p.min_value + (p.max_value - p.min_value) * k / 16.0);
            const std::string text = plugin_.Text(p.id, v);
            const auto back = plugin_.FromText(p.id, text);
            ASSERT_TRUE(back.has_value()) << p.name << " " << text;
            // The texts are compared, not the values, because a shortened text may stand for
            // several neighbouring values.
            EXPECT_EQ(plugin_.Text(p.id, *back), text) << p.name << " at " << v;
        }
    }
    // The module's own texts, not numbers of ours.
    EXPECT_EQ(plugin_.Text(0, 127), "100%");
    EXPECT_NE(plugin_.Text(2, 0).find("steps"), std::string::npos);
    EXPECT_NE(plugin_.Text(10, 30000).find("samples"), std::string::npos);
    EXPECT_NE(plugin_.Text(1, 64).find("% dry /"), std::string::npos);
    // Asking for texts leaves the rendering instance's values alone.
    EXPECT_EQ(plugin_.Value(2), module_.Read(2));
    EXPECT_EQ(plugin_.FromText(6, "garbage"), std::nullopt);
}

TEST_F(ClapParams, ValuesAreTruncatedWhenSteppedRoundedElseAndClampedToTheRange) {
    // One event for each rule: 2.9 on a stepped parameter is cut to 2, 1000.5 goes to the even
    // 1000, 1e9 and -5 stop at the ends of their ranges.
    plugin_.Flush({ParamValueEvent(0, 4, 2.9), ParamValueEvent(0, 6, 1000.5),
                   ParamValueEvent(0, 5, 1e9), ParamValueEvent(0, 2, -5),
                   ParamValueEvent(0, 0, NAN)});
    EXPECT_EQ(plugin_.Value(4), 2);
    EXPECT_EQ(plugin_.Value(6), 1000) << "half to even";
    EXPECT_EQ(plugin_.Value(5), 65536);
    EXPECT_EQ(plugin_.Value(2), 1) << "Steps starts at 1";
    EXPECT_EQ(plugin_.Value(0), module_.Read(0)) << "NaN changes nothing";
}

// flush with the plug-in inactive stores the values at once, Relation deriving Impact as the
// module does, and unknown ids and foreign events are ignored.
TEST_F(ClapParams, FlushAppliesChangesWithoutAudio) {
    // The type number is that of a parameter change but the space id is 7, not the core space, so
    // the type alone must not decide. The event is a bare header, with no id or value behind it to
    // read.
    clap_event_header_t foreign{sizeof foreign, 0, 7, CLAP_EVENT_PARAM_VALUE, 0};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&foreign);
    plugin_.Flush({ParamValueEvent(0, 10, 20000), ParamValueEvent(0, 8, 1),
                   ParamValueEvent(0, 999, 3), EventBytes(bytes, bytes + sizeof foreign),
                   ParamValueEvent(0, kBypass, 1)});
    module_.Store(10, 20000);
    module_.Store(8, 1);
    EXPECT_EQ(plugin_.Value(10), 20000);
    EXPECT_EQ(plugin_.Value(8), 1);
    // No event named parameter 9, so a match with the module shows that the change to 8 carried
    // over to it.
    EXPECT_EQ(plugin_.Value(9), module_.Read(9));
    EXPECT_EQ(plugin_.Value(kBypass), 1);
    EXPECT_TRUE(plugin_.TakeOutput().empty()) << "nothing goes back to the host";
}

} // namespace

} // namespace varnel::clap::test
