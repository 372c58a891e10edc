#include "ClapPlugin.h"

#include "HostStream.h"
#include "platform/Input.h"
#include "platform/Messages.h"

#include <clap/ext/audio-ports.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace varnel::clap {

namespace {

constexpr clap_id kMainPortId = 0;
constexpr std::uint32_t kTimerPeriodMs = 16;

template <typename T> const T* HostExtension(const clap_host_t* host, const char* id) {
    return host && host->get_extension ? static_cast<const T*>(host->get_extension(host, id))
                                       : nullptr;
}

clap_event_header_t Header(std::uint32_t size, std::uint16_t type) {
    return {size, 0, CLAP_CORE_EVENT_SPACE_ID, type, 0};
}

} // namespace

// The runtime library that the module links against, loaded from the folder before the module
// so that the module's dependency resolves to it (by its soname) wherever the folder lives.
struct ClapPlugin::Runtime {
    explicit Runtime(const std::filesystem::path& path)
        : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (!handle) {
            const char* error = dlerror();
            throw host::HostError("cannot load " + path.string() + ": " +
                                  (error ? error : "unknown error"));
        }
    }
    ~Runtime() { dlclose(handle); }
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    void* handle;
};

ClapPlugin::ClapPlugin(const clap_host_t* host, const clap_plugin_descriptor_t* descriptor,
                       std::filesystem::path folder)
    : host_(host), folder_(std::move(folder)) {
    clap_.desc = descriptor;
    clap_.plugin_data = this;
}

ClapPlugin::~ClapPlugin() {
    if (timer_ && extensions_.timers)
        extensions_.timers->unregister_timer(host_, *timer_);
    editor_.reset();
    plug_.reset();
    parameters_.reset();
}

ClapPlugin& ClapPlugin::From(const clap_plugin_t* plugin) {
    return *static_cast<ClapPlugin*>(plugin->plugin_data);
}

bool ClapPlugin::OnMainThread() const {
    return !extensions_.threadCheck || extensions_.threadCheck->is_main_thread(host_);
}

bool ClapPlugin::OnAudioThread() const {
    return !extensions_.threadCheck || extensions_.threadCheck->is_audio_thread(host_);
}

bool ClapPlugin::Init() {
    // The host's extensions may be asked for from init on, not in the factory's create.
    extensions_.threadCheck = HostExtension<clap_host_thread_check_t>(host_, CLAP_EXT_THREAD_CHECK);
    if (!OnMainThread())
        return false;
    extensions_.timers = HostExtension<clap_host_timer_support_t>(host_, CLAP_EXT_TIMER_SUPPORT);
    extensions_.params = HostExtension<clap_host_params_t>(host_, CLAP_EXT_PARAMS);
    extensions_.state = HostExtension<clap_host_state_t>(host_, CLAP_EXT_STATE);
    extensions_.gui = HostExtension<clap_host_gui_t>(host_, CLAP_EXT_GUI);

    runtime_ = std::make_unique<Runtime>(folder_ / "libvarnel_platform.so");
    module_ = std::make_unique<host::ModuleLoader>((folder_ / "VarnelPlug_x64.so").string());
    parameters_ = std::make_unique<ClapParameters>(module_->Entry(), sampleRate_);
    // A CLAP host has no windows to offer the module; 0 keeps its menus unparented.
    moduleHost_.SetMainWindow(0);
    moduleHost_.SetEditListener(
        [this](std::int32_t index, std::int32_t value) { Edited(index, value); });
    moduleHost_.SetTempBufferFrames(static_cast<std::int32_t>(maxBlock_));
    plug_ = std::make_unique<host::PluginInstance>(module_->Entry(), moduleHost_,
                                                   reinterpret_cast<std::intptr_t>(this));
    editor_ = std::make_unique<ClapEditor>(*plug_);
    // The runtime's work on this thread (the editor, the controls that automation moves) is
    // done from the host's timer, at the editor's frame rate.
    clap_id timer = 0;
    if (extensions_.timers && extensions_.timers->register_timer(host_, kTimerPeriodMs, &timer))
        timer_ = timer;
    return true;
}

