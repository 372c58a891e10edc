/*
 * Implements a VST3 effect whose component, audio processor and edit controller are one
 * reference-counted object; each interface is a slot whose table leads to the static functions
 * here, and they find the object through From. Parameter values are kept twice: normalised_ is
 * what the controller reports and the editor shows, core_ has what is rendered. An edit in the
 * editor goes to the host as a gesture and comes back to core_ through the queues that Process
 * reads. A state set while active waits until the next block or the deactivation takes it. Block
 * size, sample rate and channel count change only while inactive.
 */
#include "EffectObject.h"

#include "ClassIds.h"
#include "ParameterCatalog.h"
#include "PlugView.h"
#include "StateBlob.h"
#include "Vst3Strings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace varnel::vst3 {

namespace {

constexpr v3_speaker_arrangement kStereo = V3_SPEAKER_L | V3_SPEAKER_R;
constexpr v3_speaker_arrangement kMono = V3_SPEAKER_M;

} // namespace

// The host calls these entries by position, so their order must stay that of the interface. All
// three tables begin with the same reference-counting functions, which is why a reference taken
// through one interface keeps the whole object alive.
const v3_component_cpp EffectObject::kComponentTable = {
    {&EffectObject::QueryInterface, &EffectObject::AddRef, &EffectObject::Release},
    {&EffectObject::Initialize, &EffectObject::Terminate},
    {&EffectObject::GetControllerClassId, &EffectObject::SetIoMode, &EffectObject::GetBusCount,
     &EffectObject::GetBusInfo, &EffectObject::GetRoutingInfo, &EffectObject::ActivateBus,
     &EffectObject::SetActive, &EffectObject::SetState, &EffectObject::GetState},
};

const v3_audio_processor_cpp EffectObject::kProcessorTable = {
    {&EffectObject::QueryInterface, &EffectObject::AddRef, &EffectObject::Release},
    {&EffectObject::SetBusArrangements, &EffectObject::GetBusArrangement,
     &EffectObject::CanProcessSampleSize, &EffectObject::GetLatencySamples,
     &EffectObject::SetupProcessing, &EffectObject::SetProcessing, &EffectObject::Process,
     &EffectObject::GetTailSamples},
};

// Initialize and Terminate stand here as well as in the component's table, so a host that treats
// the two as separate objects reaches the same counter twice.
const v3_edit_controller_cpp EffectObject::kControllerTable = {
    {&EffectObject::QueryInterface, &EffectObject::AddRef, &EffectObject::Release},
    {&EffectObject::Initialize, &EffectObject::Terminate},
    {&EffectObject::SetComponentState, &EffectObject::SetControllerState,
     &EffectObject::GetControllerState, &EffectObject::GetParameterCount,
     &EffectObject::GetParameterInfo, &EffectObject::GetParamStringByValue,
     &EffectObject::GetParamValueByString, &EffectObject::NormalisedToPlain,
     &EffectObject::PlainToNormalised, &EffectObject::GetParamNormalised,
     &EffectObject::SetParamNormalised, &EffectObject::SetComponentHandler,
     &EffectObject::CreateView},
};

// mapping_ and texts_ are built from the catalogue that core_ owns, so core_ has to be initialised
// first; members follow their declaration order in the class, not the order written here.
EffectObject::EffectObject(const std::string& bundleFolder)
    : bundleFolder_(bundleFolder),
      // Buffers for the largest block; the host's own comes with setupProcessing.
      core_(std::make_unique<host::AdapterCore>(bundleFolder, 44100.0,
                                                host::AdapterCore::kMaxAnnouncedBlock)),
      mapping_(std::make_unique<ParameterMapping>(core_->Catalog().All())),
      texts_(std::make_unique<host::ParameterTexts>(bundleFolder, core_->Catalog())),
      gestures_([this](host::EditGestures::Step step, int index, std::int32_t raw) {
          return SendGesture(step, index, raw);
      }) {
    // pendingValues_ has a fixed size and is indexed by parameter in SetState, so a larger
    // catalogue is refused here, once, rather than checked at each store.
    if (mapping_->Parameters().size() > pendingValues_.size())
        throw host::HostError("the module has more parameters than the adapter can hand over");
    // Filled by position but read by p.index everywhere else, which relies on the catalogue
    // numbering its parameters 0, 1, 2 and so on in this order.
    for (const host::ParameterInfo& p : mapping_->Parameters())
        normalised_.push_back(ParameterMapping::ToNormalised(p, p.defaultValue));
}

