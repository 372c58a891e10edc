// The bundle under the LV2 command-line hosts that Debian ships, against `quillon render` and the
// module at the same block sizes, on one file with silent stretches that tell block sizes apart.
#include "BundleReference.h"
#include "FrameFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace varnel::lv2::test {

namespace {

// One parameter under its two names: the symbol for the LV2 tools and the index for the `--set`
// option of quillon. Both must mean the same parameter, or the two sides render different
// settings.
struct Setting {
    const char* symbol;
    int index;
    int value;
};

// In port order, which is the order the adapter forwards them in.
const Setting kSettings[] = {
    {"steps", 2, 20000}, {"filter_on_off", 3, 1}, {"filter_resonance", 5, 50000},
    {"relation", 8, 1},  {"preserve", 10, 30000},
};

using varnel::test::ReadFrames;

// The tests share one directory with the input file, and runs of the same tool write to the same
// output name. Each output is therefore read into memory before the next run replaces it.
class Lv2Tools : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test processes that run at the same time out of each other's files.
        dir_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                         ("quillon-lv2-tools-" + std::to_string(getpid())));
        std::filesystem::create_directories(*dir_);
        varnel::test::WriteFloatWav(Path("input.wav"), TestSignal(2 * 44100, 44100), 44100);
    }
    static void TearDownTestSuite() {
        std::filesystem::remove_all(*dir_);
        delete dir_;
    }
    static std::string Path(const std::string& name) { return (*dir_ / name).string(); }

    static void Run(const std::string& command) {
        const std::string log = Path("command.log");
        // LV2_PATH names the directories that hold bundles, so it gets the parent of this one. It
        // replaces the default search path, which keeps an installed copy from being picked up.
        const std::string lv2Path = std::filesystem::path(QUILLON_LV2_BUNDLE).parent_path();
        // Both output streams go to the log, so that a failed command can be shown with what it
        // printed.
        const int status =
            std::system(("LV2_PATH='" + lv2Path + "' " + command + " >'" + log + "' 2>&1").c_str());
        std::ifstream file(log);
        const std::string output((std::istreambuf_iterator<char>(file)), {});
        ASSERT_EQ(status, 0) << command << '\n' << output;
    }
    // `quillon render` of the input at a block size, with the same settings.
    static std::vector<VarnelStereoFrame> Quillon(int block) {
        std::string command = std::string(QUILLON_COMMAND) + " render " + Path("input.wav") +
                              " -o " + Path("quillon.wav") + " --block " + std::to_string(block);
        for (const Setting& s : kSettings)
            command += " --set " + std::to_string(s.index) + "=" + std::to_string(s.value);
        Run(command);
        return ReadFrames(Path("quillon.wav"));
    }
    // Starts each setting with a space so that the result can be appended to a command: " -p
    // steps:20000" for lv2file, " -c steps 20000" for lv2apply.
    static std::string Controls(const char* flag, const char* separator) {
        std::string controls;
        for (const Setting& s : kSettings)
            controls +=
                std::string(" ") + flag + " " + s.symbol + separator + std::to_string(s.value);
        return controls;
    }

    static std::filesystem::path* dir_;
};

std::filesystem::path* Lv2Tools::dir_ = nullptr;

TEST_F(Lv2Tools, TheInputTellsBlockSizesApart) {
    // Guards the other comparisons: if one frame and 512 frames gave the same output, a tool
    // running at the wrong block size would still match.
    EXPECT_FALSE(BitIdentical(Quillon(1), Quillon(512)));
}

TEST_F(Lv2Tools, Lv2fileMatchesQuillonRenderAt512Frames) {
    Run("lv2file -b 512 -i " + Path("input.wav") + " -o " + Path("lv2file.wav") +
        Controls("-p", ":") + " urn:varnel:quillon");
    EXPECT_TRUE(BitIdentical(ReadFrames(Path("lv2file.wav")), Quillon(512)));
}

TEST_F(Lv2Tools, Lv2procMatchesQuillonRenderAtItsBlockSize) {
    for (const int block : {512, 64, 1}) {
        SCOPED_TRACE(block);
        Run("lv2proc -n " + std::to_string(block) + " -i " + Path("input.wav") + " -o " +
            Path("lv2proc.wav") + Controls("-c", ":") + " urn:varnel:quillon");
        const auto output = ReadFrames(Path("lv2proc.wav"));
        EXPECT_TRUE(AllFinite(output));
        // The reference is rendered again for each size, since the output depends on it.
        EXPECT_TRUE(BitIdentical(output, Quillon(block)));
    }
}

// lv2apply runs the plug-in one frame at a time.
TEST_F(Lv2Tools, Lv2applyMatchesQuillonRenderAtOneFrame) {
    Run("lv2apply -i " + Path("input.wav") + " -o " + Path("lv2apply.wav") + Controls("-c", " ") +
        " urn:varnel:quillon");
    const auto output = ReadFrames(Path("lv2apply.wav"));
    EXPECT_TRUE(AllFinite(output));
    EXPECT_TRUE(BitIdentical(output, Quillon(1)));
}

TEST_F(Lv2Tools, BypassedOutputIsTheInputFile) {
    // The other settings are still passed, so the output must equal the input in spite of them.
    Run("lv2proc -n 512 -c enabled:0 -i " + Path("input.wav") + " -o " + Path("bypassed.wav") +
        Controls("-c", ":") + " urn:varnel:quillon");
    EXPECT_TRUE(BitIdentical(ReadFrames(Path("bypassed.wav")), ReadFrames(Path("input.wav"))));
}

} // namespace

} // namespace varnel::lv2::test