bool ClapPlugin::Activate(double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames) {
    if (!OnMainThread() || active_ || !plug_)
        return false;
    if (!(sampleRate >= 1 && sampleRate <= 1e7) || maxFrames < 1 || minFrames > maxFrames)
        return false;
    sampleRate_ = static_cast<std::int32_t>(std::lround(sampleRate));
    maxBlock_ = std::min(maxFrames, kMaxAnnouncedBlock);
    moduleHost_.SetTempBufferFrames(static_cast<std::int32_t>(maxBlock_));
    plug_->Request(VARNEL_REQ_SAMPLE_RATE, 0, sampleRate_);
    plug_->Request(VARNEL_REQ_BLOCK_SIZE, 0, static_cast<std::intptr_t>(maxBlock_));
    parameters_->SetSampleRate(sampleRate_);
    frames_.assign(maxBlock_, {});
    plug_->Request(VARNEL_REQ_RESET, 0, 0);
    active_ = true;
    return true;
}

void ClapPlugin::Deactivate() {
    if (!OnMainThread())
        return;
    active_ = false;
}

bool ClapPlugin::StartProcessing() {
    return OnAudioThread() && active_;
}

void ClapPlugin::StopProcessing() {}

void ClapPlugin::Reset() {
    if (OnAudioThread() && plug_)
        plug_->Request(VARNEL_REQ_RESET, 0, 0);
}

std::uint32_t ClapPlugin::AudioPortCount(bool) const {
    return OnMainThread() ? 1 : 0;
}

bool ClapPlugin::AudioPortInfo(std::uint32_t index, bool isInput,
                               clap_audio_port_info_t& info) const {
    if (!OnMainThread() || index != 0)
        return false;
    info = {};
    info.id = kMainPortId;
    std::snprintf(info.name, sizeof info.name, "%s", isInput ? "Stereo in" : "Stereo out");
    // 32-bit only: the module renders floats.
    info.flags = CLAP_AUDIO_PORT_IS_MAIN;
    info.channel_count = 2;
    info.port_type = CLAP_PORT_STEREO;
    info.in_place_pair = kMainPortId;
    return true;
}

std::uint32_t ClapPlugin::ParamCount() const {
    return OnMainThread() && parameters_ ? parameters_->Count() : 0;
}

bool ClapPlugin::ParamInfo(std::uint32_t index, clap_param_info_t& info) const {
    return OnMainThread() && parameters_ && parameters_->Info(index, info);
}

bool ClapPlugin::ParamValue(clap_id id, double& value) const {
    if (!OnMainThread() || !parameters_)
        return false;
    if (id == kBypassId) {
        value = bypassed_.load(std::memory_order_relaxed) ? 1.0 : 0.0;
        return true;
    }
    const auto index = parameters_->ModuleIndex(id);
    if (!index)
        return false;
    value = plug_->ReadParameter(*index);
    return true;
}

bool ClapPlugin::ValueToText(clap_id id, double value, char* display, std::uint32_t size) {
    if (!OnMainThread() || !parameters_ || !display || size == 0)
        return false;
    const auto text = parameters_->ValueToText(id, value);
    if (!text)
        return false;
    std::snprintf(display, size, "%s", text->c_str());
    return true;
}

bool ClapPlugin::TextToValue(clap_id id, const char* display, double& value) {
    if (!OnMainThread() || !parameters_ || !display)
        return false;
    const auto parsed = parameters_->TextToValue(id, display);
    if (!parsed)
        return false;
    value = *parsed;
    return true;
}

void ClapPlugin::ApplyEvent(const clap_event_header_t& event) {
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID || event.type != CLAP_EVENT_PARAM_VALUE ||
        event.size < sizeof(clap_event_param_value_t))
        return;
    const auto& change = reinterpret_cast<const clap_event_param_value_t&>(event);
    if (change.param_id == kBypassId) {
        bypassed_.store(change.value >= 0.5, std::memory_order_relaxed);
        return;
    }
    const auto index = parameters_->ModuleIndex(change.param_id);
    if (!index)
        return;
    plug_->Parameter(*index, parameters_->ToRaw(*index, change.value), VARNEL_PF_STORE);
    // The editor's thread moves the control when it next runs.
    controlsToUpdate_.fetch_or(1u << *index, std::memory_order_relaxed);
}

