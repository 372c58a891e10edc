// Parameter names, the name path and hint texts as the host receives them.
#include "ModuleTest.h"

#include <clocale>
#include <cstring>
#include <string>

namespace varnel::host {
namespace {

using Names = ModuleTest;

TEST_F(Names, EveryParameterIsNamedByItsControlsLongHint) {
    TestHost host;
    auto plug = Create(host);
    // The position in this list is the parameter index, so a changed order fails as well as a
    // changed text.
    const char* const expected[] = {
        "^b^aGain",        "^b^aDry/Wet",          "^b^aSteps",         "^b^aFilter On/Off",
        "^b^aFilter type", "^b^aFilter Resonance", "^b^aFilter Cutoff", "^b^aFilter Position",
        "^b^aRelation",    "^b^aImpact",           "^b^aPreserve",      "^b^aAmount"};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(plug->Name(i), expected[i]);
}

// The limit fits the longest of the twelve names: "^b^aFilter Resonance" has 20 characters and its
// terminator is byte 21.
TEST_F(Names, GetNameWritesAtMostTwentyOneBytesAndNothingForOtherRequests) {
    TestHost host;
    auto plug = Create(host);
    VarnelPlug* raw = plug->Raw();

    struct Case {
        std::int32_t section;
        std::int32_t index;
        bool writes;
    };
    // Index 12 is the first past the last parameter, and -1 lies before the first. The last row
    // has a valid index but another section.
    const Case cases[] = {{0, 5, true}, {0, 12, false}, {0, -1, false}, {1, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.section << "/" << c.index);
        char buffer[64];
        // The fill value is neither zero nor part of a name, so even a stray terminator shows up
        // as a write.
        std::memset(buffer, 0x7F, sizeof buffer);
        raw->Ops->GetName(raw, c.section, c.index, 0, buffer);
        // A row that writes may use bytes 0 to 20. For the other rows the check starts at 0, so
        // not even an empty string may be stored.
        for (std::size_t i = c.writes ? 21 : 0; i < sizeof buffer; ++i) {
            ASSERT_EQ(buffer[i], 0x7F) << "byte " << i << " written";
        }
        if (c.writes) {
            EXPECT_STREQ(buffer, "^b^aFilter Resonance");
        }
    }
}

TEST_F(Names, NamePathIsTheLongNameAndOneBackslash) {
    TestHost host;
    auto plug = Create(host);
    EXPECT_EQ(plug->NamePath(), u"Varnel Quillon\\");
    EXPECT_EQ(plug->NamePath(), u"Varnel Quillon\\") << "stable over repeated calls";
}

TEST_F(Names, HintMessagesReachTheHostAsUtf8) {
    TestHost host;
    auto plug = Create(host, 42);
    VarnelPlug* raw = plug->Raw();
    // U+00FC becomes two bytes. U+1F50A is a surrogate pair in UTF-16 and has to be joined into
    // one four-byte sequence; converting each half alone would give six bytes.
    raw->Ops->ShowHintMessage(raw, u"Gain \u00FC \U0001F50A");
    ASSERT_EQ(host.Hints().size(), 1u);
    EXPECT_EQ(host.Hints()[0].tag, 42);
    EXPECT_EQ(host.Hints()[0].text, "Gain \xC3\xBC \xF0\x9F\x94\x8A");
}

// Restores the process locale however the test ends.
class ScopedLocale {
public:
    // The members are initialised in declaration order, so the old name is copied into a string
    // before the second setlocale call, which may overwrite the buffer it came from. An unknown
    // locale gives null and leaves the current one in place.
    explicit ScopedLocale(const char* name)
        : previous_(std::setlocale(LC_ALL, nullptr)), active_(std::setlocale(LC_ALL, name)) {}
    ~ScopedLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    bool Active() const { return active_ != nullptr; }

private:
    std::string previous_;
    const char* active_;
};

TEST_F(Names, NumberTextsUseAPointWhateverTheLocale) {
    // Declared before the plug, so the plug is created, used and destroyed under the comma locale.
    const ScopedLocale comma("de_DE.UTF-8");
    ASSERT_TRUE(comma.Active()) << "scripts/setup.sh generates de_DE.UTF-8";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    ASSERT_STREQ(probe, "0,5") << "the locale really uses a comma";

    TestHost host;
    auto plug = Create(host);
    // With the read flag the 0 passed here is not stored; the hint shows the value the parameter
    // already has.
    plug->Parameter(1, 0, VARNEL_PF_READ | VARNEL_PF_SHOW_TEXT);
    plug->Parameter(2, 0, VARNEL_PF_READ | VARNEL_PF_SHOW_TEXT);
    const auto hints = host.Hints();
    ASSERT_EQ(hints.size(), 2u);
    EXPECT_EQ(hints[0].text, "50.0% dry / 50.0% wet");
    EXPECT_EQ(hints[1].text, "32757.6 steps");
    EXPECT_EQ(plug->NamePath(), u"Varnel Quillon\\");
}

} // namespace
} // namespace varnel::host
