#pragma once

#include "BlockSplitter.h"
#include "varnel/plugin.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct _jack_client;
struct _jack_port;

namespace varnel::host {

class PluginInstance;

// A JACK client with two inputs and two outputs that renders one instance of the module in its
// process callback, at the server's block size and rate, as a host's audio thread does. The
// server's changes of block size or rate reach the module as a host announces them.
class JackPlayer {
public:
    // The largest block given to the module at once; longer JACK periods are split, so that the
    // process callback never needs a larger buffer than the one made here.
    static constexpr std::uint32_t kMaxChunk = 4096;

    // Called once, from one of JACK's threads, when the server goes away.
    using Gone = std::function<void()>;

    // Opens a client named clientName on the default server (JACK_DEFAULT_SERVER), never
    // starting one, and announces the server's rate and block size to the instance. Throws
    // HostError with one line when there is no server.
    JackPlayer(const PluginInstance& plug, const std::string& clientName, Gone gone);
    ~JackPlayer();
    JackPlayer(const JackPlayer&) = delete;
    JackPlayer& operator=(const JackPlayer&) = delete;

    // Starts the process callback. Throws HostError.
    void Start();

    // Wires the system's first two capture ports to the inputs and the outputs to its first two
    // playback ports; false when the server has none.
    bool ConnectSystemPorts();

    std::string ClientName() const;
    std::uint32_t SampleRate() const { return sampleRate_.load(std::memory_order_relaxed); }
    std::uint32_t BlockSize() const { return blockSize_.load(std::memory_order_relaxed); }
    std::uint64_t Xruns() const { return xruns_.load(std::memory_order_relaxed); }
    bool ServerGone() const { return gone_.load(std::memory_order_acquire); }

    // What the validator's real-time interposer counted inside the process callback, when it is
    // preloaded: allocations, frees, locks, sleeps, file or socket calls. Empty otherwise.
    std::vector<long> RealtimeCounts() const;

private:
    struct ClientCloser {
        void operator()(_jack_client* client) const;
    };

    static int Process(std::uint32_t frames, void* self);
    static int BlockSizeChanged(std::uint32_t frames, void* self);
    static int SampleRateChanged(std::uint32_t rate, void* self);
    static int Xrun(void* self);
    static void Shutdown(void* self);

    void Announce(std::uint32_t blockSize);

    const PluginInstance& plug_;
    Gone onGone_;
    std::unique_ptr<_jack_client, ClientCloser> client_;
    _jack_port* in_[2] = {};
    _jack_port* out_[2] = {};
    // Made once for the largest chunk: the process callback only fills it.
    std::vector<VarnelStereoFrame> frames_ = std::vector<VarnelStereoFrame>(kMaxChunk);
    BlockSplitter splitter_{kMaxChunk};
    std::atomic<std::uint32_t> sampleRate_{0};
    std::atomic<std::uint32_t> blockSize_{0};
    std::atomic<std::uint64_t> xruns_{0};
    std::atomic<std::uint64_t> periods_{0}; // rendered, counted with release order
    std::atomic<bool> gone_{false};

    // The interposer's marks, found when it is preloaded.
    using Mark = void (*)();
    using Read = void (*)(long*);
    Mark realtimeEnter_ = nullptr;
    Mark realtimeLeave_ = nullptr;
    Read realtimeCounts_ = nullptr;
};

} // namespace varnel::host
