// The adapter's output against `quillon render` at the block sizes a host may choose, parameter
// changes inside a block against the same render split at the change, and bypass.
#include "AudioFile.h"
#include "OutputTarget.h"
#include "ParameterMapping.h"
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

constexpr double kRate = 44100;

struct Setting {
    int index;
    std::int32_t value;
};

// Filter, squarize and puncher all at work.
const Setting kSettings[] = {
    {2, 20000}, {3, 1}, {5, 50000}, {8, 1}, {10, 30000}, {11, 30000},
};

// The settings as a host sends them: points at the start of its first block.
void AddSettings(const Vst3Instance& instance, ParameterChanges& changes) {
    for (const Setting& s : kSettings) {
        const auto id = static_cast<v3_param_id>(s.index);
        changes.Add(id, 0,
                    instance.ControllerTable().plain_parameter_to_normalised(instance.Controller(),
                                                                             id, s.value));
    }
}

double Normalised(const Vst3Instance& instance, v3_param_id id, std::int32_t raw) {
    return instance.ControllerTable().plain_parameter_to_normalised(instance.Controller(), id, raw);
}

std::vector<VarnelStereoFrame> ReadFrames(const std::string& path) {
    host::SoundFileReader reader(path);
    std::vector<VarnelStereoFrame> frames(static_cast<std::size_t>(reader.Length()));
    const std::int32_t n = reader.Read(frames.data(), static_cast<std::int32_t>(frames.size()));
    frames.resize(static_cast<std::size_t>(n));
    return frames;
}

class Vst3Render : public testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() {
        dir_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                         ("quillon-vst3-render-" + std::to_string(getpid())));
        std::filesystem::create_directories(*dir_);
        input_ = new std::vector<VarnelStereoFrame>(TestSignal(44100, kRate));
        std::vector<float> samples;
        for (const VarnelStereoFrame& frame : *input_)
            samples.insert(samples.end(), {frame.left, frame.right});
        host::OutputTarget target(Path("input.wav"), host::Clobber::Allow);
        host::AudioWriter writer(target, {host::Container::Wav, host::Encoding::Float}, 2,
                                 static_cast<int>(kRate), {}, host::Dither::Off);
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

    // `quillon render` of the input at a block size, with the same settings.
    static std::vector<VarnelStereoFrame> Quillon(int block) {
        std::string command = std::string(QUILLON_COMMAND) + " render -q " + Path("input.wav") +
                              " -o " + Path("quillon.wav") + " --block " + std::to_string(block);
        for (const Setting& s : kSettings)
            command += " --set " + std::to_string(s.index) + "=" + std::to_string(s.value);
        const std::string log = Path("command.log");
        const int status = std::system((command + " >'" + log + "' 2>&1").c_str());
        std::ifstream file(log);
        const std::string output((std::istreambuf_iterator<char>(file)), {});
        EXPECT_EQ(status, 0) << command << '\n' << output;
        return ReadFrames(Path("quillon.wav"));
    }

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
    EXPECT_TRUE(AllFinite(output));
    EXPECT_TRUE(BitIdentical(output, Quillon(block)));
}

INSTANTIATE_TEST_SUITE_P(Blocks, Vst3Render, testing::Values(1, 64, 512, 4096));

class Vst3Changes : public Vst3Render {};

// Renders the input in 512-frame blocks, the first one with these changes.
std::vector<VarnelStereoFrame>
RenderWith(const Vst3Library& library, const std::vector<VarnelStereoFrame>& input,
           const std::function<void(Vst3Instance&, ParameterChanges&)>& add) {
    Vst3Instance instance(library, kRate, 512);
    ParameterChanges changes;
    AddSettings(instance, changes);
    add(instance, changes);
    return instance.Render(input, 512, &changes);
}

