// The parameters as a host sees them: ids, titles, steps, the normalised mapping and the texts.
#include "ParameterMapping.h"
#include "Vst3Host.h"
#include "Vst3Strings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace varnel::vst3::test {

namespace {

// Questions the edit controller through its function table and holds the answers against the
// module's own ranges, defaults and names. A value has three forms here: the module's raw integer,
// the normalised 0 to 1 a host uses, and the text a user sees; the fixture's helpers convert
// between them by calling the controller, so the tests exercise its mapping and not a copy of it.
// The twelve module parameters use their position as id, while bypass comes last with an id of its
// own. Each test gets a new instance and so starts from the defaults.
class Vst3Parameters : public testing::Test {
protected:
    Vst3Parameters() : instance_(library_, 44100, 512) {}

    const v3_edit_controller& Ctrl() const { return instance_.ControllerTable(); }
    v3_edit_controller** Controller() const { return instance_.Controller(); }

    // EXPECT and not ASSERT in these helpers: ASSERT returns without a value, which a function
    // with a result does not allow.
    v3_param_info Info(std::int32_t position) const {
        v3_param_info info{};
        EXPECT_EQ(Ctrl().get_parameter_info(Controller(), position, &info), V3_OK);
        return info;
    }
    std::string Text(v3_param_id id, double normalised) const {
        v3_str_128 text{};
        EXPECT_EQ(Ctrl().get_parameter_string_for_value(Controller(), id, normalised, text), V3_OK);
        return Utf8FromUtf16(text, 128);
    }
    // Gives nullopt when the controller refuses the text, so a refusal cannot be mistaken for the
    // value 0.
    std::optional<double> Parse(v3_param_id id, const std::string& typed) const {
        v3_str_128 text{};
        CopyUtf16(typed, text);
        // Outside the normalised range, so a call that reports success without writing a value
        // shows up in the comparison.
        double value = -1;
        if (Ctrl().get_parameter_value_for_string(Controller(), id, text, &value) != V3_OK)
            return std::nullopt;
        return value;
    }
    // The cast cuts off any fraction, so the controller has to return whole numbers: 126.999 would
    // show up as 126.
    std::int32_t Plain(v3_param_id id, double normalised) const {
        return static_cast<std::int32_t>(
            Ctrl().normalised_parameter_to_plain(Controller(), id, normalised));
    }
    double Normalised(v3_param_id id, std::int32_t plain) const {
        return Ctrl().plain_parameter_to_normalised(Controller(), id, plain);
    }

