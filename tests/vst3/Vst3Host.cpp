/*
 * Plays the host's side of VST3 for the tests: it creates one plug-in instance, feeds it audio,
 * automation and state, and records the edits it reports. The stream, the parameter changes and
 * the handler are C++ objects presented as tables of plain functions; each function gets the
 * interface pointer as self and finds its object through the slot behind it. The instance hands
 * these objects to the plug-in: changes with a block, a stream with its state, the handler for its
 * whole life. Its constructor brings the plug-in up to active processing and its destructor undoes
 * that in reverse, so every other method can assume a running plug-in.
 */
#include "Vst3Host.h"

#include "ClassIds.h"
#include "ModuleLoader.h"

#include <algorithm>
#include <cstring>

namespace varnel::vst3::test {

namespace {

// The out pointer is cleared as well as the error returned, so a caller that tests only the
// pointer also sees the refusal.
v3_result V3_API NoInterface(void*, const v3_tuid, void** object) {
    *object = nullptr;
    return V3_NO_INTERFACE;
}

// A constant count: the C++ side owns these objects, and no release from the plug-in can delete
// them. The plug-in must therefore not use one after its owner is gone.
std::uint32_t V3_API NoCount(void*) {
    return 1;
}

} // namespace

// The memory stream.

const MemoryBStream::Table MemoryBStream::kTable = {
    {&MemoryBStream::QueryInterface, &MemoryBStream::AddRef, &MemoryBStream::Release},
    {&MemoryBStream::Read, &MemoryBStream::Write, &MemoryBStream::Seek, &MemoryBStream::Tell},
};

MemoryBStream::MemoryBStream() = default;
MemoryBStream::MemoryBStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

MemoryBStream& MemoryBStream::From(void* self) {
    return InterfaceSlot<MemoryBStream>::From(self);
}

// Succeeds without counting a reference, since the count is constant anyway. Both accepted ids
// lead to the same pointer because the one table begins with the base interface's methods.
v3_result MemoryBStream::QueryInterface(void* self, const v3_tuid iid, void** object) {
    if (SameId(iid, v3_funknown_iid) || SameId(iid, v3_bstream_iid)) {
        *object = self;
        return V3_OK;
    }
    return NoInterface(self, iid, object);
}

std::uint32_t MemoryBStream::AddRef(void*) {
    return 1;
}

// Frees nothing, which lets State() and Restore() keep their streams on the stack.
std::uint32_t MemoryBStream::Release(void*) {
    return 1;
}

v3_result MemoryBStream::Read(void* self, void* buffer, std::int32_t size, std::int32_t* done) {
    MemoryBStream& s = From(self);
    if (size < 0 || !buffer)
        return V3_INVALID_ARG;
    // Reading past the end is a short read, not an error: with 10 bytes and the position at 8, a
    // request for 4 copies 2 and reports 2. The subtraction cannot wrap, because Seek() and
    // Write() keep the position at or below the size.
    const std::size_t n = std::min(static_cast<std::size_t>(size), s.bytes_.size() - s.position_);
    std::copy_n(s.bytes_.begin() + static_cast<std::ptrdiff_t>(s.position_), n,
                static_cast<std::uint8_t*>(buffer));
    s.position_ += n;
    if (done)
        *done = static_cast<std::int32_t>(n);
    return V3_OK;
}

v3_result MemoryBStream::Write(void* self, void* buffer, std::int32_t size, std::int32_t* done) {
    MemoryBStream& s = From(self);
    if (size < 0 || !buffer)
        return V3_INVALID_ARG;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    // Overwrites in place and grows only by what is lacking: with 10 bytes and the position at 8,
    // writing 4 replaces the last two, makes the size 12 and leaves the position there.
    if (s.position_ + static_cast<std::size_t>(size) > s.bytes_.size())
        s.bytes_.resize(s.position_ + static_cast<std::size_t>(size));
    std::copy_n(bytes, size, s.bytes_.begin() + static_cast<std::ptrdiff_t>(s.position_));
    s.position_ += static_cast<std::size_t>(size);
    if (done)
        *done = size;
    return V3_OK;
}

v3_result MemoryBStream::Seek(void* self, std::int64_t position, std::int32_t mode,
                              std::int64_t* result) {
    MemoryBStream& s = From(self);
    // Any mode other than set or current counts from the end, so with 10 bytes an offset of -4
    // lands on 6.
    const auto base = mode == V3_SEEK_SET   ? 0
                      : mode == V3_SEEK_CUR ? static_cast<std::int64_t>(s.position_)
                                            : static_cast<std::int64_t>(s.bytes_.size());
    const std::int64_t target = base + position;
    // The end itself is a valid position, for appending or for a read of zero bytes. Going beyond
    // it is refused and leaves the position as it was.
    if (target < 0 || target > static_cast<std::int64_t>(s.bytes_.size()))
        return V3_INVALID_ARG;
    s.position_ = static_cast<std::size_t>(target);
    if (result)
        *result = target;
    return V3_OK;
}

v3_result MemoryBStream::Tell(void* self, std::int64_t* position) {
    if (!position)
        return V3_INVALID_ARG;
    *position = static_cast<std::int64_t>(From(self).position_);
    return V3_OK;
}

// Parameter changes.

struct QueueEntries {
    using Queue = ParameterChanges::Queue;
    static Queue& From(void* self) { return InterfaceSlot<Queue>::From(self); }
    static v3_param_id V3_API Id(void* self) { return From(self).id; }
    static std::int32_t V3_API Count(void* self) {
        return static_cast<std::int32_t>(From(self).points.size());
    }
    static v3_result V3_API Point(void* self, std::int32_t index, std::int32_t* offset,
                                  double* value) {
        // Points come back in the order Add() stored them; nothing sorts them by offset.
        const Queue& q = From(self);
        if (index < 0 || static_cast<std::size_t>(index) >= q.points.size())
            return V3_INVALID_ARG;
        *offset = q.points[static_cast<std::size_t>(index)].first;
        *value = q.points[static_cast<std::size_t>(index)].second;
        return V3_OK;
    }
    // The plug-in may only read the host's automation; points are added through
    // ParameterChanges::Add().
    static v3_result V3_API AddPoint(void*, std::int32_t, double, std::int32_t*) {
        return V3_NOT_IMPLEMENTED;
    }
};

struct ChangesEntries {
    static ParameterChanges& From(void* self) {
        return InterfaceSlot<ParameterChanges>::From(self);
    }
    static std::int32_t V3_API Count(void* self) {
        return static_cast<std::int32_t>(From(self).queues_.size());
    }
    // The queue still belongs to the changes object, so the pointer is good only while that object
    // lives.
    static v3_param_value_queue** V3_API Data(void* self, std::int32_t index) {
        auto& queues = From(self).queues_;
        if (index < 0 || static_cast<std::size_t>(index) >= queues.size())
            return nullptr;
        return reinterpret_cast<v3_param_value_queue**>(
            queues[static_cast<std::size_t>(index)]->slot.Pointer());
    }
    static v3_param_value_queue** V3_API AddData(void*, v3_param_id*, std::int32_t*) {
        return nullptr;
    }
};

// The entries must stand in the order the interface declares them, since the plug-in calls by
// position in the table. These objects answer no interface query, not even for their own id; the
// plug-in gets them directly from the process data and from Data().
const ParameterChanges::ChangesTable ParameterChanges::kChangesTable = {
    {&NoInterface, &NoCount, &NoCount},
    {&ChangesEntries::Count, &ChangesEntries::Data, &ChangesEntries::AddData},
};

const ParameterChanges::QueueTable ParameterChanges::kQueueTable = {
    {&NoInterface, &NoCount, &NoCount},
    {&QueueEntries::Id, &QueueEntries::Count, &QueueEntries::Point, &QueueEntries::AddPoint},
};

// Keeps one queue per parameter: a second Add() for id 6 appends to the first one's points, while
// id 10 starts a new queue. Callers should add a parameter's points by rising offset, as VST3
// expects them.
void ParameterChanges::Add(v3_param_id id, std::int32_t offset, double value) {
    auto found =
        std::find_if(queues_.begin(), queues_.end(), [id](const auto& q) { return q->id == id; });
    if (found == queues_.end()) {
        auto queue = std::make_unique<Queue>();
        // The slot keeps the queue's raw address. Holding each queue by unique_ptr keeps that
        // address valid when the vector grows.
        queue->slot = {&kQueueTable, queue.get()};
        queue->id = id;
        queues_.push_back(std::move(queue));
        found = queues_.end() - 1;
    }
    (*found)->points.emplace_back(offset, value);
}

// The component handler.

struct HandlerEntries {
    static ComponentHandler& From(void* self) {
        return InterfaceSlot<ComponentHandler>::From(self);
    }
    static v3_result V3_API QueryInterface(void* self, const v3_tuid iid, void** object) {
        if (SameId(iid, v3_funknown_iid) || SameId(iid, v3_component_handler_iid)) {
            *object = self;
            return V3_OK;
        }
        return NoInterface(self, iid, object);
    }
    static v3_result V3_API Begin(void* self, v3_param_id id) {
        From(self).calls.push_back({HandlerCall::Kind::Begin, id, 0.0});
        return V3_OK;
    }
    static v3_result V3_API Perform(void* self, v3_param_id id, double value) {
        From(self).calls.push_back({HandlerCall::Kind::Perform, id, value});
        return V3_OK;
    }
    static v3_result V3_API End(void* self, v3_param_id id) {
        From(self).calls.push_back({HandlerCall::Kind::End, id, 0.0});
        return V3_OK;
    }
    // A restart concerns no single parameter, so the id is 0 and the flags travel in the value
    // field.
    static v3_result V3_API Restart(void* self, std::int32_t flags) {
        From(self).calls.push_back({HandlerCall::Kind::Restart, 0, static_cast<double>(flags)});
        return V3_OK;
    }
};

const ComponentHandler::Table ComponentHandler::kTable = {
    {&HandlerEntries::QueryInterface, &NoCount, &NoCount},
    {&HandlerEntries::Begin, &HandlerEntries::Perform, &HandlerEntries::End,
     &HandlerEntries::Restart},
};

// The instance.

Vst3Instance::Vst3Instance(const Vst3Library& library, double sampleRate, std::int32_t maxBlock) {
    v3_plugin_factory** factory = library.Factory();
    if (!factory)
        throw host::HostError("no factory");
    void* object = nullptr;
    const v3_result created = Methods<v3_plugin_factory>(factory).create_instance(
        factory, kEffectClassId.data(), v3_component_iid, &object);
    // The factory is needed only to create the component, so its reference goes back at once,
    // before the result is checked.
    Unref(factory);
    if (created != V3_OK || !object)
        throw host::HostError("no component");
    component_ = static_cast<v3_component**>(object);
    // Initialisation comes before any other use of the component. The host context is null, so the
    // plug-in has to manage without one.
    if (WholeTable<v3_component_cpp>(component_).base.initialize(component_, nullptr) != V3_OK)
        throw host::HostError("initialize failed");
    // Processor and controller are both queried from the component, so this host works only with a
    // plug-in that has all three in one object. Each query gives a reference that the destructor
    // releases.
    processor_ = Query<v3_audio_processor>(component_, v3_audio_processor_iid);
    controller_ = Query<v3_edit_controller>(component_, v3_edit_controller_iid);
    if (!processor_ || !controller_)
        throw host::HostError("no processor or controller");
    ControllerTable().set_component_handler(controller_, handler.Pointer());
    v3_speaker_arrangement stereo = V3_SPEAKER_L | V3_SPEAKER_R;
    v3_speaker_arrangement stereoOut = stereo;
    ProcessorTable().set_bus_arrangements(processor_, &stereo, 1, &stereoOut, 1);
    // VST3 wants the buses and the setup fixed while the component is inactive, hence activation
    // as the last step. Later blocks may not exceed maxBlock frames.
    v3_process_setup setup{V3_REALTIME, V3_SAMPLE_32, maxBlock, sampleRate};
    if (ProcessorTable().setup_processing(processor_, &setup) != V3_OK)
        throw host::HostError("setup_processing failed");
    SetActive(true);
}

Vst3Instance::~Vst3Instance() {
    SetActive(false);
    // The handler is a member and dies with the instance, so the plug-in must let go of it first.
    // Terminate then comes before the component's last release, while the object still exists.
    ControllerTable().set_component_handler(controller_, nullptr);
    Unref(controller_);
    Unref(processor_);
    WholeTable<v3_component_cpp>(component_).base.terminate(component_);
    Unref(component_);
}

const v3_component& Vst3Instance::ComponentTable() const {
    // The component's own methods lie behind those of the plug-in base in the table, so they are
    // reached through the whole table.
    return WholeTable<v3_component_cpp>(component_).comp;
}

const v3_audio_processor& Vst3Instance::ProcessorTable() const {
    return Methods<v3_audio_processor>(processor_);
}

const v3_edit_controller& Vst3Instance::ControllerTable() const {
    return WholeTable<v3_edit_controller_cpp>(controller_).ctrl;
}

void Vst3Instance::SetActive(bool active) {
    if (active == active_)
        return;
    // Processing is nested inside activation: it stops before the component is deactivated and
    // starts only after it is activated.
    if (!active)
        ProcessorTable().set_processing(processor_, false);
    ComponentTable().set_active(component_, active);
    if (active)
        ProcessorTable().set_processing(processor_, true);
    active_ = active;
}

v3_result Vst3Instance::ProcessBlock(const float* const* in, float* const* out, std::int32_t frames,
                                     ParameterChanges* changes, std::int32_t channels) {
    v3_audio_bus_buffers inputs{};
    inputs.num_channels = channels;
    // The VST3 struct has no const input pointers; the cast only satisfies its type.
    inputs.channel_buffers_32 = const_cast<float**>(in);
    v3_audio_bus_buffers outputs{};
    outputs.num_channels = channels;
    outputs.channel_buffers_32 = const_cast<float**>(out);
    // Zeroed, so whatever is not set below, such as output parameter changes, events and the
    // transport context, reaches the plug-in as absent.
    v3_process_data data{};
    data.process_mode = V3_REALTIME;
    data.symbolic_sample_size = V3_SAMPLE_32;
    data.nframes = frames;
    data.num_input_buses = 1;
    data.num_output_buses = 1;
    data.inputs = &inputs;
    data.outputs = &outputs;
    data.input_params = changes ? changes->Pointer() : nullptr;
    return ProcessorTable().process(processor_, &data);
}

// Cuts the input into consecutive blocks, the last one shorter: 1000 frames at block 256 run as
// 256, 256, 256 and 232. The block size must be above zero and within the maxBlock given at
// construction. Empty input returns empty output without calling the plug-in.
std::vector<VarnelStereoFrame> Vst3Instance::Render(const std::vector<VarnelStereoFrame>& input,
                                                    std::int32_t block,
                                                    ParameterChanges* firstChanges) {
    std::vector<float> left(input.size());
    std::vector<float> right(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        left[i] = input[i].left;
        right[i] = input[i].right;
    }
    std::vector<float> outLeft(input.size());
    std::vector<float> outRight(input.size());
    for (std::size_t at = 0; at < input.size();) {
        const auto n = std::min(static_cast<std::size_t>(block), input.size() - at);
        const float* in[2] = {left.data() + at, right.data() + at};
        float* out[2] = {outLeft.data() + at, outRight.data() + at};
        // Point offsets count from the start of a block, so the changes go with the first block
        // only; passing them again would replay them.
        ProcessBlock(in, out, static_cast<std::int32_t>(n), at == 0 ? firstChanges : nullptr);
        at += n;
    }
    std::vector<VarnelStereoFrame> output(input.size());
    for (std::size_t i = 0; i < input.size(); ++i)
        output[i] = {outLeft[i], outRight[i]};
    return output;
}

std::vector<std::uint8_t> Vst3Instance::State() const {
    MemoryBStream stream;
    // A failed save gives an empty vector, indistinguishable from a plug-in that wrote nothing.
    if (ComponentTable().get_state(component_, stream.Pointer()) != V3_OK)
        return {};
    return stream.Bytes();
}

// Loads the component first, then shows the controller the same bytes so that its values follow.
// If the component refuses, the controller is left alone and the error returned.
v3_result Vst3Instance::Restore(const std::vector<std::uint8_t>& bytes) const {
    MemoryBStream stream(bytes);
    const v3_result result = ComponentTable().set_state(component_, stream.Pointer());
    if (result != V3_OK)
        return result;
    // The component's reading has moved the position on; without this the controller would start
    // where it stopped.
    stream.Rewind();
    return ControllerTable().set_component_state(controller_, stream.Pointer());
}

} // namespace varnel::vst3::test