// Terminate normally drops the handler; this covers an object released without it.
EffectObject::~EffectObject() {
    if (handler_)
        Unref(handler_);
}

// A successful query hands the caller a reference of its own, to be given back with Release. On an
// unknown id the output is set to nullptr and the count stays as it was.
v3_result EffectObject::QueryInterface(void* self, const v3_tuid iid, void** object) {
    if (!object)
        return V3_INVALID_ARG;
    EffectObject& effect = From(self);
    void* found = nullptr;
    // The base ids share the component's slot, so a query for the basic interface gives the same
    // pointer whichever interface it is asked through. Hosts compare that pointer to tell whether
    // two interfaces belong to one object.
    if (SameId(iid, v3_funknown_iid) || SameId(iid, v3_plugin_base_iid) ||
        SameId(iid, v3_component_iid))
        found = effect.component_.Pointer();
    else if (SameId(iid, v3_audio_processor_iid))
        found = effect.processor_.Pointer();
    else if (SameId(iid, v3_edit_controller_iid))
        found = effect.controller_.Pointer();
    *object = found;
    if (!found)
        return V3_NO_INTERFACE;
    effect.refs_.Add();
    return V3_OK;
}

std::uint32_t EffectObject::AddRef(void* self) {
    return From(self).refs_.Add();
}

std::uint32_t EffectObject::Release(void* self) {
    EffectObject& effect = From(self);
    // The count is kept in a local because the object, and refs_ with it, may be gone by the
    // return.
    const std::uint32_t left = effect.refs_.Release();
    if (left == 0)
        delete &effect;
    return left;
}

// A host initialises the component and, when it reaches the controller through it, may
// initialise that too: the same object, set up once.
v3_result EffectObject::Initialize(void* self, v3_funknown**) {
    ++From(self).initializeCount_;
    return V3_OK;
}

// Undoes one Initialize. After two of them, the first Terminate goes from 2 to 1 and keeps the
// handler, the second reaches 0 and lets it go, and a third changes nothing and returns V3_FALSE.
v3_result EffectObject::Terminate(void* self) {
    EffectObject& effect = From(self);
    if (effect.initializeCount_ == 0)
        return V3_FALSE;
    if (--effect.initializeCount_ == 0)
        SetComponentHandler(self, nullptr);
    return V3_OK;
}

v3_result EffectObject::GetControllerClassId(void*, v3_tuid classId) {
    // No controller class: the component is its own controller.
    if (classId)
        std::fill_n(classId, sizeof(v3_tuid), 0);
    return V3_NOT_IMPLEMENTED;
}

v3_result EffectObject::SetIoMode(void*, std::int32_t) {
    return V3_NOT_IMPLEMENTED;
}

// One input and one output bus, both audio; event buses and unknown directions count as none.
std::int32_t EffectObject::GetBusCount(void*, std::int32_t type, std::int32_t direction) {
    return type == V3_AUDIO && (direction == V3_INPUT || direction == V3_OUTPUT) ? 1 : 0;
}

v3_result EffectObject::GetBusInfo(void* self, std::int32_t type, std::int32_t direction,
                                   std::int32_t index, v3_bus_info* info) {
    if (type != V3_AUDIO || index != 0 || !info ||
        (direction != V3_INPUT && direction != V3_OUTPUT))
        return V3_INVALID_ARG;
    *info = {};
    info->media_type = V3_AUDIO;
    info->direction = direction;
    // Follows the arrangement last accepted by SetBusArrangements, so a host that changes it must
    // ask again.
    info->channel_count = From(self).channels_.load(std::memory_order_relaxed);
    CopyUtf16(direction == V3_INPUT ? "Input" : "Output", info->bus_name);
    info->bus_type = V3_MAIN;
    info->flags = V3_DEFAULT_ACTIVE;
    return V3_OK;
}

