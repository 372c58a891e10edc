#include "framework/TextConversion.h"

#include <gtest/gtest.h>

namespace varnel {
namespace {

TEST(TextConversion, RoundTripsEveryPlane) {
    const std::u16string text = u"Gain \u00FC \u20AC \U0001F50A";
    const std::string utf8 = Utf16ToUtf8(text);
    EXPECT_EQ(utf8, "Gain \xC3\xBC \xE2\x82\xAC \xF0\x9F\x94\x8A");
    EXPECT_EQ(Utf8ToUtf16(utf8), text);
}

TEST(TextConversion, IllFormedInputBecomesReplacementCharacters) {
    struct Case {
        const char* utf8;
        std::u16string expected;
    };
    const Case cases[] = {
        {"a\xFF"
         "b",
         u"a\uFFFDb"},                   // a byte that starts nothing
        {"\xC3", u"\uFFFD"},             // truncated sequence at the end
        {"\xC0\xAF", u"\uFFFD"},         // overlong encoding of '/'
        {"\xED\xA0\x80", u"\uFFFD"},     // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD"}, // beyond U+10FFFF
        {"\xE2\x82"
         "x",
         u"\uFFFDx"}, // sequence cut short by a plain character
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.expected) << c.utf8;

    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD")
        << "a lone surrogate";
}

} // namespace
} // namespace varnel
