// quillon play on a JACK dummy server of the test's own: a feeding and a recording client of the
// test's stand on either side of it, so that the recording can be compared with quillon render.
#include "CommandFixture.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace varnel::host {
namespace {

using namespace std::chrono_literals;

constexpr int kRate = 48000;
constexpr int kPeriod = 256;

void Quiet(const char*) {}

// jackd with the dummy driver under a name of its own, for as long as this object lives.
class DummyServer {
public:
    DummyServer() : name_("quillon-play-test-" + std::to_string(getpid())) {
        setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
        jack_set_error_function(Quiet);
        jack_set_info_function(Quiet);
        const std::string rate = std::to_string(kRate);
        const std::string period = std::to_string(kPeriod);
        std::vector<const char*> argv = {"jackd", "-n",           name_.c_str(), "--no-realtime",
                                         "-d",    "dummy",        "-r",          rate.c_str(),
                                         "-p",    period.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, "jackd", &actions, nullptr, const_cast<char**>(argv.data()),
                         environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        for (int i = 0; pid_ > 0 && i < 200 && !ready_; ++i) {
            jack_client_t* probe = jack_client_open("probe", JackNoStartServer, nullptr);
            if (probe) {
                jack_client_close(probe);
                ready_ = true;
            } else {
                std::this_thread::sleep_for(50ms);
            }
        }
    }
    ~DummyServer() { Kill(); }
    DummyServer(const DummyServer&) = delete;
    DummyServer& operator=(const DummyServer&) = delete;

    bool Ready() const { return ready_; }
    void Kill() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    std::string name_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

// Two clients of the test's own around quillon: one plays the signal into its inputs, the other
// records its outputs. Both start at the same period, the first after they are connected.
class FeedAndRecord {
public:
    explicit FeedAndRecord(const Sound& signal) : signal_(signal) {
        recorded_.resize(signal.samples.size());
        feeder_ = jack_client_open("feeder", JackNoStartServer, nullptr);
        recorder_ = jack_client_open("recorder", JackNoStartServer, nullptr);
        if (!feeder_ || !recorder_)
            return;
        for (int c = 0; c < 2; ++c) {
            const std::string n = std::to_string(c + 1);
            outs_[c] = jack_port_register(feeder_, ("out_" + n).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                          JackPortIsOutput, 0);
            ins_[c] = jack_port_register(recorder_, ("in_" + n).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                         JackPortIsInput, 0);
        }
        jack_set_process_callback(feeder_, &Feed, this);
        jack_set_process_callback(recorder_, &Record, this);
        ok_ = jack_activate(feeder_) == 0 && jack_activate(recorder_) == 0;
    }
    ~FeedAndRecord() {
        for (jack_client_t* client : {feeder_, recorder_})
            if (client)
                jack_client_close(client);
    }
    FeedAndRecord(const FeedAndRecord&) = delete;
    FeedAndRecord& operator=(const FeedAndRecord&) = delete;

    bool Ok() const { return ok_; }

    bool Connect() {
        const char* quillonIn[] = {"quillon:in_left", "quillon:in_right"};
        const char* quillonOut[] = {"quillon:out_left", "quillon:out_right"};
        for (int c = 0; c < 2; ++c) {
            if (jack_connect(feeder_, jack_port_name(outs_[c]), quillonIn[c]) != 0 ||
                jack_connect(recorder_, quillonOut[c], jack_port_name(ins_[c])) != 0)
                return false;
        }
        // The connections take effect at a period boundary; the signal starts a few later.
        std::this_thread::sleep_for(100ms);
        start_.store(true);
        return true;
    }

    // Waits until the whole signal went through; false on a time-out.
    bool WaitUntilDone() const {
        const double seconds = static_cast<double>(signal_.Frames()) / kRate;
        const auto limit = std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(static_cast<int>(seconds * 1000) + 10000);
        while (recordedFrames_.load() < signal_.Frames()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    Sound Recording() const {
        Sound sound = signal_;
        sound.samples = recorded_;
        return sound;
    }

private:
    // The feeder decides when the signal starts and the recorder follows it by frame time, so
    // both see the same periods whatever the order in which JACK first runs them.
    static int Feed(jack_nframes_t frames, void* self) {
        auto& me = *static_cast<FeedAndRecord*>(self);
        float* out[2];
        for (int c = 0; c < 2; ++c)
            out[c] = static_cast<float*>(jack_port_get_buffer(me.outs_[c], frames));
        const std::size_t total = me.signal_.Frames();
        if (me.start_.load() && me.startTime_.load() == kNotStarted)
            me.startTime_.store(jack_last_frame_time(me.feeder_));
        const std::uint64_t start = me.startTime_.load();
        const std::uint64_t now = jack_last_frame_time(me.feeder_);
        for (jack_nframes_t i = 0; i < frames; ++i) {
            const std::uint64_t at = now + i;
            const bool playing = start != kNotStarted && at >= start && at - start < total;
            for (int c = 0; c < 2; ++c)
                out[c][i] = playing ? me.signal_.samples[(at - start) * 2 + c] : 0.0f;
        }
        return 0;
    }

    static int Record(jack_nframes_t frames, void* self) {
        auto& me = *static_cast<FeedAndRecord*>(self);
        const std::uint64_t start = me.startTime_.load();
        if (start == kNotStarted)
            return 0;
        const float* in[2];
        for (int c = 0; c < 2; ++c)
            in[c] = static_cast<const float*>(jack_port_get_buffer(me.ins_[c], frames));
        const std::uint64_t now = jack_last_frame_time(me.recorder_);
        const std::size_t total = me.signal_.Frames();
        for (jack_nframes_t i = 0; i < frames; ++i) {
            const std::uint64_t at = now + i;
            if (at < start || at - start >= total)
                continue;
            for (int c = 0; c < 2; ++c)
                me.recorded_[(at - start) * 2 + c] = in[c][i];
            me.recordedFrames_.store(at - start + 1);
        }
        return 0;
    }

    static constexpr std::uint64_t kNotStarted = ~std::uint64_t{0};

    const Sound& signal_;
    std::vector<float> recorded_;
    jack_client_t* feeder_ = nullptr;
    jack_client_t* recorder_ = nullptr;
    jack_port_t* outs_[2] = {};
    jack_port_t* ins_[2] = {};
    bool ok_ = false;
    std::atomic<bool> start_{false};
    std::atomic<std::uint64_t> startTime_{kNotStarted};
    std::atomic<std::size_t> recordedFrames_{0};
};

bool PortExists(const char* name) {
    jack_client_t* probe = jack_client_open("look", JackNoStartServer, nullptr);
    if (!probe)
        return false;
    const bool found = jack_port_by_name(probe, name) != nullptr;
    jack_client_close(probe);
    return found;
}

bool WaitForPort(const char* name) {
    for (int i = 0; i < 200; ++i) {
        if (PortExists(name))
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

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
    if (!server.Ready())
        GTEST_SKIP()
            << "jackd with the dummy driver did not start (scripts/setup.sh installs jackd2)";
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
    std::size_t differing = 0;
    std::size_t first = recorded.samples.size();
    for (std::size_t i = 0; i < recorded.samples.size(); ++i) {
        if (std::memcmp(&expected.samples[i], &recorded.samples[i], sizeof(float)) != 0) {
            ++differing;
            first = std::min(first, i);
        }
    }
    EXPECT_EQ(differing, 0u) << "first difference at frame " << first / 2;
    // The effect did something: the recording is not the signal.
    EXPECT_NE(recorded.samples, signal.samples);

    // The state saved on exit is the instance's.
    EXPECT_EQ(std::filesystem::file_size(Path("play.state")), 52u);
}

TEST_F(PlayCommand, TheServerGoingAwayEndsItWithAMessageAndTheStateSaved) {
    DummyServer server;
    if (!server.Ready())
        GTEST_SKIP()
            << "jackd with the dummy driver did not start (scripts/setup.sh installs jackd2)";
    const StartedCommand quillon =
        Start({"play", "--no-editor", "--state", Path("gone.state"), "--set", "Steps=5"});
    ASSERT_TRUE(WaitForPort("quillon:in_left")) << Collected(-1).err;
    server.Kill();
    const CommandResult result = Wait(quillon);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find("the JACK server went away"), std::string::npos) << result.err;
    EXPECT_TRUE(std::filesystem::exists(Path("gone.state")));
}

#ifdef VARNEL_RTPROBE
// The validator's interposer, preloaded into quillon, watches the process callback.
TEST_F(PlayCommand, TheProcessCallbackAllocatesNothingAndTakesNoLock) {
    const DummyServer server;
    if (!server.Ready())
        GTEST_SKIP()
            << "jackd with the dummy driver did not start (scripts/setup.sh installs jackd2)";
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
