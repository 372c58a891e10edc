#include "TestEnvironment.h"

#include "support/AnimationTimer.h"
#include "support/DisplayMetrics.h"

#include "platform/Headless.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace varnel::support {
namespace {

// The first use in a process sets the module up from the settings file and the display.
TEST(Startup, SettingsAreReadOnceWhenTheMetricsAreFirstSetUp) {
    const auto dir = std::filesystem::temp_directory_path() / "varnel-startup-test";
    std::filesystem::create_directories(dir / "Korvane/Shared");
    const auto file = dir / "Korvane/Shared/General.ini";
    std::ofstream(file) << "Main PPI=144\nSmoothing factor=64\nnonsense line\n";
    test::SetEnv("XDG_CONFIG_HOME", dir.string());
    platform::headless::SetCompositorRate(144, 1);

    ::testing::internal::CaptureStderr();
    const TDispMetrics& m = MainDisplayMetrics();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("General.ini:3"), std::string::npos) << err;
    EXPECT_EQ(m.ppi, 144);
    EXPECT_EQ(SmoothingLevel(), 64);
    // The frame interval at start comes from the display: 144 Hz gives 12 ms.
    EXPECT_EQ(FrameInterval(), 12);
    // 1 - 0.01^(12 / 68.75) as a float.
    EXPECT_FLOAT_EQ(SmoothingFactor(), 0.5523804f);

    std::ofstream(file) << "Main PPI=192\n";
    EXPECT_EQ(MainDisplayMetrics().ppi, 144) << "read once";
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace varnel::support
