// The bundle as a Linux host finds it: the standard layout, and a library that shows nothing but
// its three entry points and needs neither X nor the audio-file codecs itself.
#include "ElfSymbols.h"
#include "Vst3Host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace varnel::vst3::test {

namespace {

TEST(Vst3Bundle, HasTheStandardLayoutAndThreeExports) {
    const std::filesystem::path binary = BundleBinary();
    EXPECT_EQ(binary.parent_path().filename(), "x86_64-linux");
    EXPECT_EQ(binary.parent_path().parent_path().filename(), "Contents");
    EXPECT_TRUE(std::filesystem::is_regular_file(binary.parent_path() / "VarnelPlug_x64.so"));
    EXPECT_TRUE(std::filesystem::is_regular_file(binary.parent_path() / "libvarnel_platform.so"));

    host::DynamicSurface surface = host::ReadDynamicSurface(binary.string());
    std::sort(surface.exports.begin(), surface.exports.end());
    EXPECT_EQ(surface.exports,
              (std::vector<std::string>{"GetPluginFactory", "ModuleEntry", "ModuleExit"}));
    for (const std::string& library : surface.needed) {
        EXPECT_EQ(library.find("libX11"), std::string::npos) << library;
        EXPECT_EQ(library.find("libsndfile"), std::string::npos) << library;
        EXPECT_EQ(library.find("libpng"), std::string::npos) << library;
    }
}

} // namespace

} // namespace varnel::vst3::test
