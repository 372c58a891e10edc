/*
 * Runs the form resource parser over one valid sample, a table of broken texts, a deep nesting and
 * thousands of random mutations. The first test walks the returned tree and compares values, kinds
 * and line numbers; the others look at whether EFormResourceError arrives and, in two of them, at
 * its text. The sample feeds both the first and the last test, so editing it moves asserted line
 * numbers in the one and changes the mutated texts of the other.
 */
#include "framework/FormResourceParser.h"
#include "framework/FormResourceError.h"

#include <gtest/gtest.h>

#include <random>

namespace varnel {
namespace {

constexpr std::string_view kSample = R"(# comment
preset Shared
  Options = [wwSmoothing, wwBigLine]
  Menu = SynthResModule.WheelMenu
end
object SynthForm: TSynthEditorForm
  object SynthPanel: TPanel
    Bounds = (0, 0, 279, -220)
    object Knob: TVectorWheel
      Color = $FF00A0
      use Shared
      Angle = 4.263589859008789
      Size = 1e-1
      Caption = "R\u{E9}\"s\\\u{1F50A}"
      Raw = "Größe"
      QuickFont.Height = 12.0
      Empty = []
      Options = [wwBigLine]
    end
  end
end
)";

TEST(FormResourceParser, BuildsTheTreeWithLinesAndValues) {
    const FormObject root = ParseFormResource(kSample, "Sample.qfr");
    EXPECT_EQ(root.name, "SynthForm");
    EXPECT_EQ(root.className, "TSynthEditorForm");
    EXPECT_EQ(root.line, 6);
    // A fatal check, because the next line indexes the list and must not run when it is empty.
    ASSERT_EQ(root.children.size(), 1u);
    const FormObject& panel = root.children[0];
    ASSERT_EQ(panel.properties.size(), 1u);
    const FormValue& bounds = panel.properties[0].value;
    ASSERT_EQ(bounds.kind, FormValue::Kind::Tuple);
    ASSERT_EQ(bounds.items.size(), 4u);
    EXPECT_EQ(bounds.items[2].integer, 279);
    EXPECT_EQ(bounds.items[3].integer, -220);

    ASSERT_EQ(panel.children.size(), 1u);
    const FormObject& knob = panel.children[0];
    EXPECT_EQ(knob.line, 9);
    // The preset's lines stand where 'use' stood, with their own line numbers.
    std::vector<std::string> paths;
    for (const FormProperty& p : knob.properties)
        paths.push_back(p.path);
    // Options is there twice, once from the preset and once from the object itself: repeated paths
    // are kept in source order and not merged.
    EXPECT_EQ(paths,
              (std::vector<std::string>{"Color", "Options", "Menu", "Angle", "Size", "Caption",
                                        "Raw", "QuickFont.Height", "Empty", "Options"}));
    const auto& p = knob.properties;
    EXPECT_EQ(p[0].value.integer, 0xFF00A0);
    EXPECT_EQ(p[1].line, 3);
    ASSERT_EQ(p[1].value.items.size(), 2u);
    EXPECT_EQ(p[1].value.items[1].text, "wwBigLine");
    EXPECT_EQ(p[2].value.kind, FormValue::Kind::Identifier);
    EXPECT_EQ(p[2].value.text, "SynthResModule.WheelMenu");
    EXPECT_EQ(p[3].value.kind, FormValue::Kind::Float);
    EXPECT_EQ(p[3].value.number, 4.263589859008789);
    EXPECT_EQ(p[3].line, 12);
    EXPECT_EQ(p[4].value.number, 0.1);
    EXPECT_EQ(p[5].value.text, "R\xC3\xA9\"s\\\xF0\x9F\x94\x8A");
    // The literal is split before 'e', a hex digit that would otherwise be read as part of \x9F.
    EXPECT_EQ(p[6].value.text, "Gr\xC3\xB6\xC3\x9F"
                               "e");
    EXPECT_EQ(p[7].value.kind, FormValue::Kind::Float);
    EXPECT_EQ(p[8].value.kind, FormValue::Kind::Set);
    EXPECT_TRUE(p[8].value.items.empty());
}

TEST(FormResourceParser, ErrorsNameTheResourceAndLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"", "R.qfr:1: expected 'object' or 'preset'"},
        {"object A: T\n  X = 1\n", "R.qfr:3: missing 'end' of object 'A'"},
        {"object A T\nend\n", "R.qfr:1: expected ':' after the object name"},
        {"object A: T\n  X 1\nend\n", "R.qfr:2: expected '=' after the property name"},
        {"object A: T\n  X =\nend\n", "R.qfr:2: expected a value after '='"},
        {"object A: T\n  X = 1 Y = 2\nend\n", "R.qfr:2: expected the end of the line"},
        {"object A: T\n  X = \"abc\nend\n", "R.qfr:2: unterminated string"},
        {"object A: T\n  X = \"\\q\"\nend\n", "R.qfr:2: unknown escape 'q' in string"},
        {"object A: T\n  X = \"\\u{D800}\"\nend\n", "R.qfr:2: code point out of range"},
        {"object A: T\n  X = \"\\u{110000}\"\nend\n", "R.qfr:2: code point out of range"},
        {"object A: T\n  X = 99999999999999999999\nend\n", "R.qfr:2: number out of range"},
        {"object A: T\n  X = 12px\nend\n", "R.qfr:2: malformed number"},
        {"object A: T\n  X = 1.\nend\n", "R.qfr:2: expected digits after the decimal point"},
        {"object A: T\n  X = [a, 1]\nend\n", "R.qfr:2: expected a set member name"},
        {"object A: T\n  X = (1, 2\nend\n", "R.qfr:3: expected ')' to close the '( ... )' list"},
        {"object A: T\n  X = @\nend\n", "R.qfr:2: unexpected character '@'"},
        {"object A: T\n  X = \x01\nend\n", "R.qfr:2: unexpected character 0x01"},
        {"object A: T\n  use Nope\nend\n", "R.qfr:2: unknown preset 'Nope'"},
        {"preset P\nend\npreset P\nend\nobject A: T\nend\n", "R.qfr:3: duplicate preset 'P'"},
        {"preset P\n  object B: T\n  end\nend\n", "R.qfr:2: a preset holds property lines only"},
        {"object A: T\n  object B: T\n  end\n  X = 1\nend\n",
         "R.qfr:4: property lines come before the nested objects"},
        {"object A: T\nend\nobject B: T\nend\n",
         "R.qfr:3: expected the end of the resource after the root object"},
    };
    for (const Case& c : cases) {
        try {
            ParseFormResource(c.text, "R.qfr");
            ADD_FAILURE() << "no error for: " << c.text;
        } catch (const EFormResourceError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.text;
        }
    }
}

