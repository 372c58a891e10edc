/*
 * Plays the host's side of CLAP for the tests: it gives the plug-in a table of callbacks, feeds it
 * audio, events and state streams, and collects what it sends back. The C callbacks find their C++
 * object through host_data or ctx, so these objects must stay at one address while the plug-in can
 * call them. Render cuts its input into blocks for Process, which runs each through a PreparedCall
 * that starts processing when needed. Output events of process calls and flushes gather in output_
 * until TakeOutput. Host calls caught on a wrong thread are noted for the test to read, not
 * refused.
 */
#include "ClapHost.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace varnel::clap::test {

const clap_plugin_factory_t& ClapLibrary::Factory() const {
    const auto* factory =
        static_cast<const clap_plugin_factory_t*>(entry_->get_factory(CLAP_PLUGIN_FACTORY_ID));
    if (!factory)
        throw std::runtime_error("no plug-in factory");
    return *factory;
}

// Builds the event as a struct and returns its bytes, header first, so that lists can hold events
// of different sizes. The -1 fields are CLAP's wildcards: the value applies to the parameter as a
// whole, not to one note, port, channel or key.
EventBytes ParamValueEvent(std::uint32_t time, clap_id id, double value) {
    clap_event_param_value_t event{};
    event.header = {sizeof event, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    event.param_id = id;
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&event);
    return EventBytes(bytes, bytes + sizeof event);
}

// mainThread_ is declared before audioThread_, so it is already set when audioThread_ copies it.
// The thread that constructs the host therefore counts as both until SetAudioThread. The lambdas
// capture nothing, as they must convert to plain C function pointers.
TestClapHost::TestClapHost() : mainThread_(std::this_thread::get_id()), audioThread_(mainThread_) {
    host_.clap_version = CLAP_VERSION;
    host_.host_data = this;
    host_.name = "Quillon CLAP test host";
    host_.vendor = "Varnel";
    host_.url = "";
    host_.version = "1";
    host_.get_extension = GetExtension;
    host_.request_restart = [](const clap_host_t*) {};
    host_.request_process = [](const clap_host_t*) {};
    host_.request_callback = [](const clap_host_t*) {};

    threadCheck_.is_main_thread = [](const clap_host_t* h) {
        return std::this_thread::get_id() == From(h).mainThread_;
    };
    threadCheck_.is_audio_thread = [](const clap_host_t* h) {
        return std::this_thread::get_id() == From(h).audioThread_;
    };
    timerSupport_.register_timer = [](const clap_host_t* h, std::uint32_t period, clap_id* id) {
        TestClapHost& host = From(h);
        host.MustBeMain("register_timer");
        if (!id)
            return false;
        *id = host.nextTimer_++;
        host.timers_[*id] = period;
        return true;
    };
    timerSupport_.unregister_timer = [](const clap_host_t* h, clap_id id) {
        TestClapHost& host = From(h);
        host.MustBeMain("unregister_timer");
        // False for an id that is not registered, including one already removed.
        return host.timers_.erase(id) == 1;
    };
    params_.rescan = [](const clap_host_t* h, clap_param_rescan_flags) {
        From(h).MustBeMain("params.rescan");
        ++From(h).rescans_;
    };
    params_.clear = [](const clap_host_t* h, clap_id, clap_param_clear_flags) {
        From(h).MustBeMain("params.clear");
    };
    params_.request_flush = [](const clap_host_t* h) {
        TestClapHost& host = From(h);
        // CLAP allows this call on any thread but the audio thread. While one thread plays both
        // roles the two cannot be told apart, so nothing is noted then. The request is counted in
        // either case.
        if (std::this_thread::get_id() == host.audioThread_ &&
            host.audioThread_ != host.mainThread_) {
            const std::lock_guard lock(host.mutex_);
            host.wrongThread_.push_back("params.request_flush on the audio thread");
        }
        ++host.flushRequests_;
    };
    state_.mark_dirty = [](const clap_host_t* h) { From(h).MustBeMain("state.mark_dirty"); };
    gui_.resize_hints_changed = [](const clap_host_t*) {};
    // Accepts any size but resizes nothing; the last request is kept for RequestedSize.
    gui_.request_resize = [](const clap_host_t* h, std::uint32_t w, std::uint32_t ht) {
        From(h).requestedSize_ = std::make_pair(w, ht);
        return true;
    };
    gui_.request_show = [](const clap_host_t*) { return false; };
    gui_.request_hide = [](const clap_host_t*) { return false; };
    gui_.closed = [](const clap_host_t*, bool) {};
}