TEST_F(Vst3Changes, AChangeInsideABlockEqualsTheBlockSplitThere) {
    struct Change {
        v3_param_id id;
        std::int32_t offset;
        std::int32_t raw;
    };
    // One change; two parameters at different offsets; one queue with two points; a point at
    // the last frame.
    const std::vector<std::vector<Change>> cases = {
        {{0, 100, 40}},
        {{6, 37, 9000}, {4, 300, 2}},
        {{9, 10, 1000}, {9, 200, 20000}},
        {{1, 511, 0}},
    };
    const std::vector<VarnelStereoFrame> input(input_->begin(), input_->begin() + 4096);
    for (const auto& changes : cases) {
        SCOPED_TRACE(changes.front().offset);
        const auto inBlock = RenderWith(library_, input, [&](Vst3Instance& i, ParameterChanges& c) {
            for (const Change& change : changes)
                c.Add(change.id, change.offset, Normalised(i, change.id, change.raw));
        });

        // The same with the block split at each change point, the change at the start of a block.
        Vst3Instance split(library_, kRate, 512);
        std::vector<float> l(input.size()), r(input.size()), ol(input.size()), orr(input.size());
        for (std::size_t i = 0; i < input.size(); ++i) {
            l[i] = input[i].left;
            r[i] = input[i].right;
        }
        ParameterChanges first;
        AddSettings(split, first);
        std::int32_t at = 0;
        ParameterChanges* pending = &first;
        std::vector<std::unique_ptr<ParameterChanges>> later;
        for (const Change& change : changes) {
            if (change.offset > at) {
                const float* in[2] = {l.data() + at, r.data() + at};
                float* out[2] = {ol.data() + at, orr.data() + at};
                split.ProcessBlock(in, out, change.offset - at, pending);
                at = change.offset;
                later.push_back(std::make_unique<ParameterChanges>());
                pending = later.back().get();
            }
            pending->Add(change.id, 0, Normalised(split, change.id, change.raw));
        }
        const float* in[2] = {l.data() + at, r.data() + at};
        float* out[2] = {ol.data() + at, orr.data() + at};
        split.ProcessBlock(in, out, 512 - at, pending);
        for (std::int32_t b = 512; b < static_cast<std::int32_t>(input.size()); b += 512) {
            const float* bin[2] = {l.data() + b, r.data() + b};
            float* bout[2] = {ol.data() + b, orr.data() + b};
            split.ProcessBlock(bin, bout, 512, nullptr);
        }
        std::vector<VarnelStereoFrame> splitOutput(input.size());
        for (std::size_t i = 0; i < input.size(); ++i)
            splitOutput[i] = {ol[i], orr[i]};
        EXPECT_TRUE(BitIdentical(inBlock, splitOutput));

        // And the change does change the sound.
        const auto unchanged = RenderWith(library_, input, [](Vst3Instance&, ParameterChanges&) {});
        EXPECT_FALSE(BitIdentical(inBlock, unchanged));
    }
}

TEST_F(Vst3Changes, AFlushWithoutFramesTakesTheChanges) {
    const std::vector<VarnelStereoFrame> input(input_->begin(), input_->begin() + 4096);
    const auto direct = RenderWith(library_, input, [](Vst3Instance&, ParameterChanges&) {});

    Vst3Instance flushed(library_, kRate, 512);
    ParameterChanges settings;
    AddSettings(flushed, settings);
    ASSERT_EQ(flushed.ProcessBlock(nullptr, nullptr, 0, &settings), V3_OK);
    EXPECT_TRUE(BitIdentical(flushed.Render(input, 512, nullptr), direct));
}

TEST_F(Vst3Changes, FullyBypassedTheOutputIsTheInput) {
    const std::vector<VarnelStereoFrame> input(input_->begin(), input_->begin() + 8192);
    const auto bypassed = RenderWith(library_, input, [](Vst3Instance&, ParameterChanges& c) {
        c.Add(ParameterMapping::kBypassId, 0, 1.0);
    });
    EXPECT_TRUE(BitIdentical(bypassed, input));
}

} // namespace

} // namespace varnel::vst3::test
