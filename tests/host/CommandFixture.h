#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#ifndef _WIN32
#include <sys/types.h>
#endif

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

// Text fields by libsndfile's string id (SF_STR_TITLE, ...).
using Tags = std::vector<std::pair<int, std::string>>;

Sound ReadSound(const std::string& path);
void WriteSound(const std::string& path, const Sound& sound, const Tags& tags = {});
Tags ReadTags(const std::string& path);
// A test signal without silent stretches and without -0.0 (which a mix turns into +0.0).
Sound TestSignal(int sampleRate, int channels, int format, std::size_t frames);

// A pseudo-terminal of the test's own: its device stands in for a terminal or any character
// device. Raw, it passes bytes unchanged. Not on Windows, which has neither terminals nor
// character devices of this kind.
class PseudoTerminal;
#ifndef _WIN32
class PseudoTerminal {
public:
    enum class Mode { Cooked, Raw };
    explicit PseudoTerminal(Mode mode = Mode::Cooked);
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& DevicePath() const { return device_; }
    int Master() const { return master_; }
    // What the other side wrote since the last call, without waiting.
    std::string Drain();
    // Everything a program that has ended wrote.
    std::string DrainAfterExit();

private:
    int master_ = -1;
    int device_fd_ = -1; // held open, so that nothing written is lost when the writer exits
    std::string device_;
};
#endif

struct StartedCommand {
#ifdef _WIN32
    void* process = nullptr; // its handle
#else
    pid_t pid = -1;
#endif
};

// Each test gets a fresh folder; outputs go to its "out" subfolder, so that a test can check
// that a failed command left nothing there.
class CommandTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    std::string OutPath(const std::string& name) const { return (folder_ / "out" / name).string(); }
    std::set<std::string> OutEntries() const;

    // Runs the quillon binary built next to this test with the given arguments; stderr goes to
    // a file, or to the terminal when one is given (and is read from it).
    CommandResult Run(const std::vector<std::string>& arguments,
                      PseudoTerminal* terminal = nullptr) const;
    // The same in two steps, for a test that acts while the command runs.
    StartedCommand Start(const std::vector<std::string>& arguments,
                         PseudoTerminal* terminal = nullptr) const;
    CommandResult Wait(StartedCommand command, PseudoTerminal* terminal = nullptr) const;
#ifndef _WIN32
    // The command's standard input and output on descriptors of the test's (-1: the default,
    // the test's own input and the stdout file). The signals of an interrupt reach it with
    // their default meaning, whatever the test runner ignores.
    StartedCommand StartOn(const std::vector<std::string>& arguments, int in, int out) const;
    // Runs the command while reading everything that arrives on fd (non-blocking) into
    // collected, until the command has ended.
    CommandResult RunReading(const std::vector<std::string>& arguments, int fd,
                             std::string& collected) const;
#else
    // Starts the command in a process group of its own, its standard input a pipe whose other
    // end is returned in feed (a handle for WriteFile; the caller closes it).
    StartedCommand StartFed(const std::vector<std::string>& arguments, void*& feed) const;
    // Ctrl-Break to the command's process group, as a console sends it; false when the command
    // did not end on it (it is then terminated).
    static bool Interrupt(const StartedCommand& command);
#endif

    // What the command left in the files that took its standard output and error.
    CommandResult Collected(int exitCode) const;

private:
    std::filesystem::path folder_;
};

} // namespace varnel::host
