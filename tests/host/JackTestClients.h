#pragma once

// A JACK dummy server of a test's own and two clients around quillon play: one plays a signal
// into its inputs, the other records its outputs, so that the recording can be compared with
// quillon render.
#include "CommandFixture.h"
#include "XvfbServer.h"

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace varnel::host::jacktest {

using namespace std::chrono_literals;

inline constexpr int kRate = 48000;
inline constexpr int kPeriod = 256;

inline void Quiet(const char*) {}

// Closes a client of the test's, or gives up on it after ten seconds: closing one whose server
// went away at that moment blocks for good inside the JACK library. False when it gave up (the
// closing thread is then left behind; the program ends soon after).
inline bool CloseClient(jack_client_t* client) {
    auto closed = std::make_shared<std::promise<void>>();
    std::future<void> done = closed->get_future();
    std::thread([client, closed] {
        jack_client_close(client);
        closed->set_value();
    }).detach();
    return done.wait_for(10s) == std::future_status::ready;
}

// Whether a server of that name answers, without starting one.
inline bool ServerAnswers() {
    jack_client_t* probe = jack_client_open("probe", JackNoStartServer, nullptr);
    if (!probe)
        return false;
    if (!CloseClient(probe))
        ADD_FAILURE() << "closing a JACK client did not return";
    return true;
}

// jackd with the dummy driver under a name of its own, for as long as this object lives.
class DummyServer {
public:
    // One name for every run: JACK's registry of servers (in /dev/shm, a few slots for the whole
    // machine) reclaims the slot of a dead server only for a new server of the same name, so a
    // run that ended badly does not use a slot up for good. The JACK tests of one run hold a
    // CTest lock; runs in other build folders on the same machine (another configuration, another
    // checkout) are kept off the name by a lock file, as a second server of the name would not
    // start and the test would talk to the other run's server, which goes away under it.
    DummyServer() : name_("quillon-play-test") {
        setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
        jack_set_error_function(Quiet);
        jack_set_info_function(Quiet);
        installed_ = test::OnPath("jackd");
        if (!installed_) {
            problem_ = "jackd is not installed";
            return;
        }
        if (!TakeTheName())
            return;
        if (ServerAnswers()) {
            problem_ = "a JACK server named " + name_ + " runs already, not this test's";
            return;
        }
        Spawn();
        // Ready once a client gets in and the server it reached is still this one.
        const auto limit = std::chrono::steady_clock::now() + 30s;
        while (pid_ > 0 && !ready_ && std::chrono::steady_clock::now() < limit) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                problem_ = "jackd ended at its start";
                return;
            }
            if (ServerAnswers())
                ready_ = true;
            else
                std::this_thread::sleep_for(50ms);
        }
        if (ready_ && waitpid(pid_, nullptr, WNOHANG) == pid_) {
            ready_ = false;
            pid_ = -1;
            problem_ = "jackd ended at its start";
        }
        if (!ready_ && problem_.empty())
            problem_ = "jackd did not take clients within 30 s";
    }
    ~DummyServer() {
        Stop();
        if (lock_ >= 0)
            close(lock_); // releases the name
    }
    DummyServer(const DummyServer&) = delete;
    DummyServer& operator=(const DummyServer&) = delete;

    bool Installed() const { return installed_; }
    bool Ready() const { return ready_; }
    // Why it is not ready.
    const std::string& Problem() const { return problem_; }

    // Stops the server as a user or the system does, with SIGTERM, so that it leaves nothing in
    // /dev/shm (a killed server's entries count against JACK's limit of servers until removed).
    // It may wait for a client that does not answer for up to its ten seconds' time-out first.
    void Stop() {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 300; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(50ms);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    // The machine-wide lock on the server's name, waited for as long as another run's test may
    // take. Closed on exec, so that jackd never holds it past this process.
    bool TakeTheName() {
        const std::string path = "/tmp/" + name_ + ".lock";
        lock_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (lock_ < 0) {
            problem_ = "cannot open " + path;
            return false;
        }
        const auto limit = std::chrono::steady_clock::now() + 300s;
        while (flock(lock_, LOCK_EX | LOCK_NB) != 0) {
            if (std::chrono::steady_clock::now() > limit) {
                problem_ = "another run held " + path + " for 300 s";
                return false;
            }
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }

    // Synchronous, with a long time-out: a cycle waits for every client however busy the machine
    // is, so that no period is lost to an xrun and a recording stays exact. The server ends with
    // this process, however this process ends, so that no orphan keeps the name.
    void Spawn() {
        const std::string rate = std::to_string(kRate);
        const std::string period = std::to_string(kPeriod);
        std::vector<const char*> argv = {
            "jackd", "-n",    name_.c_str(), "--no-realtime", "-S", "-t",           "10000",
            "-d",    "dummy", "-r",          rate.c_str(),    "-p", period.c_str(), nullptr};
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(1);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execvp("jackd", const_cast<char**>(argv.data()));
            _exit(127);
        }
        if (pid_ < 0)
            problem_ = "cannot start jackd";
    }

    std::string name_;
    bool installed_ = false;
    int lock_ = -1;
    pid_t pid_ = -1;
    bool ready_ = false;
    std::string problem_;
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
        jack_on_shutdown(feeder_, &Gone, this);
        jack_on_shutdown(recorder_, &Gone, this);
        ok_ = jack_activate(feeder_) == 0 && jack_activate(recorder_) == 0;
    }
    ~FeedAndRecord() {
        // The server stays up until the clients are gone; a client of a server that went away
        // anyway is left open, as closing it would block.
        EXPECT_FALSE(gone_.load()) << "the JACK server went away under the test's clients";
        for (jack_client_t* client : {feeder_, recorder_}) {
            if (client && !gone_.load() && !CloseClient(client))
                ADD_FAILURE() << "closing the test's JACK client did not return";
        }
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
        // The connections take effect at a period boundary; the signal starts a few periods
        // later, however long those take on a busy machine.
        const std::uint64_t connected = periods_.load();
        const auto limit = std::chrono::steady_clock::now() + 10s;
        while (periods_.load() < connected + 4) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(5ms);
        }
        start_.store(true);
        return true;
    }

    // Waits until the whole signal went through; false on a time-out.
    bool WaitUntilDone() const { return WaitUntilRecorded(signal_.Frames()); }
    // Waits until that many frames of it are recorded: the time they take to play and as much
    // again, plus ten seconds for a slow machine; false on a time-out.
    bool WaitUntilRecorded(std::size_t frames) const {
        const auto limit = std::chrono::steady_clock::now() + 10s +
                           std::chrono::milliseconds(frames * 2000 / kRate);
        while (recordedFrames_.load() < frames) {
            if (gone_.load() || std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    std::size_t RecordedFrames() const { return recordedFrames_.load(); }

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
        me.periods_.fetch_add(1);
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

    static void Gone(void* self) { static_cast<FeedAndRecord*>(self)->gone_.store(true); }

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
    std::atomic<std::uint64_t> periods_{0};
    std::atomic<bool> gone_{false};
};

inline bool PortExists(const char* name) {
    jack_client_t* probe = jack_client_open("look", JackNoStartServer, nullptr);
    if (!probe)
        return false;
    const bool found = jack_port_by_name(probe, name) != nullptr;
    if (!CloseClient(probe))
        ADD_FAILURE() << "closing a JACK client did not return";
    return found;
}

// quillon starts its client after loading the module (and opening its editor): up to 30 s on a
// busy machine.
inline bool WaitForPort(const char* name) {
    const auto limit = std::chrono::steady_clock::now() + 30s;
    while (!PortExists(name)) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// The first sample at which two sounds differ to the bit; the size when none does.
inline std::size_t FirstDifference(const Sound& a, const Sound& b) {
    const std::size_t n = std::min(a.samples.size(), b.samples.size());
    for (std::size_t i = 0; i < n; ++i)
        if (std::memcmp(&a.samples[i], &b.samples[i], sizeof(float)) != 0)
            return i;
    return n;
}

} // namespace varnel::host::jacktest
