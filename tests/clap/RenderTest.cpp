// The plug-in's output against `quillon render` and the module itself, to the bit: at the block
// sizes hosts use, with parameter events inside blocks, in place, bypassed, and without
// allocating on the audio thread.
#include "AudioFile.h"
#include "ClapHost.h"
#include "OutputTarget.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace varnel::clap::test {

namespace {

constexpr clap_id kBypass = 1000;

struct Setting {
    clap_id id;
    std::int32_t value;
};

// In index order, the order in which the module takes them in every host here.
const std::vector<Setting> kSettings = {
    {2, 20000}, {3, 1}, {5, 50000}, {8, 1}, {10, 30000},
};

std::vector<EventBytes> SettingEvents(const std::vector<Setting>& settings, std::uint32_t time) {
    std::vector<EventBytes> events;
    for (const Setting& s : settings)
        events.push_back(ParamValueEvent(time, s.id, s.value));
    return events;
}

std::vector<VarnelStereoFrame> ReadFrames(const std::string& path) {
    host::SoundFileReader reader(path);
    std::vector<VarnelStereoFrame> frames(static_cast<std::size_t>(reader.Length()));
    const std::int32_t n = reader.Read(frames.data(), static_cast<std::int32_t>(frames.size()));
    frames.resize(static_cast<std::size_t>(n));
    return frames;
}

class ClapAgainstQuillon : public testing::TestWithParam<std::uint32_t> {
protected:
    static void SetUpTestSuite() {
        dir_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                         ("quillon-clap-render-" + std::to_string(getpid())));
        std::filesystem::create_directories(*dir_);
        input_ = new std::vector<VarnelStereoFrame>(TestSignal(44100 + 777, 44100));
        std::vector<float> samples;
        for (const VarnelStereoFrame& frame : *input_)
            samples.insert(samples.end(), {frame.left, frame.right});
        host::OutputTarget target(Path("input.wav"), host::Clobber::Allow);
        host::AudioWriter writer(target, {host::Container::Wav, host::Encoding::Float}, 2, 44100,
                                 {}, host::Dither::Off);
        writer.Write(samples.data(), input_->size());
        writer.Finish();
        target.Commit();
    }
    static void TearDownTestSuite() {
        std::filesystem::remove_all(*dir_);
        delete dir_;
        delete input_;
    }
    static std::string Path(const std::string& name) { return (*dir_ / name).string(); }