void ClapPlugin::SendEdits(const clap_output_events_t* out) {
    if (!out || !out->try_push)
        return;
    EditEvent edit;
    while (edits_.Peek(edit)) {
        bool pushed = false;
        const auto id = static_cast<clap_id>(edit.index);
        if (edit.kind == EditEvent::Kind::Value) {
            clap_event_param_value_t value{};
            value.header = Header(sizeof value, CLAP_EVENT_PARAM_VALUE);
            value.param_id = id;
            value.note_id = -1;
            value.port_index = -1;
            value.channel = -1;
            value.key = -1;
            value.value = edit.value;
            pushed = out->try_push(out, &value.header);
        } else {
            clap_event_param_gesture_t gesture{};
            gesture.header = Header(sizeof gesture, edit.kind == EditEvent::Kind::GestureBegin
                                                        ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                                        : CLAP_EVENT_PARAM_GESTURE_END);
            gesture.param_id = id;
            pushed = out->try_push(out, &gesture.header);
        }
        // What the host's queue cannot take now goes with the next block.
        if (!pushed)
            return;
        edits_.Pop(edit);
    }
}

void ClapPlugin::RenderSpan(const clap_process_t& process, std::uint32_t offset,
                            std::uint32_t frames) {
    const clap_audio_buffer_t& in = process.audio_inputs[0];
    const clap_audio_buffer_t& out = process.audio_outputs[0];
    for (std::uint32_t done = 0; done < frames;) {
        const std::uint32_t n = std::min(maxBlock_, frames - done);
        const float* inLeft = in.data32[0] + offset + done;
        const float* inRight = in.data32[1] + offset + done;
        float* outLeft = out.data32[0] + offset + done;
        float* outRight = out.data32[1] + offset + done;
        if (bypassed_.load(std::memory_order_relaxed)) {
            // The input to the bit, and the module rests.
            if (outLeft != inLeft)
                std::copy_n(inLeft, n, outLeft);
            if (outRight != inRight)
                std::copy_n(inRight, n, outRight);
        } else {
            // The input is read before any output is written, so in-place buffers are safe;
            // the module renders the block in place.
            for (std::uint32_t i = 0; i < n; ++i)
                frames_[i] = {inLeft[i], inRight[i]};
            plug_->Render(frames_.data(), frames_.data(), static_cast<std::int32_t>(n));
            for (std::uint32_t i = 0; i < n; ++i) {
                outLeft[i] = frames_[i].left;
                outRight[i] = frames_[i].right;
            }
        }
        done += n;
    }
}

clap_process_status ClapPlugin::Process(const clap_process_t& process) {
    if (!OnAudioThread() || !active_)
        return CLAP_PROCESS_ERROR;
    const std::uint32_t frames = process.frames_count;
    if (frames > 0) {
        // One stereo pair of 32-bit buffers; anything else is a host error.
        if (process.audio_inputs_count < 1 || process.audio_outputs_count < 1)
            return CLAP_PROCESS_ERROR;
        const clap_audio_buffer_t& in = process.audio_inputs[0];
        const clap_audio_buffer_t& out = process.audio_outputs[0];
        if (in.channel_count < 2 || out.channel_count < 2 || !in.data32 || !out.data32 ||
            !in.data32[0] || !in.data32[1] || !out.data32[0] || !out.data32[1])
            return CLAP_PROCESS_ERROR;
    }

    // Each change applies from its own frame on: the block is rendered in pieces between them.
    std::uint32_t position = 0;
    const clap_input_events_t* events = process.in_events;
    const std::uint32_t count = events && events->size ? events->size(events) : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const clap_event_header_t* event = events->get(events, i);
        if (!event)
            continue;
        const std::uint32_t time = std::min(event->time, frames);
        if (time > position) {
            RenderSpan(process, position, time - position);
            position = time;
        }
        ApplyEvent(*event);
    }
    if (position < frames)
        RenderSpan(process, position, frames - position);

    if (frames > 0) {
        // Silence out where the whole block is exact zeros: the host may skip what follows.
        clap_audio_buffer_t& out = process.audio_outputs[0];
        out.constant_mask = 0;
        for (std::uint32_t c = 0; c < 2; ++c) {
            const float* samples = out.data32[c];
            if (std::all_of(samples, samples + frames, [](float s) { return s == 0.0f; }))
                out.constant_mask |= std::uint64_t{1} << c;
        }
    }
    SendEdits(process.out_events);
    return CLAP_PROCESS_CONTINUE;
}

void ClapPlugin::Flush(const clap_input_events_t* in, const clap_output_events_t* out) {
    if (!parameters_ || !(active_ ? OnAudioThread() : OnMainThread()))
        return;
    const std::uint32_t count = in && in->size ? in->size(in) : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (const clap_event_header_t* event = in->get(in, i))
            ApplyEvent(*event);
    }
    SendEdits(out);
    if (!active_)
        UpdateControls();
}