    // Has to stay ahead of instance_, which is built from it. Members are initialised in this
    // order and destroyed in reverse, so the library outlives the instance.
    Vst3Library library_{BundleBinary()};
    Vst3Instance instance_;
};

// One row for each module parameter, the row number being its id. Limits and default are raw
// values; for a stepped parameter, steps is max minus min, so five filter types give 4.
struct Expected {
    const char* title;
    std::int32_t min;
    std::int32_t max;
    std::int32_t steps; // 0 continuous
    std::int32_t defaultValue;
};

// The module's table; the steps are those of its toggles and enumerations.
const Expected kParameters[] = {
    {"Gain", 0, 160, 0, 127},
    {"Dry/Wet", 0, 128, 0, 64},
    {"Steps", 1, 32768, 0, 1},
    {"Filter On/Off", 0, 1, 1, 0},
    {"Filter type", 0, 4, 4, 0},
    {"Filter Resonance", 0, 65536, 0, 32768},
    {"Filter Cutoff", 0, 65536, 0, 32768},
    {"Filter Position", 0, 1, 1, 0},
    {"Relation", 0, 3, 3, 0},
    {"Impact", 0, 44100, 0, 0},
    {"Preserve", 0, 44100, 0, 7500},
    {"Amount", 0, 65536, 0, 0},
};

TEST_F(Vst3Parameters, DescribeTheModulesTableAndBypass) {
    // The module's twelve and bypass.
    ASSERT_EQ(Ctrl().get_parameter_count(Controller()), 13);
    for (std::int32_t i = 0; i < 12; ++i) {
        const Expected& e = kParameters[i];
        const v3_param_info info = Info(i);
        EXPECT_EQ(info.param_id, static_cast<v3_param_id>(i));
        EXPECT_EQ(Utf8FromUtf16(info.title, 128), e.title);
        EXPECT_EQ(info.step_count, e.steps) << e.title;
        EXPECT_TRUE(info.flags & V3_PARAM_CAN_AUTOMATE) << e.title;
        EXPECT_FALSE(info.flags & V3_PARAM_IS_BYPASS) << e.title;
        EXPECT_EQ(Plain(info.param_id, 0.0), e.min) << e.title;
        EXPECT_EQ(Plain(info.param_id, 1.0), e.max) << e.title;
        EXPECT_EQ(Plain(info.param_id, info.default_normalised_value), e.defaultValue) << e.title;
        // The controller starts at the defaults.
        EXPECT_EQ(Ctrl().get_parameter_normalised(Controller(), info.param_id),
                  info.default_normalised_value);
    }
    EXPECT_EQ(Utf8FromUtf16(Info(3).units, 128), "");
    EXPECT_EQ(Utf8FromUtf16(Info(9).units, 128), "samples");

    const v3_param_info bypass = Info(12);
    EXPECT_EQ(bypass.param_id, ParameterMapping::kBypassId);
    EXPECT_TRUE(bypass.flags & V3_PARAM_IS_BYPASS);
    EXPECT_EQ(bypass.step_count, 1);
    // One past the last position: refused before the null pointer is used.
    EXPECT_NE(Ctrl().get_parameter_info(Controller(), 13, nullptr), V3_OK);
}

TEST_F(Vst3Parameters, EveryRawValueRoundTripsThroughTheNormalisedValue) {
    for (std::int32_t i = 0; i < 12; ++i) {
        const Expected& e = kParameters[i];
        const auto id = static_cast<v3_param_id>(i);
        // Tries every raw value, since a rounding error may hit only a few of them. ASSERT stops
        // at the first, where a range of 65537 values could otherwise flood the log.
        for (std::int32_t raw = e.min; raw <= e.max; ++raw) {
            const double normalised = Normalised(id, raw);
            ASSERT_EQ(Plain(id, normalised), raw) << e.title;
            ASSERT_GE(normalised, 0.0);
            ASSERT_LE(normalised, 1.0);
        }
    }
}

TEST_F(Vst3Parameters, SteppedValuesFillEqualBinsAndShowTheModulesNames) {
    // Any normalised value a host sends selects a step: each of n + 1 steps gets 1 / (n + 1).
    EXPECT_EQ(Plain(3, 0.49), 0);
    EXPECT_EQ(Plain(3, 0.5), 1);
    // Five types give bins 0.2 wide: 0.19 is still in the first, 0.21 in the second and 0.99 in
    // the last.
    EXPECT_EQ(Plain(4, 0.19), 0);
    EXPECT_EQ(Plain(4, 0.21), 1);
    EXPECT_EQ(Plain(4, 0.99), 4);
    const std::map<v3_param_id, std::vector<std::string>> names = {
        {4, {"low pass", "high pass", "band pass", "notch", "peak"}},
        {7, {"pre", "post"}},
        {8, {"none", "impact = preserve", "impact = preserve x 2", "impact = preserve / 2"}},
    };
    for (const auto& [id, values] : names) {
        for (std::size_t raw = 0; raw < values.size(); ++raw) {
            const double normalised = Normalised(id, static_cast<std::int32_t>(raw));
            EXPECT_EQ(Text(id, normalised), values[raw]);
            // Exact equality of doubles: the parsed name has to give the very value the controller
            // computes for that step.
            EXPECT_EQ(Parse(id, values[raw]), normalised) << values[raw];
        }
    }
    // The module has no text for the toggle: it shows on and off, and takes its raw value too.
    EXPECT_EQ(Text(3, 0.0), "off");
    EXPECT_EQ(Text(3, 1.0), "on");
    EXPECT_EQ(Parse(3, "on"), 1.0);
    EXPECT_EQ(Parse(3, "off"), 0.0);
    EXPECT_EQ(Parse(3, "1"), 1.0);
    EXPECT_EQ(Parse(4, "sideways"), std::nullopt);
}

TEST_F(Vst3Parameters, ContinuousTextsAreTheModulesAndRoundTrip) {
    EXPECT_EQ(Text(0, Normalised(0, 127)), "100%");
    EXPECT_EQ(Text(1, Normalised(1, 64)), "50.0% dry / 50.0% wet");
    // Normalised 0.0 is raw 1 here, the parameter's minimum, so the text need not resemble the raw
    // number.
    EXPECT_EQ(Text(2, 0.0), "32757.6 steps");
    EXPECT_EQ(Text(10, Normalised(10, 7500)), "5 samples");
    // The module shows no text for the filter's knobs: their raw value.
    EXPECT_EQ(Text(6, 0.5), "32768");

    for (std::int32_t i = 0; i < 12; ++i) {
        const Expected& e = kParameters[i];
        if (e.steps != 0)
            continue;
        const auto id = static_cast<v3_param_id>(i);
        // Takes 41 points from end to end. For Steps, k = 1 gives 1 + 32767 / 40 = 820, and k = 40
        // gives exactly the maximum.
        for (int k = 0; k <= 40; ++k) {
            const std::int32_t raw =
                e.min + static_cast<std::int32_t>((std::int64_t{e.max} - e.min) * k / 40);
            const std::string text = Text(id, Normalised(id, raw));
            const auto parsed = Parse(id, text);
            ASSERT_TRUE(parsed) << e.title << " " << text;
            // Compared as text and not as raw values: a rounded text can stand for several raw
            // values, so parsing need not return the one it came from.
            EXPECT_EQ(Text(id, *parsed), text) << e.title << " at " << raw;
        }
    }
    EXPECT_EQ(Parse(0, "loud"), std::nullopt);
    // What a user types is taken to the nearest value the module can show.
    EXPECT_EQ(Text(0, *Parse(0, "1000")), "126%");
    EXPECT_EQ(Text(0, *Parse(0, "50")), "50%");
}

TEST_F(Vst3Parameters, HostValuesMoveTheControllerWithoutAnEcho) {
    ASSERT_EQ(Ctrl().set_parameter_normalised(Controller(), 9, Normalised(9, 22050)), V3_OK);
    EXPECT_EQ(Plain(9, Ctrl().get_parameter_normalised(Controller(), 9)), 22050);
    ASSERT_EQ(Ctrl().set_parameter_normalised(Controller(), ParameterMapping::kBypassId, 1.0),
              V3_OK);
    EXPECT_EQ(Ctrl().get_parameter_normalised(Controller(), ParameterMapping::kBypassId), 1.0);
    EXPECT_NE(Ctrl().set_parameter_normalised(Controller(), 99, 0.5), V3_OK);
    // The handler is for edits made in the plug-in. Reporting the host's own values back would
    // look to it like a user's edit.
    EXPECT_TRUE(instance_.handler.calls.empty());
}

} // namespace

} // namespace varnel::vst3::test