TestClapHost& TestClapHost::From(const clap_host_t* host) {
    return *static_cast<TestClapHost*>(host->host_data);
}

const void* TestClapHost::GetExtension(const clap_host_t* h, const char* id) {
    TestClapHost& host = From(h);
    // A string_view must not be built from a null pointer, so a null id is replaced first. The
    // pointers returned below lead into this host and are valid as long as it lives.
    const std::string_view name(id ? id : "");
    if (name == CLAP_EXT_THREAD_CHECK)
        return &host.threadCheck_;
    if (name == CLAP_EXT_TIMER_SUPPORT)
        return &host.timerSupport_;
    if (name == CLAP_EXT_PARAMS)
        return &host.params_;
    if (name == CLAP_EXT_STATE)
        return &host.state_;
    if (name == CLAP_EXT_GUI)
        return &host.gui_;
    return nullptr;
}

// Notes the call and returns, so the callback still does its work. Throwing here would send an
// exception through the plug-in's C interface. The lock is needed because offending calls can come
// from several threads at once.
void TestClapHost::MustBeMain(const char* call) {
    if (std::this_thread::get_id() == mainThread_)
        return;
    const std::lock_guard lock(mutex_);
    wrongThread_.push_back(std::string(call) + " off the main thread");
}

std::vector<std::string> TestClapHost::WrongThreadCalls() const {
    const std::lock_guard lock(mutex_);
    return wrongThread_;
}

// Ticks each registered timer once, whatever its period, so a test decides when time passes. A
// timer registered during a tick first runs on the next call.
void TestClapHost::RunTimers(const clap_plugin_t* plugin) {
    const auto* support = static_cast<const clap_plugin_timer_support_t*>(
        plugin->get_extension(plugin, CLAP_EXT_TIMER_SUPPORT));
    if (!support)
        return;
    // A copy: a tick may register or unregister timers.
    const auto timers = timers_;
    for (const auto& [id, period] : timers)
        support->on_timer(plugin, id);
}

namespace {

// Presents events to the plug-in as a CLAP input list. It borrows the bytes, which must outlive
// it, and keeps the given order: CLAP wants events sorted by time, and nothing here sorts them.
// raw.ctx points at this object, so a copied or moved list would still refer to the old one.
struct InputList {
    std::vector<const clap_event_header_t*> events;
    clap_input_events_t raw{};

    explicit InputList(const std::vector<const EventBytes*>& bytes) {
        for (const EventBytes* e : bytes)
            events.push_back(reinterpret_cast<const clap_event_header_t*>(e->data()));
        raw.ctx = this;
        raw.size = [](const clap_input_events_t* list) {
            return static_cast<std::uint32_t>(static_cast<InputList*>(list->ctx)->events.size());
        };
        raw.get = [](const clap_input_events_t* list, std::uint32_t index) {
            const auto& events = static_cast<InputList*>(list->ctx)->events;
            return index < events.size() ? events[index] : nullptr;
        };
    }
};

// The pointers lead into the caller's vector and hold only while it is neither changed nor
// destroyed.
std::vector<const EventBytes*> PointersTo(const std::vector<EventBytes>& events) {
    std::vector<const EventBytes*> pointers;
    for (const EventBytes& e : events)
        pointers.push_back(&e);
    return pointers;
}

// Copies the fields the tests look at out of each pushed event, since the plug-in's event need not
// live past the call. Other event types are kept with type and time only, and param and value stay
// 0.
struct OutputList {
    std::vector<OutputEvent>& sink;
    clap_output_events_t raw{};

