#include "ClapPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace varnel::clap {

namespace {

using Step = host::EditGestures::Step;

constexpr clap_id kMainPortId = 0;

template <typename T> const T* HostExtension(const clap_host_t* host, const char* id) {
    return host && host->get_extension ? static_cast<const T*>(host->get_extension(host, id))
                                       : nullptr;
}

clap_event_header_t Header(std::uint32_t size, std::uint16_t type) {
    return {size, 0, CLAP_CORE_EVENT_SPACE_ID, type, 0};
}

// CLAP's streams may take or give fewer bytes than asked: both ends loop.
bool WriteAll(const clap_ostream_t& stream, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::int64_t n = stream.write(&stream, bytes.data() + done, bytes.size() - done);
        if (n <= 0 || static_cast<std::uint64_t>(n) > bytes.size() - done)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Everything up to the end of the stream; none on a read error or beyond limit bytes.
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

// A state of ours is a few dozen bytes; a stream far longer is not one.
constexpr std::size_t kStateLimit = 4096;

} // namespace

ClapPlugin::ClapPlugin(const clap_host_t* host, const clap_plugin_descriptor_t* descriptor,
                       std::string folder)
    : host_(host), folder_(std::move(folder)),
      gestures_([this](Step step, int index, std::int32_t raw) {
          // Room for what must follow is kept, so that a begun gesture always ends.
          const std::size_t keep = step == Step::Begin ? 2 : step == Step::Value ? 1 : 0;
          const bool pushed = edits_.Push({step, index, raw}, keep);
          if (pushed && step == Step::Value)
              unsent_.Pushed(index, raw);
          return pushed;
      }) {
    clap_.desc = descriptor;
    clap_.plugin_data = this;
}

ClapPlugin::~ClapPlugin() {
    GuiDestroy();
}

ClapPlugin& ClapPlugin::From(const clap_plugin_t* plugin) {
    return *static_cast<ClapPlugin*>(plugin->plugin_data);
}

bool ClapPlugin::IsMainThread() const {
    return !extensions_.threadCheck || extensions_.threadCheck->is_main_thread(host_);
}

bool ClapPlugin::IsAudioThread() const {
    return !extensions_.threadCheck || extensions_.threadCheck->is_audio_thread(host_);
}

bool ClapPlugin::Init() {
    // The host's extensions may be asked for from init on, not in the factory's create.
    extensions_.threadCheck = HostExtension<clap_host_thread_check_t>(host_, CLAP_EXT_THREAD_CHECK);
    if (!IsMainThread() || core_)
        return false;
    extensions_.timers = HostExtension<clap_host_timer_support_t>(host_, CLAP_EXT_TIMER_SUPPORT);
    extensions_.params = HostExtension<clap_host_params_t>(host_, CLAP_EXT_PARAMS);
    // The rate and block size come with activate; until then the module has the defaults.
    core_.emplace(folder_, 44100, 0);
    parameters_ = std::make_unique<ClapParameters>(folder_, core_->Catalog());
    for (int i = 0; i < core_->ParameterCount() && i < static_cast<int>(seen_.size()); ++i)
        seen_[static_cast<std::size_t>(i)] = core_->Parameter(i);
    return true;
}

bool ClapPlugin::Activate(double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames) {
    if (!IsMainThread() || active_ || !core_)
        return false;
    if (!(sampleRate >= 1 && sampleRate <= 1e7) || maxFrames < 1 || minFrames > maxFrames)
        return false;
    core_->Prepare(sampleRate, maxFrames);
    core_->Activate();
    parameters_->SetSampleRate(static_cast<std::int32_t>(std::lround(sampleRate)));
    active_ = true;
    return true;
}

void ClapPlugin::Deactivate() {
    if (!IsMainThread() || !active_)
        return;
    active_ = false;
    // Nothing processes now: a state still waiting is restored here.
    Slot ready = Slot::Ready;
    if (stateSlot_.compare_exchange_strong(ready, Slot::Restoring)) {
        core_->RestoreState(pendingState_);
        StateApplied();
    }
}

bool ClapPlugin::StartProcessing() {
    return IsAudioThread() && active_;
}

void ClapPlugin::Reset() {
    // The fresh instance that activation prepared takes over; the next one is prepared at the
    // next activation (making one allocates), so a second reset before then restarts the
    // puncher alone.
    if (IsAudioThread() && active_)
        core_->Reset();
}

void ClapPlugin::OnMainThread() {
    if (!IsMainThread())
        return;
    if (valuesToRescan_.exchange(false) && extensions_.params)
        extensions_.params->rescan(host_, CLAP_PARAM_RESCAN_VALUES);
}

std::uint32_t ClapPlugin::AudioPortCount() const {
    return IsMainThread() ? 1 : 0;
}

bool ClapPlugin::AudioPortInfo(std::uint32_t index, bool isInput,
                               clap_audio_port_info_t& info) const {
    if (!IsMainThread() || index != 0)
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
    return IsMainThread() && parameters_ ? parameters_->Count() : 0;
}

bool ClapPlugin::ParamInfo(std::uint32_t index, clap_param_info_t& info) const {
    return IsMainThread() && parameters_ && parameters_->Info(index, info);
}

bool ClapPlugin::ParamValue(clap_id id, double& value) const {
    if (!IsMainThread() || !parameters_)
        return false;
    if (id == kBypassId) {
        value = bypassed_.load(std::memory_order_relaxed) ? 1.0 : 0.0;
        return true;
    }
    const auto index = parameters_->ModuleIndex(id);
    if (!index)
        return false;
    value = ShownValue(*index);
    return true;
}

bool ClapPlugin::ValueToText(clap_id id, double value, char* display, std::uint32_t size) {
    if (!IsMainThread() || !parameters_ || !display || size == 0)
        return false;
    const auto text = parameters_->ValueToText(id, value);
    if (!text)
        return false;
    std::snprintf(display, size, "%s", text->c_str());
    return true;
}

bool ClapPlugin::TextToValue(clap_id id, const char* display, double& value) {
    if (!IsMainThread() || !parameters_ || !display)
        return false;
    const auto parsed = parameters_->TextToValue(id, display);
    if (!parsed)
        return false;
    value = *parsed;
    return true;
}

void ClapPlugin::ApplyValue(int index, std::int32_t raw) {
    core_->SetParameter(index, raw);
    // A store may derive other values (Relation sets Impact from Preserve): the editor and the
    // host learn of those too.
    std::uint32_t changed = 0;
    const int count = std::min(core_->ParameterCount(), static_cast<int>(seen_.size()));
    for (int i = 0; i < count; ++i) {
        const std::int32_t now = core_->Parameter(i);
        if (now != seen_[static_cast<std::size_t>(i)] && i != index)
            changed |= 1u << i;
        seen_[static_cast<std::size_t>(i)] = now;
    }
    if (changed != 0) {
        valuesToRescan_.store(true);
        host_->request_callback(host_);
    }
    controlsToUpdate_.fetch_or(changed, std::memory_order_relaxed);
}

void ClapPlugin::ApplyEvent(const clap_event_header_t& event) {
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID || event.type != CLAP_EVENT_PARAM_VALUE ||
        event.size < sizeof(clap_event_param_value_t))
        return;
    const auto& change = reinterpret_cast<const clap_event_param_value_t&>(event);
    if (change.param_id == kBypassId) {
        if (std::isfinite(change.value))
            bypassed_.store(change.value >= 0.5, std::memory_order_relaxed);
        return;
    }
    const auto index = parameters_->ModuleIndex(change.param_id);
    if (!index || !std::isfinite(change.value))
        return;
    ApplyValue(*index, parameters_->ToRaw(*index, change.value));
    // The editor's thread moves the control when it next runs.
    controlsToUpdate_.fetch_or(1u << *index, std::memory_order_relaxed);
}

