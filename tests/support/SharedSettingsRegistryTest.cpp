#include "support/SharedSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace varnel::support {
namespace {

constexpr const char* kKey = R"(HKCU\Software\Korvane\Shared\General)";

void Reg(const std::string& arguments) {
    const std::string command = std::string("reg ") + arguments + " >NUL 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// On Windows the settings are the values of the registry key, as DWORDs or as text, with the
// file's names and defaults; what is not a whole number keeps the default.
TEST(SharedSettingsRegistry, ValuesOfTheKeyWithTheFilesNamesAndDefaults) {
    std::system((std::string("reg delete ") + kKey + " /f >NUL 2>&1").c_str());
    EXPECT_EQ(LoadUserSharedSettings().fancyAnimations, 2) << "no key: the defaults";

    Reg(std::string("add ") + kKey + R"( /v "Fancy animations" /t REG_DWORD /d 0 /f)");
    Reg(std::string("add ") + kKey + R"( /v "Smoothing factor" /t REG_SZ /d 64 /f)");
    Reg(std::string("add ") + kKey + R"( /v "Main PPI" /t REG_SZ /d wide /f)");
    Reg(std::string("add ") + kKey + R"( /v "High Visibility" /t REG_DWORD /d 1 /f)");
    ::testing::internal::CaptureStderr();
    const SharedSettings s = LoadUserSharedSettings();
    const std::string err = ::testing::internal::GetCapturedStderr();
    std::system((std::string("reg delete ") + kKey + " /f >NUL 2>&1").c_str());

    EXPECT_EQ(s.fancyAnimations, 0);
    EXPECT_EQ(s.smoothingFactor, 64);
    EXPECT_TRUE(s.highVisibility);
    EXPECT_EQ(s.mainPpi, 0);
    EXPECT_NE(err.find("'wide' is not a whole number for main ppi"), std::string::npos) << err;
    EXPECT_EQ(s.ppiFlags, 1);
}

} // namespace
} // namespace varnel::support
