// quillon play on a JACK dummy server of the test's own: a feeding and a recording client of the
// test's stand on either side of it, so that the recording can be compared with quillon render.
#include "CommandFixture.h"
#include "JackTestClients.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

namespace varnel::host {
namespace {

using namespace jacktest;

using namespace std::chrono_literals;

class PlayCommand : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        // The editor needs a display; these tests run without one.
        unsetenv("DISPLAY");
    }
};

TEST_F(PlayCommand, WithoutAServerItSaysSoInOneLineAndFails) {
    setenv("JACK_DEFAULT_SERVER", ("quillon-nobody-" + std::to_string(getpid())).c_str(), 1);
    const CommandResult result = Run({"play", "--no-editor"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("no JACK server is running"), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

TEST_F(PlayCommand, TheRecordingEqualsARenderAtTheServersBlockSize) {
    const DummyServer server;
    if (!server.Installed())
        GTEST_SKIP() << "needs jackd (scripts/setup.sh installs jackd2)";
    ASSERT_TRUE(server.Ready()) << server.Problem();
    const std::vector<std::string> settings = {
        "--set", "Filter On/Off=1", "--set", "Filter Cutoff=70", "--set", "Filter Resonance=80",
        "--set", "Steps=12",        "--set", "Relation=none",    "--set", "Impact=40"};
    std::vector<std::string> play = {"play", "--no-editor", "--state", Path("play.state")};
    play.insert(play.end(), settings.begin(), settings.end());
    const StartedCommand quillon = Start(play);
    ASSERT_TRUE(WaitForPort("quillon:out_right")) << Collected(-1).err;

    const Sound signal = TestSignal(kRate, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate);
    FeedAndRecord clients(signal);
    ASSERT_TRUE(clients.Ok());
    ASSERT_TRUE(clients.Connect());
    ASSERT_TRUE(clients.WaitUntilDone());

    kill(quillon.pid, SIGINT);
    const CommandResult played = Wait(quillon);
    EXPECT_EQ(played.exitCode, 0) << played.err;
    EXPECT_TRUE(std::filesystem::exists(Path("play.state"))) << played.err;
    EXPECT_NE(played.err.find(" xrun"), std::string::npos) << played.err;

    WriteSound(Path("signal.wav"), signal);
    std::vector<std::string> render = {
        "render",  Path("signal.wav"),      "-o", OutPath("render.wav"),
        "--block", std::to_string(kPeriod), "-q"};
    render.insert(render.end(), settings.begin(), settings.end());
    const CommandResult rendered = Run(render);
    ASSERT_EQ(rendered.exitCode, 0) << rendered.err;
    const Sound expected = ReadSound(OutPath("render.wav"));
    const Sound recorded = clients.Recording();
    ASSERT_EQ(expected.samples.size(), recorded.samples.size());
    const std::size_t first = FirstDifference(expected, recorded);
    EXPECT_EQ(first, recorded.samples.size()) << "first difference at frame " << first / 2;
    // The effect did something: the recording is not the signal.
    EXPECT_NE(recorded.samples, signal.samples);

    // The state saved on exit is the instance's.
    EXPECT_EQ(std::filesystem::file_size(Path("play.state")), 52u);
}

TEST_F(PlayCommand, TheServerGoingAwayEndsItWithAMessageAndTheStateSaved) {
    DummyServer server;
    if (!server.Installed())
        GTEST_SKIP() << "needs jackd (scripts/setup.sh installs jackd2)";
    ASSERT_TRUE(server.Ready()) << server.Problem();
    // quillon leaves the client of a dead server open on purpose (closing it can block in the
    // JACK library), so its threads are never joined: not a leak to report in the thread
    // sanitizer's build.
    setenv("TSAN_OPTIONS", "report_thread_leaks=0", 1);
    const StartedCommand quillon =
        Start({"play", "--no-editor", "--state", Path("gone.state"), "--set", "Steps=5"});
    unsetenv("TSAN_OPTIONS");
    ASSERT_TRUE(WaitForPort("quillon:in_left")) << Collected(-1).err;
    server.Stop();
    const CommandResult result = Wait(quillon);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find("the JACK server went away"), std::string::npos) << result.err;
    EXPECT_TRUE(std::filesystem::exists(Path("gone.state")));
}

#ifdef VARNEL_DELAYED_ACTIVATION
// The server stopped after the client started and before it is active: the same end, not a
// death by the signal that stands for the server's going away.
TEST_F(PlayCommand, TheServerGoingAwayBeforeTheClientIsActiveEndsItTheSameWay) {
    DummyServer server;
    if (!server.Installed())
        GTEST_SKIP() << "needs jackd (scripts/setup.sh installs jackd2)";
    ASSERT_TRUE(server.Ready()) << server.Problem();
    setenv("LD_PRELOAD", VARNEL_DELAYED_ACTIVATION, 1);
    setenv("TSAN_OPTIONS", "report_thread_leaks=0", 1);
    const StartedCommand quillon =
        Start({"play", "--no-editor", "--state", Path("early.state"), "--set", "Steps=5"});
    unsetenv("TSAN_OPTIONS");
    unsetenv("LD_PRELOAD");
    ASSERT_TRUE(WaitForPort("quillon:in_left")) << Collected(-1).err;
    server.Stop(); // within the second that jack_activate waits
    const CommandResult result = Wait(quillon);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find("the JACK server went away"), std::string::npos) << result.err;
    EXPECT_TRUE(std::filesystem::exists(Path("early.state")));
}
#endif

#ifdef VARNEL_RTPROBE
// The validator's interposer, preloaded into quillon, watches the process callback.
TEST_F(PlayCommand, TheProcessCallbackAllocatesNothingAndTakesNoLock) {
    const DummyServer server;
    if (!server.Installed())
        GTEST_SKIP() << "needs jackd (scripts/setup.sh installs jackd2)";
    ASSERT_TRUE(server.Ready()) << server.Problem();
    setenv("LD_PRELOAD", VARNEL_RTPROBE, 1);
    const StartedCommand quillon = Start({"play", "--no-editor", "--set", "Filter On/Off=1"});
    unsetenv("LD_PRELOAD");
    ASSERT_TRUE(WaitForPort("quillon:out_right")) << Collected(-1).err;
    const Sound signal = TestSignal(kRate, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate / 4);
    FeedAndRecord clients(signal);
    ASSERT_TRUE(clients.Ok());
    ASSERT_TRUE(clients.Connect());
    ASSERT_TRUE(clients.WaitUntilDone());
    kill(quillon.pid, SIGINT);
    const CommandResult played = Wait(quillon);
    EXPECT_EQ(played.exitCode, 0) << played.err;
    EXPECT_NE(played.err.find("in the process callback: 0 allocations, 0 frees, 0 locks, 0 "
                              "sleeps, 0 file or socket calls"),
              std::string::npos)
        << played.err;
}
#endif

} // namespace
} // namespace varnel::host