void ClapPlugin::SendEdits(const clap_output_events_t* out) {
    EditEvent edit;
    while (edits_.Peek(edit)) {
        const auto id = static_cast<clap_id>(edit.index);
        bool pushed = !out || !out->try_push;
        if (!pushed && edit.step == Step::Value) {
            clap_event_param_value_t value{};
            value.header = Header(sizeof value, CLAP_EVENT_PARAM_VALUE);
            value.param_id = id;
            value.note_id = -1;
            value.port_index = -1;
            value.channel = -1;
            value.key = -1;
            value.value = edit.value;
            pushed = out->try_push(out, &value.header);
        } else if (!pushed) {
            clap_event_param_gesture_t gesture{};
            gesture.header =
                Header(sizeof gesture, edit.step == Step::Begin ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                                                : CLAP_EVENT_PARAM_GESTURE_END);
            gesture.param_id = id;
            pushed = out->try_push(out, &gesture.header);
        }
        // What the host's queue cannot take now goes with the next block, and reaches the
        // module then, in order.
        if (!pushed)
            return;
        edits_.Pop(edit);
        if (edit.step == Step::Value) {
            ApplyValue(edit.index, edit.value);
            unsent_.Taken(edit.index);
        }
    }
}

clap_process_status ClapPlugin::Process(const clap_process_t& process) {
    if (!IsAudioThread() || !active_)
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
    TakePendingState();
    // The editor's edits reach the module at the block's start, as the host hears of them.
    SendEdits(process.out_events);

    // Each change applies from its own frame on: the block is rendered in pieces between them.
    auto render = [&](std::uint32_t from, std::uint32_t to) {
        const clap_audio_buffer_t& in = process.audio_inputs[0];
        const clap_audio_buffer_t& out = process.audio_outputs[0];
        const host::StereoBuffers buffers{in.data32[0] + from, in.data32[1] + from,
                                          out.data32[0] + from, out.data32[1] + from};
        core_->Render(buffers, to - from, !bypassed_.load(std::memory_order_relaxed));
    };
    std::uint32_t position = 0;
    const clap_input_events_t* events = process.in_events;
    const std::uint32_t count = events && events->size ? events->size(events) : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const clap_event_header_t* event = events->get(events, i);
        if (!event)
            continue;
        const std::uint32_t time = std::min(event->time, frames);
        if (time > position) {
            render(position, time);
            position = time;
        }
        ApplyEvent(*event);
    }
    if (position < frames)
        render(position, frames);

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
    return CLAP_PROCESS_CONTINUE;
}