    explicit OutputList(std::vector<OutputEvent>& events) : sink(events) {
        raw.ctx = this;
        raw.try_push = [](const clap_output_events_t* list, const clap_event_header_t* event) {
            auto& self = *static_cast<OutputList*>(list->ctx);
            OutputEvent out;
            out.type = event->type;
            out.time = event->time;
            if (event->type == CLAP_EVENT_PARAM_VALUE) {
                const auto* value = reinterpret_cast<const clap_event_param_value_t*>(event);
                out.param = value->param_id;
                out.value = value->value;
            } else if (event->type == CLAP_EVENT_PARAM_GESTURE_BEGIN ||
                       event->type == CLAP_EVENT_PARAM_GESTURE_END) {
                // A gesture carries no value, so out.value stays 0.
                out.param = reinterpret_cast<const clap_event_param_gesture_t*>(event)->param_id;
            }
            self.sink.push_back(out);
            return true;
        };
    }
};

} // namespace

ClapInstance::ClapInstance(const ClapLibrary& library, TestClapHost& host) {
    plugin_ = library.Factory().create_plugin(&library.Factory(), host.Raw(), "com.varnel.quillon");
    if (!plugin_)
        throw std::runtime_error("create_plugin failed");
    if (!plugin_->init(plugin_)) {
        // A constructor that throws gets no destructor call, so the plug-in is destroyed here.
        plugin_->destroy(plugin_);
        throw std::runtime_error("the plug-in's init failed");
    }
    params_ = Extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    if (!params_)
        throw std::runtime_error("no clap.params");
}

// CLAP wants a plug-in deactivated before it is destroyed, hence the order. The library and the
// host must still exist at this point.
ClapInstance::~ClapInstance() {
    Deactivate();
    plugin_->destroy(plugin_);
}

bool ClapInstance::Activate(double rate, std::uint32_t minFrames, std::uint32_t maxFrames) {
    // The result is kept so that Deactivate calls the plug-in only after an activation that
    // succeeded.
    active_ = plugin_->activate(plugin_, rate, minFrames, maxFrames);
    return active_;
}

// Undoes the states in reverse: processing stops before deactivation, as CLAP requires. The flags
// make a repeated call, or one on an instance never activated, do nothing.
void ClapInstance::Deactivate() {
    if (processing_)
        plugin_->stop_processing(plugin_);
    processing_ = false;
    if (active_)
        plugin_->deactivate(plugin_);
    active_ = false;
}

// Everything one process call points into, held together on the heap so that the addresses stay
// fixed. pointers is declared before inEvents because inEvents is built from it. The two channel
// pointers are copied, but the sample buffers and the events remain the caller's and must outlive
// the call.
struct ClapInstance::PreparedCall::Lists {
    float* inChannels[2];
    float* outChannels[2];
    clap_audio_buffer_t inBuffer{};
    clap_audio_buffer_t outBuffer{};
    std::vector<const EventBytes*> pointers;
    InputList inEvents;
    OutputList outEvents;
    clap_process_t process{};

    Lists(std::vector<OutputEvent>& output, float* const in[2], float* const out[2],
          std::uint32_t frames, const std::vector<EventBytes>& events)
        : inChannels{in[0], in[1]}, outChannels{out[0], out[1]}, pointers(PointersTo(events)),
          inEvents(pointers), outEvents(output) {
        // Two channels of 32-bit samples, no 64-bit data, no latency, and a constant mask of 0,
        // which claims no channel to be constant.
        inBuffer = {inChannels, nullptr, 2, 0, 0};
        outBuffer = {outChannels, nullptr, 2, 0, 0};
        // Room for the editor's events, so that pushing them allocates nothing.
        output.reserve(output.size() + 256);
        // -1 tells the plug-in that no steady time is available. The transport pointer stays null,
        // which CLAP reads as a free-running host.
        process.steady_time = -1;
        process.frames_count = frames;
        process.audio_inputs = &inBuffer;
        process.audio_outputs = &outBuffer;
        process.audio_inputs_count = 1;
        process.audio_outputs_count = 1;
        process.in_events = &inEvents.raw;
        process.out_events = &outEvents.raw;
    }
};