v3_result EffectObject::GetRoutingInfo(void*, v3_routing_info*, v3_routing_info*) {
    return V3_NOT_IMPLEMENTED;
}

// Accepts the two buses that exist and stores nothing: Process goes by the buffers it is given,
// not by which buses were activated.
v3_result EffectObject::ActivateBus(void*, std::int32_t type, std::int32_t direction,
                                    std::int32_t index, v3_bool) {
    return type == V3_AUDIO && index == 0 && (direction == V3_INPUT || direction == V3_OUTPUT)
               ? V3_OK
               : V3_INVALID_ARG;
}

v3_result EffectObject::SetActive(void* self, v3_bool state) {
    EffectObject& effect = From(self);
    if (state) {
        // Activate runs before active_ is set below. From then on SetState hands its values over
        // instead of restoring directly, and SetupProcessing and SetBusArrangements refuse.
        effect.core_->Activate();
    } else if (effect.statePending_.exchange(false, std::memory_order_acquire)) {
        // Nothing renders now: the state handed over and not yet taken is stored here.
        effect.core_->RestoreState(effect.pendingState_);
    }
    effect.active_.store(state != 0, std::memory_order_release);
    return V3_OK;
}

namespace {

// Anything longer is not a state of ours.
constexpr std::int32_t kMaxStateStream = 4096;

// The stream's bytes from where it stands, up to the limit; none when it fails.
std::optional<host::StateBytes> ReadStream(v3_bstream** stream) {
    if (!stream)
        return std::nullopt;
    const auto& table = Methods<v3_bstream>(stream);
    host::StateBytes bytes(kMaxStateStream);
    std::int32_t total = 0;
    // A stream may deliver less than asked: after 1000 bytes the next read asks for the remaining
    // 3096 at offset 1000. A failed or empty read ends the loop, and what came before it is kept
    // for the caller to judge.
    while (total < kMaxStateStream) {
        std::int32_t got = 0;
        if (table.read(stream, bytes.data() + total, kMaxStateStream - total, &got) != V3_OK ||
            got <= 0)
            break;
        total += got;
    }
    bytes.resize(static_cast<std::size_t>(total));
    return bytes;
}

// The stream must not be null; GetState checks that. Short writes are continued from where they
// stopped, and a write that reports success but no bytes counts as failure, since the loop would
// otherwise never end. The cast is there because the interface takes a non-const pointer.
bool WriteStream(v3_bstream** stream, const host::StateBytes& bytes) {
    const auto& table = Methods<v3_bstream>(stream);
    std::size_t done = 0;
    while (done < bytes.size()) {
        std::int32_t wrote = 0;
        if (table.write(stream, const_cast<std::uint8_t*>(bytes.data() + done),
                        static_cast<std::int32_t>(bytes.size() - done), &wrote) != V3_OK ||
            wrote <= 0)
            return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// The module's state inside a component state; none for a truncated or foreign one.
std::optional<host::StateBytes> ModuleState(v3_bstream** stream) {
    const auto blob = ReadStream(stream);
    if (!blob)
        return std::nullopt;
    auto state = host::UnwrapState(*blob);
    // Two checks: the wrapper has to open, and what is inside has to be a state of the module.
    // Callers may therefore read its words by parameter index without checking again.
    if (!state || !host::IsState(*state))
        return std::nullopt;
    return state;
}

} // namespace

// A bad stream is refused before anything changes. While inactive the core restores at once; while
// active the audio thread may be rendering, so the values are left for it to pick up. Either way
// the controller's values and the editor follow straight away.
v3_result EffectObject::SetState(void* self, v3_bstream** stream) {
    EffectObject& effect = From(self);
    const auto state = ModuleState(stream);
    if (!state)
        return V3_FALSE;
    if (effect.active_.load(std::memory_order_acquire)) {
        // The values go into atomics, which is what the audio thread reads; the whole state is
        // kept beside them for GetState and SetActive.
        for (const host::ParameterInfo& p : effect.mapping_->Parameters())
            effect.pendingValues_[static_cast<std::size_t>(p.index)].store(
                host::StateWord(*state, host::ParameterWord(p.index)), std::memory_order_relaxed);
        effect.pendingState_ = *state;
        // Set last, with release: whoever sees the flag through an acquire also sees the values
        // and the state written before it.
        effect.statePending_.store(true, std::memory_order_release);
    } else if (!effect.core_->RestoreState(*state)) {
        // Leaves before AdoptState, so the editor does not show values the core has refused.
        return V3_FALSE;
    }
    effect.AdoptState(*state);
    return V3_OK;
}

v3_result EffectObject::GetState(void* self, v3_bstream** stream) {
    EffectObject& effect = From(self);
    if (!stream)
        return V3_INVALID_ARG;
    try {
        // A state handed over and not yet stored is the one the next block runs with.
        const host::StateBytes state = effect.statePending_.load(std::memory_order_acquire)
                                           ? effect.pendingState_
                                           : effect.core_->SaveState();
        // Exceptions must not cross into the host through the function table, so a failed save
        // becomes a result code.
        return WriteStream(stream, host::WrapState(state)) ? V3_OK : V3_FALSE;
    } catch (const host::HostError&) {
        return V3_INTERNAL_ERR;
    }
}

// Called at the start of each block. Without a waiting state it costs one atomic exchange; with
// one, it stores the values without touching pendingState_.
void EffectObject::TakePendingState() {
    if (!statePending_.exchange(false, std::memory_order_acquire))
        return;
    // As the module's own restore stores them: in index order.
    for (const host::ParameterInfo& p : mapping_->Parameters())
        core_->SetParameter(p.index, pendingValues_[static_cast<std::size_t>(p.index)].load(
                                         std::memory_order_relaxed));
}

// Brings only the controller's side in line: normalised_, and the editor's controls when one is
// open. The core gets the same state by the caller's own route.
void EffectObject::AdoptState(std::span<const std::uint8_t> state) {
    for (const host::ParameterInfo& p : mapping_->Parameters()) {
        const std::int32_t raw = host::StateWord(state, host::ParameterWord(p.index));
        normalised_[static_cast<std::size_t>(p.index)] = ParameterMapping::ToNormalised(p, raw);
        if (editor_)
            editor_->SetValue(p.index, raw);
    }
}

// Stereo, or mono in and out: the module gets the one channel on both of its inputs, whose
// outputs are then the same, and the one output channel takes them.
v3_result EffectObject::SetBusArrangements(void* self, v3_speaker_arrangement* inputs,
                                           std::int32_t inputCount, v3_speaker_arrangement* outputs,
                                           std::int32_t outputCount) {
    EffectObject& effect = From(self);
    // Input and output must have the same arrangement, either stereo or mono. A refusal leaves
    // channels_ alone, so GetBusArrangement still reports the one in force.
    if (inputCount != 1 || outputCount != 1 || !inputs || !outputs || inputs[0] != outputs[0] ||
        (inputs[0] != kStereo && inputs[0] != kMono))
        return V3_FALSE;
    // Process reads channels_ for every block, so it stays fixed while blocks may come.
    if (effect.active_.load(std::memory_order_acquire))
        return V3_FALSE;
    effect.channels_.store(inputs[0] == kMono ? 1 : 2, std::memory_order_relaxed);
    return V3_OK;
}

v3_result EffectObject::GetBusArrangement(void* self, std::int32_t direction, std::int32_t index,
                                          v3_speaker_arrangement* arrangement) {
    if (index != 0 || !arrangement || (direction != V3_INPUT && direction != V3_OUTPUT))
        return V3_INVALID_ARG;
    *arrangement = From(self).channels_.load(std::memory_order_relaxed) == 1 ? kMono : kStereo;
    return V3_OK;
}

v3_result EffectObject::CanProcessSampleSize(void*, std::int32_t size) {
    // The module renders floats.
    return size == V3_SAMPLE_32 ? V3_OK : V3_FALSE;
}

std::uint32_t EffectObject::GetLatencySamples(void*) {
    return 0;
}

v3_result EffectObject::SetupProcessing(void* self, v3_process_setup* setup) {
    EffectObject& effect = From(self);
    if (!setup || setup->symbolic_sample_size != V3_SAMPLE_32 || setup->sample_rate <= 0 ||
        setup->max_block_size <= 0)
        return V3_INVALID_ARG;
    // Only between activations: the audio thread may render at any time while active.
    if (effect.active_.load(std::memory_order_acquire))
        return V3_FALSE;
    effect.core_->Setup(setup->sample_rate, static_cast<std::uint32_t>(setup->max_block_size));
    // The texts take a whole number of hertz, so 44100.0 becomes 44100; they need the rate again
    // here because it may differ from the one at construction.
    effect.texts_->SetSampleRate(static_cast<std::int32_t>(std::lround(setup->sample_rate)));
    return V3_OK;
}

v3_result EffectObject::SetProcessing(void*, v3_bool) {
    return V3_OK;
}

std::uint32_t EffectObject::GetTailSamples(void*) {
    return 0;
}

// Gathers the block's parameter queues into cursors_ and the frames to split at into
// changePoints_. The cursors hold the host's own queue pointers, which are good for this block
// only; both counts are therefore reset first, even when there are no changes.
void EffectObject::PrepareChanges(v3_param_changes** changes) {
    cursorCount_ = 0;
    changePointCount_ = 0;
    if (!changes)
        return;
    const auto& table = Methods<v3_param_changes>(changes);
    const std::int32_t count = table.get_param_count(changes);
    for (std::int32_t q = 0; q < count && cursorCount_ < kMaxQueues; ++q) {
        v3_param_value_queue** queue = table.get_param_data(changes, q);
        if (!queue)
            continue;
        const auto& queueTable = Methods<v3_param_value_queue>(queue);
        QueueCursor cursor;
        cursor.queue = queue;
        cursor.id = queueTable.get_param_id(queue);
        cursor.count = queueTable.get_point_count(queue);
        // Only the first point's offset is needed yet; ApplyChangesAt reads each value when its
        // turn comes.
        double value = 0.0;
        if (!mapping_->Known(cursor.id) || cursor.count <= 0 ||
            queueTable.get_point(queue, 0, &cursor.nextOffset, &value) != V3_OK)
            continue;
        cursors_[cursorCount_++] = cursor;
        // Every point is a place to split at, the bypass switch's too: its crossfade starts there.
        for (std::int32_t i = 0; i < cursor.count && changePointCount_ < kMaxChangePoints; ++i) {
            std::int32_t offset = 0;
            // Offset 0 needs no split, as the block begins there. A point left out because the
            // array is full is still applied, since ApplyChangesAt reads the queue itself; it just
            // gets no split of its own.
            if (queueTable.get_point(queue, i, &offset, &value) == V3_OK && offset > 0)
                changePoints_[changePointCount_++] = static_cast<std::uint32_t>(offset);
        }
    }
    // Points were gathered queue by queue, so offsets 64, 128 from one and 32, 64 from another
    // become 32, 64, 64, 128. Duplicates stay in.
    std::sort(changePoints_.begin(), changePoints_.begin() + changePointCount_);
}

// Applies every point up to and including the offset that has not been applied yet. With points at
// 0, 64 and 128, a call for 64 applies the first two and leaves the cursor at 128; a later call
// goes on from there. Offsets must therefore not go backwards within a block.
void EffectObject::ApplyChangesAt(std::uint32_t offset) {
    // Widened so that UINT32_MAX stays above every 32-bit offset; as a signed 32-bit number it
    // would not.
    const auto limit = static_cast<std::int64_t>(offset);
    for (std::size_t c = 0; c < cursorCount_; ++c) {
        QueueCursor& cursor = cursors_[c];
        const auto& queueTable = Methods<v3_param_value_queue>(cursor.queue);
        while (cursor.next < cursor.count && cursor.nextOffset <= limit) {
            double value = 0.0;
            std::int32_t at = 0;
            if (queueTable.get_point(cursor.queue, cursor.next, &at, &value) == V3_OK)
                ApplyChange(cursor.id, value);
            // Moves on even when the point could not be read, so a failing queue cannot hold the
            // loop. If the next point's offset cannot be read, the rest of the queue is dropped.
            ++cursor.next;
            if (cursor.next < cursor.count &&
                queueTable.get_point(cursor.queue, cursor.next, &cursor.nextOffset, &value) !=
                    V3_OK)
                cursor.next = cursor.count;
        }
    }
}

// The bypass is the adapter's own switch and is not stored as a module parameter. The core is
// given the opposite of bypassed_, here as in Process.
void EffectObject::ApplyChange(v3_param_id id, double normalised) {
    if (id == ParameterMapping::kBypassId) {
        bypassed_ = ParameterMapping::BypassOn(normalised);
        core_->TargetBypass(!bypassed_);
        return;
    }
    if (const host::ParameterInfo* p = mapping_->Find(id))
        core_->SetParameter(p->index, ParameterMapping::ToRaw(*p, normalised));
}

v3_result EffectObject::Process(void* self, v3_process_data* data) {
    EffectObject& effect = From(self);
    if (!data || data->symbolic_sample_size != V3_SAMPLE_32)
        return V3_INVALID_ARG;
    // Before the block's own changes, so automation in this block wins over a state that was
    // waiting.
    effect.TakePendingState();
    effect.PrepareChanges(data->input_params);
    // The bypass state the block starts at: a switch at its first frame counts from the start
    // (after an activation, without a fade).
    for (std::size_t c = 0; c < effect.cursorCount_; ++c) {
        // This only looks ahead: the cursor does not move, so ApplyChangesAt meets the same points
        // again. With on at 0 and off at 100, the loop takes the first, stops at the second, and
        // the block starts bypassed. Among several points at 0 the last one counts.
        const QueueCursor& cursor = effect.cursors_[c];
        const auto& queueTable = Methods<v3_param_value_queue>(cursor.queue);
        for (std::int32_t i = 0; cursor.id == ParameterMapping::kBypassId && i < cursor.count;
             ++i) {
            std::int32_t offset = 0;
            double value = 0.0;
            if (queueTable.get_point(cursor.queue, i, &offset, &value) != V3_OK || offset > 0)
                break;
            effect.bypassed_ = ParameterMapping::BypassOn(value);
        }
    }
    const std::int32_t frames = std::max(0, data->nframes);
    const std::int32_t channels = effect.channels_.load(std::memory_order_relaxed);
    // A block without usable buffers is not an error: rendering is skipped and the parameter
    // changes still take effect below.
    const bool haveAudio =
        frames > 0 && data->num_input_buses >= 1 && data->num_output_buses >= 1 && data->inputs &&
        data->outputs && data->inputs[0].num_channels >= channels &&
        data->outputs[0].num_channels >= channels && data->inputs[0].channel_buffers_32 &&
        data->outputs[0].channel_buffers_32;
    if (haveAudio) {
        const float* const* in = data->inputs[0].channel_buffers_32;
        float* const* out = data->outputs[0].channel_buffers_32;
        // A mono bus may have a single channel pointer, so index 1 must not be read; both sides
        // then use channel 0.
        const int second = channels == 1 ? 0 : 1;
        const host::StereoBuffers buffers{in[0], in[second], out[0], out[second]};
        effect.core_->Render(
            buffers, static_cast<std::uint32_t>(frames), !effect.bypassed_,
            std::span<const std::uint32_t>(effect.changePoints_.data(), effect.changePointCount_),
            [&effect](std::uint32_t offset) { effect.ApplyChangesAt(offset); });
        // Marks no output channel as silent, so the host reads the samples that were written.
        data->outputs[0].channel_silence_bitset = 0;
    }
    // A flush (no frames) or points at or past the block's end take effect now.
    effect.ApplyChangesAt(UINT32_MAX);
    return V3_OK;
}

// The processor's state, as the host hands it to the controller: its values follow. The
// processor has restored it already (the same object), or refuses it there as here.
v3_result EffectObject::SetComponentState(void* self, v3_bstream** stream) {
    const auto state = ModuleState(stream);
    if (!state)
        return V3_FALSE;
    From(self).AdoptState(*state);
    return V3_OK;
}

// The controller keeps nothing of its own: everything is in the component's state.
v3_result EffectObject::SetControllerState(void*, v3_bstream**) {
    return V3_OK;
}

v3_result EffectObject::GetControllerState(void*, v3_bstream**) {
    return V3_OK;
}

std::int32_t EffectObject::GetParameterCount(void* self) {
    return From(self).mapping_->Count();
}

v3_result EffectObject::GetParameterInfo(void* self, std::int32_t index, v3_param_info* info) {
    if (!info)
        return V3_INVALID_ARG;
    return From(self).mapping_->Describe(index, *info) ? V3_OK : V3_INVALID_ARG;
}

v3_result EffectObject::GetParamStringByValue(void* self, v3_param_id id, double normalised,
                                              v3_str_128 output) {
    EffectObject& effect = From(self);
    if (!output)
        return V3_INVALID_ARG;
    // The bypass has its own id outside the module's catalogue, so it is handled before the
    // lookup, here and in the other conversions.
    if (id == ParameterMapping::kBypassId) {
        CopyUtf16(ParameterMapping::BypassOn(normalised) ? "on" : "off", output, 128);
        return V3_OK;
    }
    const host::ParameterInfo* p = effect.mapping_->Find(id);
    if (!p)
        return V3_INVALID_ARG;
    // Goes through the raw value, so the text is that of the step the module would really get, not
    // of the exact position asked for.
    CopyUtf16(effect.texts_->Text(p->index, ParameterMapping::ToRaw(*p, normalised)), output, 128);
    return V3_OK;
}

// The reverse of GetParamStringByValue. Text that does not parse gives V3_FALSE, an unknown id
// V3_INVALID_ARG, and output is written only on success. The bypass takes exactly "on" or "off",
// in lower case.
v3_result EffectObject::GetParamValueByString(void* self, v3_param_id id, std::int16_t* input,
                                              double* output) {
    EffectObject& effect = From(self);
    if (!input || !output)
        return V3_INVALID_ARG;
    const std::string typed = Utf8FromUtf16(input, 128);
    if (id == ParameterMapping::kBypassId) {
        if (typed != "on" && typed != "off")
            return V3_FALSE;
        *output = typed == "on" ? 1.0 : 0.0;
        return V3_OK;
    }
    const host::ParameterInfo* p = effect.mapping_->Find(id);
    if (!p)
        return V3_INVALID_ARG;
    const auto raw = effect.texts_->Value(p->index, typed);
    if (!raw)
        return V3_FALSE;
    *output = ParameterMapping::ToNormalised(*p, *raw);
    return V3_OK;
}

// The plain value is the module's raw integer as a double. An unknown id gives 0.0, as there is no
// result code to return.
double EffectObject::NormalisedToPlain(void* self, v3_param_id id, double normalised) {
    if (id == ParameterMapping::kBypassId)
        return ParameterMapping::BypassOn(normalised) ? 1.0 : 0.0;
    const host::ParameterInfo* p = From(self).mapping_->Find(id);
    return p ? ParameterMapping::ToRaw(*p, normalised) : 0.0;
}

double EffectObject::PlainToNormalised(void* self, v3_param_id id, double plain) {
    if (id == ParameterMapping::kBypassId)
        return plain >= 0.5 ? 1.0 : 0.0;
    const host::ParameterInfo* p = From(self).mapping_->Find(id);
    // NaN would pass through the clamp unchanged, and converting it to an integer is undefined.
    if (!p || std::isnan(plain))
        return 0.0;
    // Clamped before the conversion, since a double outside the integer's range has no defined
    // result. For a range of 0 to 100, 250.7 becomes 100 and 41.6 rounds to 42.
    const double clamped =
        std::clamp(plain, static_cast<double>(p->min), static_cast<double>(p->max));
    return ParameterMapping::ToNormalised(*p, static_cast<std::int32_t>(std::nearbyint(clamped)));
}

double EffectObject::GetParamNormalised(void* self, v3_param_id id) {
    EffectObject& effect = From(self);
    if (id == ParameterMapping::kBypassId)
        return effect.bypassNormalised_;
    // Ids are the parameters' indices, so the size check is enough to refuse unknown ones.
    return id < effect.normalised_.size() ? effect.normalised_[id] : 0.0;
}

v3_result EffectObject::SetParamNormalised(void* self, v3_param_id id, double normalised) {
    EffectObject& effect = From(self);
    if (id == ParameterMapping::kBypassId) {
        effect.bypassNormalised_ = ParameterMapping::BypassOn(normalised) ? 1.0 : 0.0;
        return V3_OK;
    }
    const host::ParameterInfo* p = effect.mapping_->Find(id);
    if (!p)
        return V3_INVALID_ARG;
    const std::int32_t raw = ParameterMapping::ToRaw(*p, normalised);
    // Stored after the trip through raw, so a later GetParamNormalised returns the step actually
    // in use, which may differ slightly from what the host sent.
    effect.normalised_[id] = ParameterMapping::ToNormalised(*p, raw);
    // The value reaches the processor through its queue; here only the editor's control moves,
    // without telling the host back.
    if (effect.editor_)
        effect.editor_->SetValue(p->index, raw);
    return V3_OK;
}

v3_result EffectObject::SetComponentHandler(void* self, v3_component_handler** handler) {
    EffectObject& effect = From(self);
    // The new handler is referenced before the old one is released, so passing the same handler
    // again cannot drop its last reference in between.
    if (handler)
        Ref(handler);
    // Has to come while handler_ is still the old one: the handler that saw begin_edit is the one
    // that must get end_edit.
    effect.gestures_.End();
    if (effect.handler_)
        Unref(effect.handler_);
    effect.handler_ = handler;
    return V3_OK;
}

v3_plugin_view** EffectObject::CreateView(void* self, const char* name) {
    EffectObject& effect = From(self);
    // One view at a time: a request while viewOpen_ is set gets nullptr, as does any view name but
    // "editor".
    if (!name || std::strcmp(name, "editor") != 0 || effect.viewOpen_)
        return nullptr;
    effect.viewOpen_ = true;
    return PlugView::Create(effect, effect.controller_.Pointer());
}

// The caller owns the editor, and editor_ only borrows it, so EditorHidden must be called before
// it is destroyed. The editor's callback captures this object, which therefore has to outlive it.
std::unique_ptr<host::EditorEmbedding> EffectObject::ShowEditor(std::uint64_t parent,
                                                                double scale) {
    auto editor = std::make_unique<host::EditorEmbedding>(
        bundleFolder_, parent, scale,
        [this](int index, std::int32_t value) { ForwardEdit(index, value); });
    // The controls start from normalised_ and not from the core, which may still have a state
    // waiting.
    for (const host::ParameterInfo& p : mapping_->Parameters())
        editor->SetValue(
            p.index, ParameterMapping::ToRaw(p, normalised_[static_cast<std::size_t>(p.index)]));
    // Set last, so editor_ never points at an editor whose construction threw.
    editor_ = editor.get();
    return editor;
}

// Ends an open gesture first, since no further edit will come to finish it, then stops
// SetParamNormalised and AdoptState from reaching the editor.
void EffectObject::EditorHidden() {
    gestures_.End();
    editor_ = nullptr;
}

// Updates the controller's value before the gesture goes out, so a host that asks for it during
// perform_edit gets the new one. The core is not touched here.
void EffectObject::ForwardEdit(std::int32_t index, std::int32_t value) {
    const host::ParameterInfo* p = mapping_->Find(static_cast<v3_param_id>(index));
    if (!p)
        return;
    normalised_[static_cast<std::size_t>(index)] = ParameterMapping::ToNormalised(*p, value);
    gestures_.Edit(index, value);
}

// Called by gestures_ for each step it decides on. False means there was no handler to send it to.
bool EffectObject::SendGesture(host::EditGestures::Step step, int index, std::int32_t raw) {
    if (!handler_)
        return false;
    // What a host answers is not a refusal of the gesture: the calls are made, as they come.
    const auto& table = Methods<v3_component_handler>(handler_);
    const auto id = static_cast<v3_param_id>(index);
    switch (step) {
    case host::EditGestures::Step::Begin:
        table.begin_edit(handler_, id);
        break;
    case host::EditGestures::Step::Value:
        // ForwardEdit has already looked this index up, so Find returns a parameter. The value
        // sent is the same conversion that ForwardEdit stored.
        table.perform_edit(handler_, id, ParameterMapping::ToNormalised(*mapping_->Find(id), raw));
        break;
    case host::EditGestures::Step::End:
        table.end_edit(handler_, id);
        break;
    }
    return true;
}

} // namespace varnel::vst3