void ClapPlugin::Edited(std::int32_t index, std::int32_t value) {
    if (gestures_.Edit(index, value) && extensions_.params)
        extensions_.params->request_flush(host_);
}

void ClapPlugin::UpdateControls() {
    std::uint32_t pending = controlsToUpdate_.exchange(0, std::memory_order_relaxed);
    for (int index = 0; pending != 0; ++index, pending >>= 1) {
        // The value the engine holds by now, so that a later store is never undone.
        if (pending & 1u)
            plug_->Parameter(index, 0, VARNEL_PF_READ | VARNEL_PF_UPDATE_CONTROL);
    }
}

void ClapPlugin::OnTimer(clap_id timer) {
    if (!OnMainThread() || !plug_ || timer_ != timer)
        return;
    platform::PumpMessages();
    UpdateControls();
    if (gestures_.Tick(platform::IsMouseCaptured()) && extensions_.params)
        extensions_.params->request_flush(host_);
}

namespace {

// CLAP's streams may take or give fewer bytes than asked: both ends loop.
bool WriteAll(const clap_ostream_t& stream, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::int64_t n = stream.write(&stream, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Everything up to the end of the stream, or none on a read error or more than limit bytes.
std::optional<std::vector<std::uint8_t>> ReadAll(const clap_istream_t& stream, std::size_t limit) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[256];
    for (;;) {
        const std::int64_t n = stream.read(&stream, buffer, sizeof buffer);
        if (n < 0 || static_cast<std::size_t>(n) > sizeof buffer)
            return std::nullopt;
        if (n == 0)
            return bytes;
        bytes.insert(bytes.end(), buffer, buffer + n);
        if (bytes.size() > limit)
            return std::nullopt;
    }
}

// A header of ours before the module's state, so that another plug-in's stream or a later
// format is recognised: "QLLN", a version and the length of what follows, little-endian.
constexpr std::uint8_t kStateMagic[4] = {'Q', 'L', 'L', 'N'};
constexpr std::uint32_t kStateVersion = 1;
constexpr std::size_t kModuleStateSize = 52;
constexpr std::size_t kHeaderSize = 12;

void PutWord(std::vector<std::uint8_t>& bytes, std::uint32_t word) {
    for (int b = 0; b < 4; ++b)
        bytes.push_back(static_cast<std::uint8_t>(word >> (8 * b)));
}

std::uint32_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    std::uint32_t word = 0;
    for (int b = 0; b < 4; ++b)
        word |= std::uint32_t{bytes[at + static_cast<std::size_t>(b)]} << (8 * b);
    return word;
}

} // namespace

bool ClapPlugin::Save(const clap_ostream_t& stream) {
    if (!OnMainThread() || !plug_ || !stream.write)
        return false;
    host::MemoryStream state;
    plug_->Save(state);
    if (state.Bytes().size() != kModuleStateSize)
        return false;
    std::vector<std::uint8_t> bytes(std::begin(kStateMagic), std::end(kStateMagic));
    PutWord(bytes, kStateVersion);
    PutWord(bytes, static_cast<std::uint32_t>(kModuleStateSize));
    bytes.insert(bytes.end(), state.Bytes().begin(), state.Bytes().end());
    return WriteAll(stream, bytes);
}

bool ClapPlugin::Load(const clap_istream_t& stream) {
    if (!OnMainThread() || !plug_ || !stream.read)
        return false;
    const auto bytes = ReadAll(stream, kHeaderSize + kModuleStateSize);
    if (!bytes || bytes->size() != kHeaderSize + kModuleStateSize ||
        !std::equal(std::begin(kStateMagic), std::end(kStateMagic), bytes->begin()) ||
        WordAt(*bytes, 4) != kStateVersion || WordAt(*bytes, 8) != kModuleStateSize ||
        WordAt(*bytes, kHeaderSize) != 0)
        return false;
    host::MemoryStream state(std::vector<std::uint8_t>(bytes->begin() + kHeaderSize, bytes->end()));
    plug_->Restore(state);
    if (extensions_.params)
        extensions_.params->rescan(host_, CLAP_PARAM_RESCAN_VALUES);
    return true;
}

} // namespace varnel::clap
