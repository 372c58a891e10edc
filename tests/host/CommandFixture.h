#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace varnel::host {

struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// A sound file's contents, interleaved samples as floats.
struct Sound {
    int sampleRate = 44100;
    int channels = 2;
    int format = 0; // libsndfile format code
    std::vector<float> samples;

    std::size_t Frames() const { return channels > 0 ? samples.size() / channels : 0; }
};

Sound ReadSound(const std::string& path);
void WriteSound(const std::string& path, const Sound& sound);
// A test signal without silent stretches and without -0.0 (which a mix turns into +0.0).
Sound TestSignal(int sampleRate, int channels, int format, std::size_t frames);

// Each test gets a fresh folder; outputs go to its "out" subfolder, so that a test can check
// that a failed command left nothing there.
class CommandTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    std::string OutPath(const std::string& name) const { return (folder_ / "out" / name).string(); }
    std::set<std::string> OutEntries() const;

    // Runs the quillon binary built next to this test with the given arguments.
    CommandResult Run(const std::vector<std::string>& arguments) const;

private:
    std::filesystem::path folder_;
};

} // namespace varnel::host
