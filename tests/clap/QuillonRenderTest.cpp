// The plug-in's output against `quillon render` to the bit, at the block sizes hosts use.
#include "AudioFile.h"
#include "ClapHost.h"
#include "OutputTarget.h"
#include "RenderSettings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace varnel::clap::test {

namespace {

// Renders one input both through the plug-in and through the command-line program and demands
// identical bits. The suite writes the input file once; each test then sets up a plug-in by flush,
// activates it, renders, runs the command with the same settings and block size, and reads its
// result back through this function. The buffer is sized from the reader's length and then cut to
// the frames really read, so a short read shows up as a difference in length and not as trailing
// silence.
std::vector<VarnelStereoFrame> ReadFrames(const std::string& path) {
    host::SoundFileReader reader(path);
    std::vector<VarnelStereoFrame> frames(static_cast<std::size_t>(reader.Length()));
    const std::int32_t n = reader.Read(frames.data(), static_cast<std::int32_t>(frames.size()));
    frames.resize(static_cast<std::size_t>(n));
    return frames;
}

class ClapAgainstQuillon : public testing::TestWithParam<std::uint32_t> {
protected:
    // Runs once for all block sizes. The 44877 frames are no multiple of 64, 512 or 4096, so those
    // sizes end on a partial block: 512 leaves 333 frames over.
    static void SetUpTestSuite() {
        // The process id keeps test processes running at the same time out of each other's files.
        dir_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                         ("quillon-clap-render-" + std::to_string(getpid())));
        std::filesystem::create_directories(*dir_);
        input_ = new std::vector<VarnelStereoFrame>(TestSignal(44100 + 777, 44100));
        std::vector<float> samples;
        for (const VarnelStereoFrame& frame : *input_)
            samples.insert(samples.end(), {frame.left, frame.right});
        // Float samples without dither keep the file equal to the frames in memory; a rounded
        // input would break the comparison before any processing. The file must be finished and
        // committed before a test starts the command.
        host::OutputTarget target(Path("input.wav"), host::Clobber::Allow);
        host::AudioWriter writer(target, {host::Container::Wav, host::Encoding::Float}, 2, 44100,
                                 {}, host::Dither::Off);
        writer.Write(samples.data(), input_->size());
        writer.Finish();
        target.Commit();
    }
    static void TearDownTestSuite() {
        // The directory goes first, since its path is read through dir_, which the next line
        // deletes.
        std::filesystem::remove_all(*dir_);
        delete dir_;
        delete input_;
    }
    static std::string Path(const std::string& name) { return (*dir_ / name).string(); }

    // Returns the program's render of the shared input. The block size is part of the output name,
    // so the runs do not overwrite each other's results. A failed command is reported with EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    static std::vector<VarnelStereoFrame> Quillon(std::uint32_t block) {
        const std::string output = Path("quillon-" + std::to_string(block) + ".wav");
        std::string command = std::string(QUILLON_COMMAND) + " -q render " + Path("input.wav") +
                              " -o " + output + " --block " + std::to_string(block);
        for (const Setting& s : kSettings)
            command += " --set " + std::to_string(s.id) + "=" + std::to_string(s.value);
        const std::string log = Path("command.log");
        // Both output streams go to the log, which is read back so that a failure message can show
        // what the command said.
        const int status = std::system((command + " >'" + log + "' 2>&1").c_str());
        std::ifstream file(log);
        const std::string text((std::istreambuf_iterator<char>(file)), {});
        EXPECT_EQ(status, 0) << command << '\n' << text;
        return ReadFrames(output);
    }

    static std::filesystem::path* dir_;
    static std::vector<VarnelStereoFrame>* input_;
};

std::filesystem::path* ClapAgainstQuillon::dir_ = nullptr;
std::vector<VarnelStereoFrame>* ClapAgainstQuillon::input_ = nullptr;

TEST_P(ClapAgainstQuillon, TheSameFileToTheBit) {
    const std::uint32_t block = GetParam();
    ClapLibrary library;
    TestClapHost host;
    ClapInstance plugin(library, host);
    // The settings reach the plug-in as a host's first events: by flush before activation.
    plugin.Flush(SettingEvents(kSettings, 0));
    ASSERT_TRUE(plugin.Activate(44100, 1, block));
    const std::uint32_t blocks[] = {block};
    const auto output = plugin.Render(*input_, blocks);
    const auto expected = Quillon(block);
    // Guards against an empty success: if neither side applied the settings, the two outputs would
    // still agree.
    EXPECT_FALSE(BitIdentical(output, *input_)) << "the settings should change the signal";
    EXPECT_TRUE(BitIdentical(output, expected));
}

INSTANTIATE_TEST_SUITE_P(Blocks, ClapAgainstQuillon, testing::Values(1u, 64u, 512u, 4096u),
                         [](const testing::TestParamInfo<std::uint32_t>& info) {
                             return "Block" + std::to_string(info.param);
                         });

} // namespace

} // namespace varnel::clap::test