void ClapPlugin::Flush(const clap_input_events_t* in, const clap_output_events_t* out) {
    if (!core_ || !(active_ ? IsAudioThread() : IsMainThread()))
        return;
    if (active_)
        TakePendingState();
    SendEdits(out);
    const std::uint32_t count = in && in->size ? in->size(in) : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (const clap_event_header_t* event = in->get(in, i))
            ApplyEvent(*event);
    }
}

bool ClapPlugin::Save(const clap_ostream_t& stream) {
    if (!IsMainThread() || !core_ || !stream.write)
        return false;
    // A loaded state not yet restored is what the plug-in is about to play.
    const Slot slot = stateSlot_.load(std::memory_order_acquire);
    host::StateBytes state = slot == Slot::Ready || slot == Slot::Restoring
                                 ? host::StateBytes(pendingState_.begin(), pendingState_.end())
                                 : core_->SaveState();
    // So are the editor's edits the host has not taken yet.
    for (int i = 0; i < core_->ParameterCount(); ++i) {
        if (const auto edit = unsent_.Unsent(i))
            host::SetStateWord(state, host::ParameterWord(i), *edit);
    }
    return WriteAll(stream, host::WrapState(state));
}

bool ClapPlugin::Load(const clap_istream_t& stream) {
    if (!IsMainThread() || !core_ || !stream.read)
        return false;
    const auto bytes = ReadAll(stream, kStateLimit);
    if (!bytes)
        return false;
    const auto state = host::UnwrapState(*bytes);
    if (!state || !host::IsState(*state))
        return false;
    if (!active_) {
        core_->RestoreState(*state);
        StateApplied();
    } else {
        // Take the slot back from a state the audio thread has not restored yet; while it is
        // restoring one, wait the few microseconds that takes.
        for (;;) {
            Slot expected = stateSlot_.load(std::memory_order_acquire);
            if (expected == Slot::Restoring) {
                std::this_thread::yield();
                continue;
            }
            if (stateSlot_.compare_exchange_weak(expected, Slot::Writing))
                break;
        }
        std::copy(state->begin(), state->end(), pendingState_.begin());
        stateSlot_.store(Slot::Ready, std::memory_order_release);
        controlsToUpdate_.fetch_or(~0u, std::memory_order_relaxed);
    }
    if (extensions_.params)
        extensions_.params->rescan(host_, CLAP_PARAM_RESCAN_VALUES);
    return true;
}

void ClapPlugin::TakePendingState() {
    Slot ready = Slot::Ready;
    if (!stateSlot_.compare_exchange_strong(ready, Slot::Restoring, std::memory_order_acquire))
        return;
    core_->StoreState(pendingState_);
    StateApplied();
}

