/*
 * Points Fontconfig at a configuration that lists no folders, then draws and measures text. Three
 * draws through two fonts must produce a single message, leave the bitmap untouched and measure
 * zero width.
 */
#include "TestEnvironment.h"

#include "graphics/DIB.h"
#include "graphics/QuickFont.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace varnel {
namespace {

// With font discovery pointed at an empty configuration there is no font to load at all.
TEST(NoFontTest, SaysSoOnceAndDrawsNothing) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "varnel-nofont";
    std::filesystem::create_directories(dir);
    const std::filesystem::path config = dir / "fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    // Has to come before the first use of a font, as Fontconfig reads this variable when it loads
    // its configuration.
    test::SetEnv("FONTCONFIG_FILE", config.string());

    TQuickFont font;
    TDIB dib(60, 20);
    testing::internal::CaptureStderr();
    TRectD rect{0, 0, 60, 20};
    dib.DrawText(font, u"Gain", rect, 0, 0xFFFFFFFF, 256);
    dib.DrawText(font, u"Gain", rect, 0, 0xFFFFFFFF, 256);
    // A second font with another height shows that the message is not repeated per font object.
    TQuickFont other;
    other.SetHeight(30);
    dib.DrawText(other, u"Gain", rect, 0, 0xFFFFFFFF, 256);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "Failed to load Lumivane: Lumivane DLL not found!\n");
    for (int i = 0; i < dib.Height() * dib.Stride(); ++i) {
        ASSERT_EQ(dib.Bits()[i], 0) << i;
    }
    EXPECT_EQ(font.TextExtent(u"Gain").width, 0);
}

} // namespace
} // namespace varnel