    static std::vector<VarnelStereoFrame> Quillon(std::uint32_t block) {
        const std::string output = Path("quillon-" + std::to_string(block) + ".wav");
        std::string command = std::string(QUILLON_COMMAND) + " -q render " + Path("input.wav") +
                              " -o " + output + " --block " + std::to_string(block);
        for (const Setting& s : kSettings)
            command += " --set " + std::to_string(s.id) + "=" + std::to_string(s.value);
        const std::string log = Path("command.log");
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
    EXPECT_FALSE(BitIdentical(output, *input_)) << "the settings should change the signal";
    EXPECT_TRUE(BitIdentical(output, expected));
}

INSTANTIATE_TEST_SUITE_P(Blocks, ClapAgainstQuillon, testing::Values(1u, 64u, 512u, 4096u),
                         [](const testing::TestParamInfo<std::uint32_t>& info) {
                             return "Block" + std::to_string(info.param);
                         });

// A change at frame k of a block is heard from frame k on: the same as the module rendering k
// frames, taking the change, and rendering the rest.
TEST(ClapEvents, AChangeInsideABlockEqualsTheSplitRender) {
    ClapLibrary library;
    TestClapHost host;
    const auto input = TestSignal(4 * 1024, 44100);
    for (const std::uint32_t k : {0u, 1u, 300u, 1023u}) {
        ClapInstance plugin(library, host);
        ASSERT_TRUE(plugin.Activate(44100, 1, 1024));
        ModuleReference module(44100, 1024);
        // Block 2 carries changes at k: a filter switched on at a cutoff, and Steps.
        std::vector<EventBytes> events;
        for (const Setting& s : {Setting{3, 1}, Setting{6, 20000}, Setting{2, 9000}})
            events.push_back(ParamValueEvent(2048 + k, s.id, s.value));
        const std::uint32_t blocks[] = {1024};
        const auto output = plugin.Render(input, blocks, events);

        const std::vector<VarnelStereoFrame> before(input.begin(), input.begin() + 2048 + k);
        const std::vector<VarnelStereoFrame> after(input.begin() + 2048 + k, input.end());
        const std::uint32_t split[] = {1024, 1024, k, 1024 - k, 1024, 1024};
        auto expected = module.Render(before, std::span(split, k ? 3 : 2));
        module.Store(3, 1);
        module.Store(6, 20000);
        module.Store(2, 9000);
        const std::uint32_t rest[] = {1024 - k, 1024, 1024};
        const auto tail = module.Render(after, rest);
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_TRUE(BitIdentical(output, expected)) << "k = " << k;
    }
}

TEST(ClapEvents, InPlaceBuffersGiveTheSameOutput) {
    ClapLibrary library;
    TestClapHost host;
    ClapInstance separate(library, host);
    ClapInstance inPlace(library, host);
    const auto input = TestSignal(8192, 44100);
    for (ClapInstance* p : {&separate, &inPlace}) {
        p->Flush(SettingEvents(kSettings, 0));
        ASSERT_TRUE(p->Activate(44100, 1, 256));
    }
    const std::uint32_t block[] = {256};
    const auto expected = separate.Render(input, block);

    std::vector<float> left(input.size()), right(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        left[i] = input[i].left;
        right[i] = input[i].right;
    }
    std::vector<VarnelStereoFrame> output(input.size());
    for (std::size_t done = 0; done < input.size(); done += 256) {
        float* channels[2] = {left.data() + done, right.data() + done};
        ASSERT_EQ(inPlace.Process(channels, channels, 256), CLAP_PROCESS_CONTINUE);
    }
    for (std::size_t i = 0; i < input.size(); ++i)
        output[i] = {left[i], right[i]};
    EXPECT_TRUE(BitIdentical(output, expected));
}

TEST(ClapEvents, FullyBypassedTheOutputIsTheInputAndSilenceIsFlagged) {
    ClapLibrary library;
    TestClapHost host;
    ClapInstance plugin(library, host);
    plugin.Flush(SettingEvents(kSettings, 0));
    ASSERT_TRUE(plugin.Activate(44100, 1, 512));
    const auto input = TestSignal(44100, 44100);
    const std::uint32_t block[] = {512};
    // Bypassed from the first frame on, without a fade: nothing was playing yet.
    const auto output = plugin.Render(input, block, {ParamValueEvent(0, kBypass, 1)});
    const std::vector<VarnelStereoFrame> tail(output.begin() + 4410, output.end());
    const std::vector<VarnelStereoFrame> inputTail(input.begin() + 4410, input.end());
    EXPECT_TRUE(BitIdentical(tail, inputTail));

    std::vector<float> zeros(512, 0.0f), outLeft(512, 1.0f), outRight(512, 1.0f);
    float* in[2] = {zeros.data(), zeros.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    ASSERT_EQ(plugin.Process(in, out, 512), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(plugin.LastConstantMask(), 3u);
    std::vector<float> tone(512, 0.25f);
    float* loud[2] = {tone.data(), zeros.data()};
    ASSERT_EQ(plugin.Process(loud, out, 512), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(plugin.LastConstantMask(), 2u);
}

TEST(ClapRealtime, ProcessAllocatesNothingAndTakesNoLock) {
    using Mark = void (*)();
    using Counts = void (*)(long*);
    const auto enter = reinterpret_cast<Mark>(dlsym(RTLD_DEFAULT, "varnel_rt_enter"));
    const auto leave = reinterpret_cast<Mark>(dlsym(RTLD_DEFAULT, "varnel_rt_leave"));
    const auto counts = reinterpret_cast<Counts>(dlsym(RTLD_DEFAULT, "varnel_rt_counts"));
    if (!enter || !leave || !counts)
        GTEST_SKIP() << "the real-time interposer is not preloaded (sanitizer build)";

    ClapLibrary library;
    TestClapHost host;
    ClapInstance plugin(library, host);
    ASSERT_TRUE(plugin.Activate(44100, 1, 4096));
    const auto input = TestSignal(4096, 44100);
    std::vector<float> left(4096), right(4096), outLeft(4096), outRight(4096);
    for (std::size_t i = 0; i < input.size(); ++i) {
        left[i] = input[i].left;
        right[i] = input[i].right;
    }
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    // The host's lists and the first block's growth happen outside the watched calls.
    ASSERT_EQ(plugin.Process(in, out, 4096), CLAP_PROCESS_CONTINUE);

    long before[5] = {};
    long after[5] = {};
    for (int round = 0; round < 8; ++round) {
        const std::vector<EventBytes> events = {
            ParamValueEvent(0, 8, round % 4),
            ParamValueEvent(3, 10, 1000.0 * round),
            ParamValueEvent(17, 3, round % 2),
            ParamValueEvent(400, 6, 8000.0 * round),
            ParamValueEvent(401, kBypass, round % 3 == 2 ? 1 : 0),
        };
        const std::uint32_t frames =
            round % 2 ? 4096u : 1u + 401u * static_cast<std::uint32_t>(round);
        ClapInstance::PreparedCall call(plugin, in, out, frames, events);
        counts(before);
        enter();
        const clap_process_status status = call.Run();
        leave();
        counts(after);
        ASSERT_EQ(status, CLAP_PROCESS_CONTINUE);
        const char* names[] = {"allocations", "frees", "locks", "sleeps", "file or socket calls"};
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(after[k] - before[k], 0) << names[k] << " in round " << round;
    }
}

} // namespace

} // namespace varnel::clap::test