ClapInstance::PreparedCall::PreparedCall(ClapInstance& instance, float* const in[2],
                                         float* const out[2], std::uint32_t frames,
                                         const std::vector<EventBytes>& events)
    : instance_(instance),
      lists_(std::make_unique<Lists>(instance.output_, in, out, frames, events)) {
    // Started once and left running across calls until Deactivate, so the instance must have been
    // activated before. A refused start leaves the flag false, and the next prepared call tries
    // again.
    if (!instance_.processing_)
        instance_.processing_ = instance_.plugin_->start_processing(instance_.plugin_);
}

// Defined here because deleting the unique_ptr needs the complete Lists type, which the header
// only declares.
ClapInstance::PreparedCall::~PreparedCall() = default;

clap_process_status ClapInstance::PreparedCall::Run() {
    const clap_process_status status =
        instance_.plugin_->process(instance_.plugin_, &lists_->process);
    // Copied out because the buffer goes away with this object.
    instance_.lastMask_ = lists_->outBuffer.constant_mask;
    return status;
}

clap_process_status ClapInstance::Process(float* const in[2], float* const out[2],
                                          std::uint32_t frames,
                                          const std::vector<EventBytes>& events) {
    PreparedCall call(*this, in, out, frames, events);
    return call.Run();
}

// The sizes repeat until the input is used up: with sizes 64 and 100, 300 frames run as 64, 100,
// 64 and 72. The list must not be empty and needs a size above 0, or the loop could not advance.
// Output events keep the times the plug-in gave them, counted from their own block.
std::vector<VarnelStereoFrame> ClapInstance::Render(const std::vector<VarnelStereoFrame>& input,
                                                    std::span<const std::uint32_t> blocks,
                                                    const std::vector<EventBytes>& events) {
    std::vector<VarnelStereoFrame> output(input.size());
    std::vector<float> inLeft, inRight, outLeft, outRight;
    std::size_t done = 0;
    for (std::size_t b = 0; done < input.size(); ++b) {
        const auto n = std::min<std::size_t>(blocks[b % blocks.size()], input.size() - done);
        inLeft.resize(n);
        inRight.resize(n);
        // Cleared for each block, so that samples the plug-in fails to write show as silence, not
        // as the previous block's output.
        outLeft.assign(n, 0);
        outRight.assign(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            inLeft[i] = input[done + i].left;
            inRight[i] = input[done + i].right;
        }
        std::vector<EventBytes> blockEvents;
        for (const EventBytes& e : events) {
            // Times are shifted in a copy, so the caller's events can be used again. With blocks
            // of 64 and 100, an event at frame 170 falls in the third block, which starts at 164,
            // and gets time 6. The range is half-open, so an event lands in one block only; one at
            // or past the input's end is dropped.
            auto copy = e;
            auto* header = reinterpret_cast<clap_event_header_t*>(copy.data());
            if (header->time < done || header->time >= done + n)
                continue;
            header->time -= static_cast<std::uint32_t>(done);
            blockEvents.push_back(std::move(copy));
        }
        float* in[2] = {inLeft.data(), inRight.data()};
        float* out[2] = {outLeft.data(), outRight.data()};
        // Any other status ends the render, even those with which a plug-in asks to sleep or to
        // play out its tail.
        if (Process(in, out, static_cast<std::uint32_t>(n), blockEvents) != CLAP_PROCESS_CONTINUE)
            throw std::runtime_error("process failed");
        for (std::size_t i = 0; i < n; ++i)
            output[done + i] = {outLeft[i], outRight[i]};
        done += n;
    }
    return output;
}

std::vector<OutputEvent> ClapInstance::TakeOutput() {
    // Leaves output_ empty, so the next call returns only newer events. The reserved room goes
    // too; the next PreparedCall reserves it again.
    return std::exchange(output_, {});
}

// Passes events without audio. What the plug-in answers joins the process calls' events in
// output_.
void ClapInstance::Flush(const std::vector<EventBytes>& events) {
    const auto pointers = PointersTo(events);
    InputList in(pointers);
    OutputList out(output_);
    params_->flush(plugin_, &in.raw, &out.raw);
}

