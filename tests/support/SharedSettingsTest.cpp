/*
 * Checks how the shared settings are parsed from text, loaded from a file and located through the
 * environment. Parsing is tested on strings, with a source name that the warnings repeat, and
 * loading on a missing and on a real file. Warnings go to stderr, so a test that cares about them
 * starts the capture before the call and collects the text before it asserts. The path test
 * changes the environment of the whole process.
 */
#include "TestEnvironment.h"

#include "support/SharedSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace varnel::support {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

TEST(SharedSettings, DefaultsWithoutAFile) {
    CaptureStderr();
    const SharedSettings s = LoadSharedSettings("/nonexistent/Korvane/Shared/General.ini");
    EXPECT_EQ(GetCapturedStderr(), "") << "a missing file is the usual case";
    EXPECT_EQ(s.fancyAnimations, 2);
    EXPECT_EQ(s.smoothingFactor, 128);
    EXPECT_EQ(s.ppiFlags, 1);
    EXPECT_EQ(s.mainPpi, 0);
    EXPECT_EQ(s.truePpi, 0);
    EXPECT_FALSE(s.highVisibility);
}

TEST(SharedSettings, ReadsEveryNameWithoutRegardToCaseOrSpaces) {
    // Mixes what must pass silently: a section header, a comment, other letter case, spaces around
    // the equals sign, one line ending in CR LF, an unknown name and an empty line.
    const char* text = "[General]\n"
                       "; a comment\n"
                       "Input device type=1\n"
                       "fancy ANIMATIONS = 0\n"
                       "Smoothing factor=64\r\n"
                       "Menu transparency=200\n"
                       "High Visibility=1\n"
                       "Main PPI=144\n"
                       "Popups PPI=120\n"
                       "Toolbars PPI=96\n"
                       "Cursors PPI=192\n"
                       "Rounded PPI=1\n"
                       "True PPI=110\n"
                       "PPI flags=0\n"
                       "Some other program's setting=whatever\n"
                       "\n";
    CaptureStderr();
    const SharedSettings s = ParseSharedSettings(text, "test");
    EXPECT_EQ(GetCapturedStderr(), "") << "nothing here deserves a warning";
    EXPECT_EQ(s.inputDeviceType, 1);
    EXPECT_EQ(s.fancyAnimations, 0);
    EXPECT_EQ(s.smoothingFactor, 64);
    EXPECT_EQ(s.menuTransparency, 200);
    EXPECT_TRUE(s.highVisibility);
    EXPECT_EQ(s.mainPpi, 144);
    EXPECT_EQ(s.popupsPpi, 120);
    EXPECT_EQ(s.toolbarsPpi, 96);
    EXPECT_EQ(s.cursorsPpi, 192);
    EXPECT_EQ(s.roundedPpi, 1);
    EXPECT_EQ(s.truePpi, 110);
    EXPECT_EQ(s.ppiFlags, 0);
}

TEST(SharedSettings, BadLinesKeepTheDefaultAndWarn) {
    struct Case {
        const char* line;
        const char* warning; // a part of it
    };
    // The first has no equals sign and the second no name. The last is a whole number, but too
    // large for 32 bits, whose signed maximum is 2147483647.
    const Case cases[] = {
        {"Fancy animations", "is not Name=Value"},
        {"=3", "is not Name=Value"},
        {"Fancy animations=lots", "not a whole number"},
        {"Fancy animations=", "not a whole number"},
        {"Fancy animations=3.5", "not a whole number"},
        {"Fancy animations=99999999999", "not a whole number"},
    };
    for (const Case& c : cases) {
        CaptureStderr();
        const SharedSettings s =
            ParseSharedSettings(std::string("Smoothing factor=7\n") + c.line + "\n", "f.ini");
        const std::string err = GetCapturedStderr();
        EXPECT_EQ(s.fancyAnimations, 2) << c.line;
        EXPECT_EQ(s.smoothingFactor, 7) << "the good line still counts: " << c.line;
        EXPECT_NE(err.find(c.warning), std::string::npos) << c.line << " gave: " << err;
        EXPECT_NE(err.find("f.ini:2"), std::string::npos) << "names the file and line";
    }
}

TEST(SharedSettings, PathFromTheEnvironment) {
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    // Copied before the first SetEnv, because changing the environment may invalidate the pointer
    // from getenv. Afterwards the pointer is only compared with null, to tell an unset variable
    // from an empty one.
    const std::string xdg = savedXdg != nullptr ? savedXdg : "";
    test::SetEnv("XDG_CONFIG_HOME", "/tmp/cfg");
    EXPECT_EQ(SharedSettingsPath(), "/tmp/cfg/Korvane/Shared/General.ini");
    test::UnsetEnv("XDG_CONFIG_HOME");
    test::SetEnv("HOME", "/home/someone");
    EXPECT_EQ(SharedSettingsPath(), "/home/someone/.config/Korvane/Shared/General.ini");
    test::SetEnv("XDG_CONFIG_HOME",
                 "relative/dir"); // a relative path is ignored, as the XDG base directories say
    EXPECT_EQ(SharedSettingsPath(), "/home/someone/.config/Korvane/Shared/General.ini");
    if (savedXdg != nullptr)
        test::SetEnv("XDG_CONFIG_HOME", xdg);
    else
        test::UnsetEnv("XDG_CONFIG_HOME");
}

TEST(SharedSettings, LoadsAFile) {
    const auto dir = std::filesystem::temp_directory_path() / "varnel-settings-test";
    std::filesystem::create_directories(dir);
    const auto path = dir / "General.ini";
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // it is loaded. The text has no [General] line, so names count without a section header too.
    std::ofstream(path) << "Fancy animations=3\nSmoothing factor=200\n";
    const SharedSettings s = LoadSharedSettings(path.string());
    EXPECT_EQ(s.fancyAnimations, 3);
    EXPECT_EQ(s.smoothingFactor, 200);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace varnel::support
