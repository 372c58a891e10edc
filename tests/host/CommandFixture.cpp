/*
 * Gives the command-line tests their sound files and their folders. ReadSound, ReadTags and
 * WriteSound go through libsndfile and report a failure to the running test instead of throwing,
 * and TestSignal makes the same samples on each call, so that results can be compared exactly.
 * SetUp makes a folder with an "out" subfolder, which OutEntries and Collected read from and
 * TearDown deletes. Run passes what Start returns to Wait, with the same terminal for both.
 */
#include "CommandFixture.h"

#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>

namespace varnel::host {

// A file that cannot be opened marks the test as failed but does not stop it: the caller gets a
// Sound without samples and goes on.
Sound ReadSound(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        ADD_FAILURE() << "cannot read " << path << ": " << sf_strerror(nullptr);
        return {};
    }
    Sound sound{info.samplerate, info.channels, info.format, {}};
    sound.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    EXPECT_EQ(sf_readf_float(file, sound.samples.data(), info.frames), info.frames);
    sf_close(file);
    return sound;
}

Tags ReadTags(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        ADD_FAILURE() << "cannot read " << path << ": " << sf_strerror(nullptr);
        return {};
    }
    Tags tags;
    for (int id = SF_STR_FIRST; id <= SF_STR_LAST; ++id) {
        if (const char* text = sf_get_string(file, id))
            tags.emplace_back(id, text);
    }
    sf_close(file);
    return tags;
}

void WriteSound(const std::string& path, const Sound& sound, const Tags& tags) {
    SF_INFO info{};
    info.samplerate = sound.sampleRate;
    info.channels = sound.channels;
    info.format = sound.format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // A fatal assertion returns from the function it stands in, so it fits here but not in
    // ReadSound, which must return a value.
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // Full-scale floats must reach integer formats as full scale, not wrapped or rescaled.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // The strings go in before the samples, so that libsndfile can place them ahead of the audio
    // data.
    for (const auto& [id, text] : tags)
        sf_set_string(file, id, text.c_str());
    const auto frames = static_cast<sf_count_t>(sound.Frames());
    EXPECT_EQ(sf_writef_float(file, sound.samples.data(), frames), frames);
    sf_close(file);
}

Sound TestSignal(int sampleRate, int channels, int format, std::size_t frames) {
    Sound sound{sampleRate, channels, format, {}};
    std::uint32_t noise = 12345;
    for (std::size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            noise = noise * 1664525u + 1013904223u;
            const double t = static_cast<double>(i) / sampleRate;
            // The sine peaks at 0.6 and the noise adds at most 0.05 either way, so the signal
            // stays within 0.65 of full scale. Channel 0 is at 220 Hz, channel 1 at 330 Hz.
            double s = 0.6 * std::sin(2.0 * std::numbers::pi * (220.0 + 110.0 * c) * t) +
                       0.1 * (static_cast<double>(noise >> 8) / 16777216.0 - 0.5);
            if (s == 0.0)
                s = 0.25;
            sound.samples.push_back(static_cast<float>(s));
        }
    }
    return sound;
}

void CommandTest::SetUp() {
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100 && folder_.empty(); ++attempt) {
        const auto folder = std::filesystem::temp_directory_path() /
                            ("quillon-test-" + std::to_string(random() % 1000000000u));
        std::error_code error;
        // For a folder that already exists this returns false without an error, and the loop tries
        // another number.
        if (std::filesystem::create_directory(folder, error))
            folder_ = folder; // new, so no other test's
    }
    ASSERT_FALSE(folder_.empty()) << "no folder for the test";
    std::filesystem::create_directory(folder_ / "out");
}

void CommandTest::TearDown() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::set<std::string> CommandTest::OutEntries() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "out"))
        names.insert(entry.path().filename().string());
    return names;
}

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    // A missing or empty file gives an empty string: inserting no characters only sets the failbit
    // of text.
    text << file.rdbuf();
    return text.str();
}

} // namespace

CommandResult CommandTest::Collected(int exitCode) const {
    return {exitCode, Slurp(Path("stdout.txt")), Slurp(Path("stderr.txt"))};
}

CommandResult CommandTest::Run(const std::vector<std::string>& arguments,
                               PseudoTerminal* terminal) const {
    return Wait(Start(arguments, terminal), terminal);
}

} // namespace varnel::host
