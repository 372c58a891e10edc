// The parameter records against the editor's resource, which must say the same.
#include "PlugFixture.h"
#include "editor/SynthForm.h"

#include <functional>
#include <string>

namespace varnel {
namespace {

using Parameters = PlugFixture;

// An empty string from ParameterMismatch means that controls and records agree. The loop also pins
// each record's index to its position in the table, so a reordered table fails.
TEST_F(Parameters, TheShippedResourceMatchesEveryRecord) {
    EXPECT_EQ(ParameterMismatch(plug->Editor()), "");
    for (int i = 0; i < kNumParams; ++i)
        EXPECT_EQ(ParameterRecord::Table[i].index, i);
}

TEST_F(Parameters, AControlThatDisagreesWithItsRecordIsNamed) {
    struct Case {
        const char* what;
        param::Index index;
        std::function<void(TCustomSelector&)> change;
        const char* expected;
    };
    // Each case spoils one property of one control. The expected text is only the start of the
    // message, so the steps case can stop after the range 0..32768.
    const Case cases[] = {
        {"max", param::Gain, [](TCustomSelector& c) { c.SetMax(159); },
         "parameter 0 (GainSlider): range 0..159, the record's 0..160"},
        {"min", param::Steps, [](TCustomSelector& c) { c.SetMin(0); },
         "parameter 2 (StepsWheel): range 0..32768"},
        {"value", param::Preserve, [](TCustomSelector& c) { c.ChangeValue(7000, false); },
         "parameter 10 (PreserveWheel): value 7000"},
        {"default", param::DryWet, [](TCustomSelector& c) { c.SetDefaultValue(0); },
         "parameter 1 (DryWetSlider): default 0, the record's 64"},
        {"hint", param::Amount, [](TCustomSelector& c) { c.SetHint(u"|^b^aAmount!"); },
         "parameter 11 (AmountWheel): hint |^b^aAmount!, the record's name ^b^aAmount"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new instance for each case keeps an earlier change, such as the gain maximum of 159,
        // out of the next result.
        TTestPlug fresh(host.Raw(), 9);
        c.change(*fresh.Editor().ControlByTag(c.index));
        const std::string mismatch = ParameterMismatch(fresh.Editor());
        // substr cuts at the end of a shorter message, so an empty result fails the comparison
        // instead of throwing.
        EXPECT_EQ(mismatch.substr(0, std::string(c.expected).size()), c.expected) << mismatch;
    }
}

} // namespace
} // namespace varnel