double ClapInstance::Value(clap_id id) const {
    double value = -1;
    if (!params_->get_value(plugin_, id, &value))
        throw std::runtime_error("get_value failed for " + std::to_string(id));
    return value;
}

std::string ClapInstance::Text(clap_id id, double value) const {
    char text[CLAP_NAME_SIZE] = {};
    // The marker tells a refused conversion from a text that is merely empty.
    if (!params_->value_to_text(plugin_, id, value, text, sizeof text))
        return "<none>";
    return text;
}

std::optional<double> ClapInstance::FromText(clap_id id, const std::string& text) const {
    double value = 0;
    if (!params_->text_to_value(plugin_, id, text.c_str(), &value))
        return std::nullopt;
    return value;
}

namespace {

// Collects what the plug-in saves but takes at most chunk bytes at a time and returns how many it
// took. With a chunk of 7, 20 bytes need three writes of 7, 7 and 6, so a plug-in that ignores the
// returned count loses data.
struct OutStream {
    std::vector<std::uint8_t> bytes;
    std::size_t chunk;
    clap_ostream_t raw{};
    explicit OutStream(std::size_t c) : chunk(c) {
        raw.ctx = this;
        raw.write = [](const clap_ostream_t* s, const void* buffer, std::uint64_t size) {
            auto& self = *static_cast<OutStream*>(s->ctx);
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size, self.chunk));
            const auto* data = static_cast<const std::uint8_t*>(buffer);
            self.bytes.insert(self.bytes.end(), data, data + n);
            return static_cast<std::int64_t>(n);
        };
    }
};

// Hands out borrowed bytes in short reads. At the end of the data it returns 0, CLAP's end of
// stream; once failAfter bytes are out it returns -1. A failAfter beyond the data is never
// reached, and one equal to its size gives all bytes and then the error.
struct InStream {
    const std::vector<std::uint8_t>& bytes;
    std::size_t chunk;
    std::optional<std::size_t> failAfter;
    std::size_t position = 0;
    clap_istream_t raw{};
    InStream(const std::vector<std::uint8_t>& b, std::size_t c, std::optional<std::size_t> f)
        : bytes(b), chunk(c), failAfter(f) {
        raw.ctx = this;
        // The return type is spelled out because the int -1 and the int64_t count would not deduce
        // to one type.
        raw.read = [](const clap_istream_t* s, void* buffer, std::uint64_t size) -> std::int64_t {
            auto& self = *static_cast<InStream*>(s->ctx);
            if (self.failAfter && self.position >= *self.failAfter)
                return -1;
            std::size_t n = std::min<std::size_t>(
                {static_cast<std::size_t>(size), self.chunk, self.bytes.size() - self.position});
            // Shortens the read so that the error comes exactly at failAfter: with a chunk of 8
            // and failAfter 10, large reads give 8, then 2, then -1.
            if (self.failAfter)
                n = std::min(n, *self.failAfter - self.position);
            // An empty vector's data() may be null, which memcpy must not get even for 0 bytes.
            if (n > 0)
                std::memcpy(buffer, self.bytes.data() + self.position, n);
            self.position += n;
            return static_cast<std::int64_t>(n);
        };
    }
};

} // namespace

// Nothing is returned when the plug-in has no state extension or reports failure; bytes written
// before the failure are dropped.
std::optional<std::vector<std::uint8_t>> ClapInstance::Save(std::size_t chunk) const {
    const auto* state = Extension<clap_plugin_state_t>(CLAP_EXT_STATE);
    OutStream stream(chunk);
    if (!state || !state->save(plugin_, &stream.raw))
        return std::nullopt;
    return stream.bytes;
}

bool ClapInstance::Load(const std::vector<std::uint8_t>& bytes, std::size_t chunk,
                        std::optional<std::size_t> failAfter) const {
    const auto* state = Extension<clap_plugin_state_t>(CLAP_EXT_STATE);
    InStream stream(bytes, chunk, failAfter);
    return state && state->load(plugin_, &stream.raw);
}

} // namespace varnel::clap::test