TEST(FormResourceParser, RefusesDeepNesting) {
    std::string text;
    // No 'end' is written, so every object opens inside the one before it and A99 lies a hundred
    // levels deep.
    for (int i = 0; i < 100; ++i)
        text += "object A" + std::to_string(i) + ": T\n";
    EXPECT_THROW(ParseFormResource(text, "Deep.qfr"), EFormResourceError);
}

// Random byte mutations of a valid resource either parse or give a resource error.
TEST(FormResourceParser, SurvivesRandomMutations) {
    std::mt19937 rng(20240611);
    const std::string original(kSample);
    // Mostly characters that mean something to the grammar, plus the bytes 0x80 and 0xFF, neither
    // of which can start a UTF-8 sequence.
    const std::string alphabet = "=:.,[]()\"\\#$-{}u\n 0123456789eE_abcobjectendpresetuse\x80\xff";
    int parsed = 0;
    for (int round = 0; round < 5000; ++round) {
        std::string text = original;
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const std::size_t at = rng() % text.size();
            switch (rng() % 3) {
            case 0:
                text[at] = alphabet[rng() % alphabet.size()];
                break;
            case 1:
                // erase() stops at the end of the text, so removing up to 4 bytes is fine at the
                // last position too.
                text.erase(at, 1 + rng() % 4);
                break;
            default:
                text.insert(at, 1, alphabet[rng() % alphabet.size()]);
                break;
            }
        }
        try {
            ParseFormResource(text, "Fuzz.qfr");
            ++parsed;
        } catch (const EFormResourceError& e) {
            // rfind from position 0 tests for the prefix; an exception of another type is not
            // caught here and fails the test.
            EXPECT_EQ(std::string(e.what()).rfind("Fuzz.qfr:", 0), 0u) << e.what();
        }
    }
    // Some mutations land in comments or strings; both outcomes must have occurred.
    EXPECT_GT(parsed, 0);
    EXPECT_LT(parsed, 5000);
}

} // namespace
} // namespace varnel
