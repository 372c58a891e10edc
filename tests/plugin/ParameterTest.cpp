// HandleParameter as the host calls it: flags, mapping and the texts it sends.
#include "ModuleTest.h"

#include <optional>

namespace varnel::host {
namespace {

using Parameters = ModuleTest;

// The value is stored and its text is sent to the host as a hint in the same call.
constexpr std::int32_t kStoreAndText = VARNEL_PF_STORE | VARNEL_PF_SHOW_TEXT;

TEST_F(Parameters, StoredValuesShowTheirTexts) {
    struct Case {
        int index;
        std::int32_t value;
        // No value means that no hint at all may arrive, which differs from an empty one.
        std::optional<std::string> text;
    };
    // The texts follow from the raw values: for index 0, 160 / 127 is 1.26, shown as "126%"; for
    // index 1, 32 / 128 is a quarter wet. Index 2 runs backwards, with the fewest steps at its
    // highest value. A value beyond the last named choice, such as {4, 5}, is still stored and
    // returned, but has no text.
    const Case cases[] = {
        {0, 127, "100%"},
        {0, 160, "126%"},
        {1, 64, "50.0% dry / 50.0% wet"},
        {1, 0, "100.0% dry / 0.0% wet"},
        {1, 32, "75.0% dry / 25.0% wet"},
        {2, 1, "32757.6 steps"},
        {2, 32768, "1.0 steps"},
        {3, 1, std::nullopt},
        {4, 3, "notch"},
        {4, 4, "peak"},
        {4, 5, std::nullopt},
        {5, 100, std::nullopt},
        {6, 100, std::nullopt},
        {7, 0, "pre"},
        {7, 1, "post"},
        {7, 2, std::nullopt},
        {8, 2, "impact = preserve x 2"},
        {8, 4, std::nullopt},
        {9, 0, "0 samples"},
        {9, 44100, "44100 samples"},
        {10, 7500, "5 samples"},
        {11, 32768, "50%"},
        {11, 65536, "100%"},
    };
    TestHost host;
    auto plug = Create(host);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " value " << c.value);
        // All rows share one host, so its records are cleared to count the hints of this call
        // alone.
        host.ClearRecords();
        EXPECT_EQ(plug->Parameter(c.index, c.value, kStoreAndText), c.value);
        const auto hints = host.Hints();
        if (c.text) {
            ASSERT_EQ(hints.size(), 1u);
            EXPECT_EQ(hints[0].text, *c.text);
        } else {
            EXPECT_TRUE(hints.empty());
        }
    }
}

TEST_F(Parameters, NormalisedValuesMapIntoTheControlsRange) {
    struct Case {
        int index;
        std::int32_t normalised;
        std::int32_t raw;
    };
    // The result is Min plus the rounded product of value / 65536 and the range. Index 0 spans 0
    // to 160, so 32768 gives 80. Index 8 spans 0 to 3, so 10922 gives just under 0.5 and becomes
    // 0. Index 6 spans 0 to 65536, so its values come back unchanged.
    const Case cases[] = {
        {2, 65536, 32768}, {2, 0, 1},         {8, 32768, 2}, // 1.5 rounds to even
        {8, 10922, 0},     {0, 32768, 80},    {6, 12345, 12345}, {1, 65536, 128},
        {9, 65536, 44100}, {2, 32768, 16385}, // 16383.5 rounds to 16384 before Min 1 is added
    };
    TestHost host;
    auto plug = Create(host);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " value " << c.normalised);
        EXPECT_EQ(plug->Parameter(c.index, c.normalised, VARNEL_PF_STORE | VARNEL_PF_NORMALIZED),
                  c.raw);
        // What is kept is the raw value, not the normalised one that was passed in.
        EXPECT_EQ(plug->ReadParameter(c.index), c.raw);
    }
}

TEST_F(Parameters, ReadStoreAndOutOfRangeIndices) {
    TestHost host;
    auto plug = Create(host);
    // The 5 passed along must be neither returned nor stored.
    EXPECT_EQ(plug->Parameter(0, 5, VARNEL_PF_READ), 127) << "read returns the stored value";
    EXPECT_EQ(plug->Parameter(0, 5, VARNEL_PF_STORE | VARNEL_PF_READ), 5) << "store wins";
    EXPECT_EQ(plug->ReadParameter(0), 5);
    EXPECT_EQ(plug->Parameter(0, 9, 0), 9) << "no flags: the value comes back untouched";
    EXPECT_EQ(plug->ReadParameter(0), 5);

    host.ClearRecords();
    // The last parameter is 11, so 12 is the first index out of range. For such an index the value
    // comes back as passed and the host hears nothing, whatever flags are set.
    for (std::int32_t index : {12, 13, -1, 1000}) {
        EXPECT_EQ(plug->Parameter(index, 77, VARNEL_PF_STORE | VARNEL_PF_SHOW_TEXT | 16 | 32), 77);
    }
    EXPECT_TRUE(host.Hints().empty());
    EXPECT_TRUE(host.Requests().empty());
    EXPECT_TRUE(host.Edits().empty());
}

TEST_F(Parameters, RelationTextsComeFromTheValueAndImpactFollowsPreserve) {
    TestHost host;
    auto plug = Create(host);
    // Preserve is stored first, so storing Relation must derive Impact from a value that is
    // already there.
    plug->Parameter(10, 20000, VARNEL_PF_STORE);
    host.ClearRecords();
    plug->Parameter(8, 1, kStoreAndText);
    ASSERT_EQ(host.Hints().size(), 1u);
    EXPECT_EQ(host.Hints()[0].text, "impact = preserve");
    EXPECT_EQ(plug->ReadParameter(9), 20000);

    host.ClearRecords();
    plug->Parameter(9, 0, VARNEL_PF_READ | VARNEL_PF_SHOW_TEXT);
    plug->Parameter(10, 0, VARNEL_PF_READ | VARNEL_PF_SHOW_TEXT);
    const auto hints = host.Hints();
    ASSERT_EQ(hints.size(), 2u);
    // A directly stored Impact shows its raw number, while Preserve is scaled: 7500 reads "5
    // samples". Equal texts therefore mean that the derived Impact is measured on Preserve's
    // scale.
    EXPECT_EQ(hints[0].text, hints[1].text) << "the derived impact is as long as preserve";
    // Two zero lengths would also have equal texts and prove nothing.
    EXPECT_NE(hints[0].text, "0 samples");
}

} // namespace
} // namespace varnel::host
