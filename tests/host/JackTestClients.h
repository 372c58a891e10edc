#pragma once

// A JACK dummy server of a test's own and two clients around quillon play: one plays a signal
// into its inputs, the other records its outputs, so that the recording can be compared with
// quillon render.
#include "CommandFixture.h"

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace varnel::host::jacktest {

using namespace std::chrono_literals;

inline constexpr int kRate = 48000;
inline constexpr int kPeriod = 256;

inline void Quiet(const char*) {}

// jackd with the dummy driver under a name of its own, for as long as this object lives.
class DummyServer {
public:
    // One name for every run: JACK's registry of servers (in /dev/shm, a few slots for the whole
    // machine) reclaims the slot of a dead server only for a new server of the same name, so a
    // run that ended badly does not use a slot up for good. The JACK tests hold a CTest lock, so
    // no two of them share the name at once.
    DummyServer() : name_("quillon-play-test") {
        setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
        jack_set_error_function(Quiet);
        jack_set_info_function(Quiet);
        const std::string rate = std::to_string(kRate);
        const std::string period = std::to_string(kPeriod);
        // Synchronous, with a long time-out: a cycle waits for every client however busy the
        // machine is, so that no period is lost to an xrun and a recording stays exact.
        std::vector<const char*> argv = {
            "jackd", "-n",    name_.c_str(), "--no-realtime", "-S", "-t",           "10000",
            "-d",    "dummy", "-r",          rate.c_str(),    "-p", period.c_str(), nullptr};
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
    ~DummyServer() { Stop(); }
    DummyServer(const DummyServer&) = delete;
    DummyServer& operator=(const DummyServer&) = delete;

    bool Ready() const { return ready_; }
    // Stops the server as a user or the system does, with SIGTERM, so that it leaves nothing in
    // /dev/shm (a killed server's entries count against JACK's limit of servers until removed).
    void Stop() {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 100; ++i) {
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

inline bool PortExists(const char* name) {
    jack_client_t* probe = jack_client_open("look", JackNoStartServer, nullptr);
    if (!probe)
        return false;
    const bool found = jack_port_by_name(probe, name) != nullptr;
    jack_client_close(probe);
    return found;
}

inline bool WaitForPort(const char* name) {
    for (int i = 0; i < 200; ++i) {
        if (PortExists(name))
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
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
