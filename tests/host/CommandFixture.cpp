#include "CommandFixture.h"

#include <fcntl.h>
#include <poll.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <thread>

extern char** environ;

namespace varnel::host {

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
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // Full-scale floats must reach integer formats as full scale, not wrapped or rescaled.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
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
    std::string pattern = (std::filesystem::temp_directory_path() / "quillon-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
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
    text << file.rdbuf();
    return text.str();
}

} // namespace

PseudoTerminal::PseudoTerminal(Mode mode) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return;
    }
    device_ = ptsname(master_);
    device_fd_ = open(device_.c_str(), O_RDWR | O_NOCTTY);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    if (mode == Mode::Raw) {
        termios settings{};
        tcgetattr(device_fd_, &settings);
        cfmakeraw(&settings);
        tcsetattr(device_fd_, TCSANOW, &settings);
    }
}

PseudoTerminal::~PseudoTerminal() {
    if (device_fd_ >= 0)
        close(device_fd_);
    if (master_ >= 0)
        close(master_);
}

std::string PseudoTerminal::Drain() {
    std::string text;
    char buffer[65536];
    for (ssize_t n; (n = read(master_, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

std::string PseudoTerminal::DrainAfterExit() {
    // The kernel hands a terminal's output to the other side a little later than the write, so
    // a program's last words may arrive after it has exited: wait until nothing more comes.
    std::string text = Drain();
    pollfd ready{master_, POLLIN, 0};
    while (poll(&ready, 1, 250) > 0)
        text += Drain();
    return text;
}

StartedCommand CommandTest::Start(const std::vector<std::string>& arguments,
                                  PseudoTerminal* terminal) const {
    const std::string program =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quillon").string();
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    const std::string outPath = Path("stdout.txt");
    const std::string errPath = terminal ? terminal->DevicePath() : Path("stderr.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(),
                                     terminal ? O_WRONLY | O_NOCTTY : O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    StartedCommand started;
    if (posix_spawn(&started.pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        ADD_FAILURE() << "cannot run " << program;
        started.pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return started;
}

CommandResult CommandTest::Wait(StartedCommand command, PseudoTerminal* terminal) const {
    CommandResult result;
    if (command.pid < 0)
        return result;
    int status = 0;
    waitpid(command.pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = Slurp(Path("stdout.txt"));
    result.err = terminal ? terminal->DrainAfterExit() : Slurp(Path("stderr.txt"));
    return result;
}

CommandResult CommandTest::Run(const std::vector<std::string>& arguments,
                               PseudoTerminal* terminal) const {
    return Wait(Start(arguments, terminal), terminal);
}

CommandResult CommandTest::RunReading(const std::vector<std::string>& arguments, int fd,
                                      std::string& collected) const {
    const StartedCommand started = Start(arguments);
    CommandResult result;
    if (started.pid < 0)
        return result;
    char buffer[65536];
    int status = 0;
    for (bool ended = false; !ended;) {
        ended = waitpid(started.pid, &status, WNOHANG) == started.pid;
        bool got = false;
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0; got = true)
            collected.append(buffer, static_cast<std::size_t>(n));
        if (!ended && !got)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = Slurp(Path("stdout.txt"));
    result.err = Slurp(Path("stderr.txt"));
    return result;
}

} // namespace varnel::host
