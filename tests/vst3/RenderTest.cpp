// The adapter's output against `quillon render` at the block sizes a host may choose.
#include "FrameFiles.h"
#include "RenderSettings.h"
#include "TestSignal.h"
#include "Vst3Host.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace varnel::vst3::test {

namespace {

using varnel::test::AllFinite;
using varnel::test::BitIdentical;
using varnel::test::TestSignal;

using varnel::test::ReadFrames;

// Renders one second of signal at each block size, once through an instance and once with the
// command as a separate process, and expects the same bits. Both sides take kSettings: the
// instance as points at frame 0, the command as --set arguments. The input is made once for the
// suite and written to a directory named after the process id, so test processes running side by
// side keep apart.
class Vst3Render : public testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() {
        dir_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                         ("quillon-vst3-render-" + std::to_string(getpid())));
        std::filesystem::create_directories(*dir_);
        input_ = new std::vector<VarnelStereoFrame>(TestSignal(44100, kRate));
        // Float samples, so the command reads the very values the instance is given; rounding to
        // integers would spoil a comparison to the bit.
        varnel::test::WriteFloatWav(Path("input.wav"), *input_, static_cast<int>(kRate));
    }
    static void TearDownTestSuite() {
        std::filesystem::remove_all(*dir_);
        delete dir_;
        delete input_;
    }
    static std::string Path(const std::string& name) { return (*dir_ / name).string(); }

    // `quillon render` of the input at a block size, with the same settings.
    static std::vector<VarnelStereoFrame> Quillon(int block) {
        std::string command = std::string(QUILLON_COMMAND) + " render -q " + Path("input.wav") +
                              " -o " + Path("quillon.wav") + " --block " + std::to_string(block);
        for (const Setting& s : kSettings)
            command += " --set " + std::to_string(s.index) + "=" + std::to_string(s.value);
        const std::string log = Path("command.log");
        // Both output streams go to the log, which is shown if the command fails.
        const int status = std::system((command + " >'" + log + "' 2>&1").c_str());
        std::ifstream file(log);
        const std::string output((std::istreambuf_iterator<char>(file)), {});
        EXPECT_EQ(status, 0) << command << '\n' << output;
        return ReadFrames(Path("quillon.wav"));
    }

    // Null until SetUpTestSuite fills them, so Path and the input cannot be used before that.
    static std::filesystem::path* dir_;
    static std::vector<VarnelStereoFrame>* input_;
    Vst3Library library_{BundleBinary()};
};

std::filesystem::path* Vst3Render::dir_ = nullptr;
std::vector<VarnelStereoFrame>* Vst3Render::input_ = nullptr;

TEST_P(Vst3Render, MatchesQuillonRenderToTheBit) {
    const int block = GetParam();
    Vst3Instance instance(library_, kRate, block);
    ParameterChanges settings;
    AddSettings(instance, settings);
    const auto output = instance.Render(*input_, block, &settings);
    ASSERT_EQ(output.size(), input_->size());
    // Checked apart, since two renders with the same NaN could still match.
    EXPECT_TRUE(AllFinite(output));
    EXPECT_TRUE(BitIdentical(output, Quillon(block)));
}

// 64, 512 and 4096 do not divide 44100: 4, 68 and 3140 frames are left over at the end.
INSTANTIATE_TEST_SUITE_P(Blocks, Vst3Render, testing::Values(1, 64, 512, 4096));

} // namespace

} // namespace varnel::vst3::test