void ClapPlugin::StateApplied() {
    const int count = std::min(core_->ParameterCount(), static_cast<int>(seen_.size()));
    for (int i = 0; i < count; ++i)
        seen_[static_cast<std::size_t>(i)] = core_->Parameter(i);
    // The editor's controls follow the restored values.
    controlsToUpdate_.fetch_or(~0u, std::memory_order_relaxed);
    stateSlot_.store(Slot::Free, std::memory_order_release);
}

std::optional<std::int32_t> ClapPlugin::PendingValue(int index) const {
    const Slot slot = stateSlot_.load(std::memory_order_acquire);
    if (slot != Slot::Ready && slot != Slot::Restoring)
        return std::nullopt;
    return host::StateWord(pendingState_, host::ParameterWord(index));
}

std::int32_t ClapPlugin::ShownValue(int index) const {
    if (const auto edit = unsent_.Unsent(index))
        return *edit;
    return PendingValue(index).value_or(core_->Parameter(index));
}

const char* ClapPlugin::GuiApi() {
#if defined(_WIN32)
    return CLAP_WINDOW_API_WIN32;
#else
    return CLAP_WINDOW_API_X11;
#endif
}

bool ClapPlugin::IsGuiApiSupported(const char* api, bool floating) {
    return !floating && api && std::strcmp(api, GuiApi()) == 0;
}

bool ClapPlugin::GuiCreate(const char* api, bool floating) {
    if (!IsMainThread() || !core_ || editor_ || !IsGuiApiSupported(api, floating))
        return false;
    // Everything of the editor runs on the host's timer: without one there is no GUI.
    clap_id timer = 0;
    if (!extensions_.timers)
        return false;
    // Held in a window of its own until the host gives its window, so that the size is known.
    editor_ = std::make_unique<host::EditorEmbedding>(
        folder_, 0, 0, [this](int index, std::int32_t raw) { Edited(index, raw); });
    if (!extensions_.timers->register_timer(
            host_, static_cast<std::uint32_t>(editor_->FrameIntervalMs()), &timer)) {
        editor_.reset();
        return false;
    }
    timer_ = timer;
    for (int i = 0; i < core_->ParameterCount(); ++i)
        editor_->SetValue(i, ShownValue(i));
    return true;
}

void ClapPlugin::GuiDestroy() {
    if (!editor_ || !IsMainThread())
        return;
    if (gestures_.End())
        RequestFlush();
    editor_.reset();
    if (timer_ && extensions_.timers)
        extensions_.timers->unregister_timer(host_, *timer_);
    timer_.reset();
}

bool ClapPlugin::GuiSetScale(double scale) const {
    // The editor scales itself to the display once, when the module starts: only its own
    // scale is taken.
    return IsMainThread() && editor_ && std::abs(editor_->Scale() - scale) < 0.01;
}

bool ClapPlugin::GuiSize(std::uint32_t& width, std::uint32_t& height) const {
    if (!IsMainThread() || !editor_)
        return false;
    const host::EditorEmbedding::Size size = editor_->CurrentSize();
    width = static_cast<std::uint32_t>(size.width);
    height = static_cast<std::uint32_t>(size.height);
    return size.width > 0 && size.height > 0;
}

bool ClapPlugin::GuiSetParent(const clap_window_t& window) {
    if (!IsMainThread() || !editor_ || !window.api || std::strcmp(window.api, GuiApi()) != 0 ||
        window.uptr == 0)
        return false;
    return editor_->SetParent(window.uptr);
}

bool ClapPlugin::GuiShow(bool visible) {
    if (!IsMainThread() || !editor_)
        return false;
    editor_->Show(visible);
    return true;
}

void ClapPlugin::Edited(int index, std::int32_t raw) {
    if (gestures_.Edit(index, raw))
        RequestFlush();
}

void ClapPlugin::RequestFlush() const {
    if (extensions_.params)
        extensions_.params->request_flush(host_);
}

void ClapPlugin::UpdateControls() {
    std::uint32_t pending = controlsToUpdate_.exchange(0, std::memory_order_relaxed);
    for (int index = 0; pending != 0 && index < core_->ParameterCount(); ++index, pending >>= 1) {
        if (pending & 1u)
            editor_->SetValue(index, ShownValue(index));
    }
}

void ClapPlugin::OnTimer(clap_id timer) {
    if (!IsMainThread() || !editor_ || timer_ != timer)
        return;
    editor_->Idle();
    UpdateControls();
    if (gestures_.Tick(editor_->MouseHeld()))
        RequestFlush();
}

} // namespace varnel::clap
