// The selector's value against its range, as a form resource and as the program set it.
#include "controls/CustomSelector.h"

#include <gtest/gtest.h>

namespace varnel {
namespace {

TEST(CustomSelector, ALoadedValueSurvivesTheOrderOfItsBounds) {
    struct Case {
        std::int32_t min, max, value, expected;
    };
    // Bounds arrive after the value, starting from the defaults 0..65536.
    const Case cases[] = {
        {0, 160, 127, 127},       // a button's range would have cut 127 down had Max come first
        {1, 32768, 1, 1},         // Min raised to the value
        {0, 3, 7, 3},             // out of the final range: clamped once loading is done
        {10, 20, -5, 10},         //
        {0, 70000, 66000, 66000}, // beyond the default Max
    };
    for (const Case& c : cases) {
        TCustomSelector selector;
        selector.SetMax(1); // a starting range narrower than the loaded one
        int changes = 0;
        selector.OnChange = [&](TComponent&) { ++changes; };
        selector.BeginLoading();
        selector.SetValue(c.value);
        selector.SetMin(c.min);
        selector.SetMax(c.max);
        selector.Loaded();
        EXPECT_EQ(selector.Value(), c.expected) << c.min << ".." << c.max << " = " << c.value;
        EXPECT_EQ(changes, 0) << "loading fires no handler";
    }

    // Outside loading the value is clamped at once, and the bounds do not clamp it.
    TCustomSelector selector;
    selector.SetMax(1);
    selector.SetValue(127);
    EXPECT_EQ(selector.Value(), 1);
    selector.SetMax(160);
    EXPECT_EQ(selector.Value(), 1);
    selector.SetMax(0);
    EXPECT_EQ(selector.Value(), 1) << "setting a bound never clamps";
}

} // namespace
} // namespace varnel
