// A render fed through a pipe that the test holds open: the command waits for input in the
// middle of its work, its temporary file made, while the test acts.
#include "CommandFixture.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace varnel::host {
namespace {

using Clock = std::chrono::steady_clock;

std::string Little32(std::uint32_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>(value >> (8 * i)));
    return bytes;
}

// A 16-bit stereo WAV at 44100 Hz that promises ten seconds, and the first 1000 frames of them.
std::string StartOfLongWav() {
    const std::uint32_t dataBytes = 44100 * 4 * 10;
    std::string header = "RIFF" + Little32(36 + dataBytes) + "WAVEfmt " + Little32(16);
    const unsigned char format[16] = {1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0};
    header.append(reinterpret_cast<const char*>(format), sizeof format);
    return header + "data" + Little32(dataBytes) + std::string(4000, '\1');
}

class Feed {
public:
    Feed() {
        // Not inherited: the command must see the end of its input when the test closes it.
        if (pipe2(ends_, O_CLOEXEC) != 0)
            ADD_FAILURE() << "no pipe";
    }
    ~Feed() {
        CloseWriter();
        if (ends_[0] >= 0)
            close(ends_[0]);
    }
    Feed(const Feed&) = delete;
    Feed& operator=(const Feed&) = delete;

    int Reader() const { return ends_[0]; }
    void Send(const std::string& bytes) const {
        EXPECT_EQ(write(ends_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // The reading end stays with the command only.
    void Handed() {
        close(ends_[0]);
        ends_[0] = -1;
    }
    void CloseWriter() {
        if (ends_[1] >= 0)
            close(ends_[1]);
        ends_[1] = -1;
    }

private:
    int ends_[2] = {-1, -1};
};

class StalledInput : public CommandTest {
protected:
    // Starts a render of standard input into out/out.wav, fed the start of a long WAV and then
    // nothing, and waits until its temporary file is made; pid -1 when it was not.
    StartedCommand StartStalled(const std::vector<std::string>& options, Feed& feed) {
        std::vector<std::string> arguments = {"render", "-", "-o", OutPath("out.wav")};
        arguments.insert(arguments.end(), options.begin(), options.end());
        StartedCommand render = StartOn(arguments, feed.Reader(), -1);
        feed.Handed();
        feed.Send(StartOfLongWav());
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (!TemporaryMade() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (!TemporaryMade()) {
            ADD_FAILURE() << "no temporary file beside the output";
            feed.CloseWriter();
            Wait(render);
            render.pid = -1;
        }
        return render;
    }

private:
    bool TemporaryMade() const {
        for (const std::string& name : OutEntries()) {
            if (name.rfind(".out.wav.", 0) == 0)
                return true;
        }
        return false;
    }
};

TEST_F(StalledInput, ASignalEndsTheRenderAtOnceAndLeavesNothingBehind) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        Feed feed;
        const StartedCommand render = StartStalled({}, feed);
        ASSERT_GE(render.pid, 0);
        // Stalled: the feed is open and sends nothing more.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));

        const auto sent = Clock::now();
        kill(render.pid, signal);
        int status = 0;
        while (waitpid(render.pid, &status, WNOHANG) == 0 &&
               Clock::now() - sent < std::chrono::seconds(5))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto took = Clock::now() - sent;
        if (waitpid(render.pid, &status, WNOHANG) == 0 && took >= std::chrono::seconds(5)) {
            feed.CloseWriter(); // let it end
            waitpid(render.pid, &status, 0);
        }
        EXPECT_LT(took, std::chrono::seconds(1));
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_TRUE(OutEntries().empty());
    }
}

// --no-clobber holds at the end too: a file made at the output path while the render runs is
// neither replaced nor removed.
TEST_F(StalledInput, NoClobberRefusesAFileMadeWhileTheRenderRuns) {
    Feed feed;
    const StartedCommand render = StartStalled({"--no-clobber"}, feed);
    ASSERT_GE(render.pid, 0);
    std::ofstream(OutPath("out.wav"), std::ios::binary) << "someone else's";
    feed.CloseWriter();
    const CommandResult result = Wait(render);

    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find("appeared while the output was written (--no-clobber)"),
              std::string::npos)
        << result.err;
    std::ifstream kept(OutPath("out.wav"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "someone else's");
    EXPECT_EQ(OutEntries(), (std::set<std::string>{"out.wav"}));
}

} // namespace
} // namespace varnel::host
