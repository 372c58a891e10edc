// quillon state save and state show, and what they report about odd files.
#include "CommandFixture.h"

#include <sndfile.h>

#include <cstdint>
#include <fstream>
#include <iterator>

namespace varnel::host {
namespace {

using StateCommand = CommandTest;

// Reads a file as little-endian 32-bit words, whatever the byte order of the machine. A file that
// cannot be opened gives an empty list, which then fails the comparison.
std::vector<std::int32_t> ReadWords(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
    std::vector<std::int32_t> words;
    // One to three bytes left at the end are dropped. The top byte is made unsigned before its
    // shift, as 128 or more shifted by 24 does not fit an int. The bytes 4C 1D 00 00 give 0x1D4C =
    // 7500.
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4)
        words.push_back(static_cast<std::int32_t>(bytes[i] | bytes[i + 1] << 8 |
                                                  bytes[i + 2] << 16 |
                                                  static_cast<std::uint32_t>(bytes[i + 3]) << 24));
    return words;
}

// The line of `state show` for one parameter, as "name value text".
std::string ShownLine(const std::string& shown, const std::string& name) {
    // The first match counts, and case matters: the text "impact = preserve x 2" in Relation's
    // line is not taken for Preserve. The spaces on both sides keep a name from matching inside a
    // longer word.
    const std::size_t at = shown.find(" " + name + " ");
    if (at == std::string::npos)
        return "";
    // On a last line without a newline, end is npos and substr simply stops at the end of the
    // text.
    const std::size_t end = shown.find('\n', at);
    std::string line = shown.substr(at + 1, end - at - 1);
    // Collapse the column padding.
    std::string collapsed;
    // A space is kept only after a character that is not one, so "Gain    100" becomes "Gain 100"
    // and leading spaces vanish. The expected lines then do not depend on the column widths.
    for (char c : line) {
        if (c != ' ' || (collapsed.size() && collapsed.back() != ' '))
            collapsed.push_back(c);
    }
    return collapsed;
}

TEST_F(StateCommand, SavesTheTwelveRawValuesAfterAZeroWord) {
    ASSERT_EQ(Run({"state", "save", OutPath("fresh.state")}).exitCode, 0);
    // Thirteen words, 52 bytes: the zero word, then the defaults in the module's order. Gain is
    // word 1, Dry/Wet word 2, Filter type word 5, and Relation, Impact and Preserve are words 9 to
    // 11.
    EXPECT_EQ(ReadWords(OutPath("fresh.state")),
              (std::vector<std::int32_t>{0, 127, 64, 1, 0, 0, 32768, 32768, 0, 0, 0, 7500, 0}));

    // Relation 2 derives Impact from Preserve; the normalised Gain maps into 0..160.
    const CommandResult saved =
        Run({"state", "save", OutPath("set.state"), "--set", "Relation=2", "--set", "Preserve=1000",
             "--set", "Impact=5", "--set", "Filter type=3"});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    // Impact is saved as the 5 that was set, not as the 2000 that Relation 2 makes of Preserve.
    // The file holds raw values, and the derivation happens when it is restored.
    EXPECT_EQ(ReadWords(OutPath("set.state")),
              (std::vector<std::int32_t>{0, 127, 64, 1, 0, 3, 32768, 32768, 0, 2, 5, 1000, 0}));
    ASSERT_EQ(
        Run({"state", "save", OutPath("norm.state"), "--norm", "--set", "Gain=32768"}).exitCode, 0);
    // Normalised values run from 0 to 65536, so 32768 is half of the range: 160 / 2 = 80.
    EXPECT_EQ(ReadWords(OutPath("norm.state"))[1], 80);
}

TEST_F(StateCommand, ShowRestoresTheFileAndPrintsTheModulesTexts) {
    ASSERT_EQ(Run({"state", "save", Path("s.state"), "--set", "Gain=100", "--set", "Relation=2",
                   "--set", "Preserve=1000", "--set", "Filter type=3"})
                  .exitCode,
              0);
    const CommandResult shown = Run({"state", "show", Path("s.state")});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(shown.err, "");
    EXPECT_NE(shown.out.find("52 bytes, format word 0"), std::string::npos) << shown.out;
    // The fields are name, raw value, range, default, unit and text, with a dash for no unit.
    // Gain's text is relative to its default: 100 / 127 is 79%.
    EXPECT_EQ(ShownLine(shown.out, "Gain"), "Gain 100 0..160 127 % 79%");
    EXPECT_EQ(ShownLine(shown.out, "Filter type"), "Filter type 3 0..4 0 - notch");
    EXPECT_EQ(ShownLine(shown.out, "Relation"), "Relation 2 0..3 0 - impact = preserve x 2");
    // Restoring re-applies Relation: Impact comes from Preserve, not from the file.
    EXPECT_EQ(ShownLine(shown.out, "Preserve"), "Preserve 1000 0..44100 7500 samples 0 samples");
    // rfind from position 0 tests only the start of the line, so the text at its end is left open.
    // 2000 is Preserve's 1000 times 2.
    EXPECT_EQ(ShownLine(shown.out, "Impact").rfind("Impact 2000 0..44100 0 samples ", 0), 0u)
        << ShownLine(shown.out, "Impact");
}

TEST_F(StateCommand, AFileOfAnotherSizeIsReportedAndReadAsFarAsItGoes) {
    // The zero word, Gain 50 and Dry/Wet 10, then nothing.
    {
        // The braces around this block close the file, so its bytes are on disk before the command
        // reads it.
        std::ofstream file(Path("short.state"), std::ios::binary);
        const unsigned char bytes[12] = {0, 0, 0, 0, 50, 0, 0, 0, 10, 0, 0, 0};
        file.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    const CommandResult shown = Run({"state", "show", Path("short.state")});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_NE(shown.err.find("12 bytes, not a 52-byte state"), std::string::npos) << shown.err;
    EXPECT_EQ(ShownLine(shown.out, "Gain"), "Gain 50 0..160 127 % 39%");
    // 10 of 128 is 7.8% wet, and the rest is dry.
    EXPECT_EQ(ShownLine(shown.out, "Dry/Wet"),
              "Dry/Wet 10 0..128 64 % dry / % wet 92.2% dry / 7.8% wet");
    // The file ends before Preserve's word, so the parameter keeps its default of 7500.
    EXPECT_EQ(ShownLine(shown.out, "Preserve"), "Preserve 7500 0..44100 7500 samples 5 samples");

    WriteSound(Path("in.wav"), TestSignal(44100, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 500));
    const CommandResult rendered = Run({"render", Path("in.wav"), "-o", OutPath("out.wav"),
                                        "--state", Path("short.state"), "--allow-out-of-range"});
    // A short state is a warning for render too, and the output is still made.
    EXPECT_EQ(rendered.exitCode, 0);
    EXPECT_NE(rendered.err.find("not a 52-byte state"), std::string::npos) << rendered.err;

    // A raw value beyond the control's range is used only when asked for, with a warning.
    const CommandResult refused =
        Run({"state", "save", OutPath("beyond.state"), "--set", "Gain=1000"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("Gain=1000 lies outside its range 0..160"), std::string::npos)
        << refused.err;
    // The refusal comes before anything is written, so no file may exist yet; the next run uses
    // the same path.
    EXPECT_FALSE(std::filesystem::exists(OutPath("beyond.state")));
    const CommandResult beyond = Run(
        {"state", "save", OutPath("beyond.state"), "--set", "Gain=1000", "--allow-out-of-range"});
    EXPECT_EQ(beyond.exitCode, 0);
    EXPECT_NE(beyond.err.find("Gain=1000 lies outside its range 0..160"), std::string::npos)
        << beyond.err;
    // The value is stored as given and not cut down to the range's end at 160.
    EXPECT_EQ(ReadWords(OutPath("beyond.state"))[1], 1000);
}

TEST_F(StateCommand, ErrorsExitNonZeroWithAMessageAndLeaveNoFile) {
    struct Case {
        std::vector<std::string> arguments;
        // A std::string and not a pointer, because one message is built from a path and the
        // temporary would be gone before the loop.
        std::string message;
    };
    const Case cases[] = {
        {{"state", "save", OutPath("s.state"), "--set", "Nope=1"}, "unknown parameter 'Nope'"},
        {{"state", "save", OutPath("s.state"), "--norm", "--set", "Gain=70000"}, "0..65536"},
        {{"state", "save", Path("none/s.state")}, "cannot write " + Path("none/s.state")},
        {{"state", "show", Path("none.state")}, "none.state"},
        {{"state", "show", OutPath("")}, "folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const CommandResult result = Run(c.arguments);
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // Looked at after each case, so the trace names the one that left a file. OutPath("") is
        // the output folder itself, which show must refuse to read as a state.
        EXPECT_TRUE(OutEntries().empty());
    }
}

} // namespace
} // namespace varnel::host
