#include "JackPlayer.h"

#include "ModuleLoader.h"
#include "PluginInstance.h"

#include <jack/jack.h>

#include <dlfcn.h>

#include <algorithm>

namespace varnel::host {

namespace {

// JACK prints its own diagnostics (several lines for a missing server); the player says what
// happened in one line of its own instead.
void Quiet(const char*) {}

jack_port_t* Register(jack_client_t* client, const char* name, unsigned long flags) {
    jack_port_t* port = jack_port_register(client, name, JACK_DEFAULT_AUDIO_TYPE, flags, 0);
    if (!port)
        throw HostError(std::string("cannot make the JACK port ") + name);
    return port;
}

} // namespace

void JackPlayer::ClientCloser::operator()(jack_client_t* client) const {
    jack_client_close(client);
}

JackPlayer::JackPlayer(const PluginInstance& plug, const std::string& clientName, Gone gone)
    : plug_(plug), onGone_(std::move(gone)),
      realtimeEnter_(reinterpret_cast<Mark>(dlsym(RTLD_DEFAULT, "varnel_rt_enter"))),
      realtimeLeave_(reinterpret_cast<Mark>(dlsym(RTLD_DEFAULT, "varnel_rt_leave"))),
      realtimeCounts_(reinterpret_cast<Read>(dlsym(RTLD_DEFAULT, "varnel_rt_counts"))) {
    jack_set_error_function(Quiet);
    jack_set_info_function(Quiet);
    jack_status_t status{};
    client_.reset(jack_client_open(clientName.c_str(), JackNoStartServer, &status));
    if (!client_) {
        const char* server = std::getenv("JACK_DEFAULT_SERVER");
        throw HostError((status & JackServerFailed) != 0
                            ? std::string("no JACK server is running") +
                                  (server && *server ? std::string(" (server name ") + server + ")"
                                                     : std::string())
                            : "the JACK server refused the client " + clientName);
    }
    jack_client_t* client = client_.get();
    in_[0] = Register(client, "in_left", JackPortIsInput);
    in_[1] = Register(client, "in_right", JackPortIsInput);
    out_[0] = Register(client, "out_left", JackPortIsOutput);
    out_[1] = Register(client, "out_right", JackPortIsOutput);

    // Before the first period, as a host announces rate and block size before it renders.
    sampleRate_.store(jack_get_sample_rate(client), std::memory_order_relaxed);
    plug_.Request(VARNEL_REQ_SAMPLE_RATE, 0, static_cast<std::intptr_t>(SampleRate()));
    Announce(jack_get_buffer_size(client));

    jack_set_process_callback(client, &Process, this);
    jack_set_buffer_size_callback(client, &BlockSizeChanged, this);
    jack_set_sample_rate_callback(client, &SampleRateChanged, this);
    jack_set_xrun_callback(client, &Xrun, this);
    jack_on_shutdown(client, &Shutdown, this);
}

void JackPlayer::Start() {
    if (jack_activate(client_.get()) != 0)
        throw HostError("the JACK server did not start the client " + ClientName());
}

JackPlayer::~JackPlayer() {
    if (ServerGone()) {
        // Closing a client whose server died can block for good in the JACK library, and the
        // program is about to end, so the client is left open. No period can run any more; the
        // acquire orders the last one before the buffers go.
        static_cast<void>(periods_.load(std::memory_order_acquire));
        static_cast<void>(client_.release());
        return;
    }
    // Closing deactivates the client and ends its threads; only then may the buffers the
    // process callback uses go.
    client_.reset();
}

std::string JackPlayer::ClientName() const {
    return jack_get_client_name(client_.get());
}

bool JackPlayer::ConnectSystemPorts() {
    jack_client_t* client = client_.get();
    const auto connect = [&](unsigned long physicalFlags, bool toUs) {
        const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                            JackPortIsPhysical | physicalFlags);
        int connected = 0;
        for (int i = 0; ports && ports[i] && i < 2; ++i) {
            jack_port_t* ours = toUs ? in_[i] : out_[i];
            const int result = toUs ? jack_connect(client, ports[i], jack_port_name(ours))
                                    : jack_connect(client, jack_port_name(ours), ports[i]);
            if (result == 0 || result == EEXIST)
                ++connected;
        }
        jack_free(ports);
        return connected > 0;
    };
    const bool capture = connect(JackPortIsOutput, true);
    const bool playback = connect(JackPortIsInput, false);
    return capture && playback;
}

std::vector<long> JackPlayer::RealtimeCounts() const {
    if (!realtimeCounts_)
        return {};
    std::vector<long> counts(5);
    realtimeCounts_(counts.data());
    return counts;
}

void JackPlayer::Announce(std::uint32_t blockSize) {
    blockSize_.store(blockSize, std::memory_order_relaxed);
    const std::uint32_t chunk = std::min(blockSize, kMaxChunk);
    plug_.Request(VARNEL_REQ_BLOCK_SIZE, 0, static_cast<std::intptr_t>(chunk));
    // The module grows its scratch block at the first render of a longer block; a silent one,
    // here, does it off the audio thread and leaves the filters as they were.
    std::fill_n(frames_.begin(), chunk, VarnelStereoFrame{});
    plug_.Render(frames_.data(), frames_.data(), static_cast<std::int32_t>(chunk));
}

int JackPlayer::Process(std::uint32_t frames, void* self) {
    auto& player = *static_cast<JackPlayer*>(self);
    if (player.realtimeEnter_)
        player.realtimeEnter_();
    const auto* inLeft = static_cast<const float*>(jack_port_get_buffer(player.in_[0], frames));
    const auto* inRight = static_cast<const float*>(jack_port_get_buffer(player.in_[1], frames));
    auto* outLeft = static_cast<float*>(jack_port_get_buffer(player.out_[0], frames));
    auto* outRight = static_cast<float*>(jack_port_get_buffer(player.out_[1], frames));
    VarnelStereoFrame* buffer = player.frames_.data();
    player.splitter_.Split(frames, [&](std::uint32_t offset, std::uint32_t length) {
        // JACK may hand the same buffer as input and output: all of the input is read first.
        for (std::uint32_t i = 0; i < length; ++i)
            buffer[i] = {inLeft[offset + i], inRight[offset + i]};
        player.plug_.Render(buffer, buffer, static_cast<std::int32_t>(length));
        for (std::uint32_t i = 0; i < length; ++i) {
            outLeft[offset + i] = buffer[i].left;
            outRight[offset + i] = buffer[i].right;
        }
    });
    player.periods_.fetch_add(1, std::memory_order_release);
    if (player.realtimeLeave_)
        player.realtimeLeave_();
    return 0;
}

int JackPlayer::BlockSizeChanged(std::uint32_t frames, void* self) {
    auto& player = *static_cast<JackPlayer*>(self);
    if (frames != player.BlockSize())
        player.Announce(frames);
    return 0;
}

int JackPlayer::SampleRateChanged(std::uint32_t rate, void* self) {
    auto& player = *static_cast<JackPlayer*>(self);
    if (rate != player.SampleRate()) {
        player.sampleRate_.store(rate, std::memory_order_relaxed);
        player.plug_.Request(VARNEL_REQ_SAMPLE_RATE, 0, static_cast<std::intptr_t>(rate));
    }
    return 0;
}

int JackPlayer::Xrun(void* self) {
    static_cast<JackPlayer*>(self)->xruns_.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

void JackPlayer::Shutdown(void* self) {
    auto& player = *static_cast<JackPlayer*>(self);
    player.gone_.store(true, std::memory_order_release);
    if (player.onGone_)
        player.onGone_();
}

} // namespace varnel::host
