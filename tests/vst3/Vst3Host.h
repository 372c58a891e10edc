#pragma once
// A small VST3 host on the same interface headers as the adapter: loads the bundle through
// GetPluginFactory and drives one instance as a workstation would.

#include "ComObject.h"
#include "varnel/plugin.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace varnel::vst3::test {

// The bundle's Quillon.so, opened with dlopen and closed at the end.
class Vst3Library {
public:
    explicit Vst3Library(const std::string& path);
    ~Vst3Library();
    Vst3Library(const Vst3Library&) = delete;
    Vst3Library& operator=(const Vst3Library&) = delete;

    // A new reference to the library's factory.
    v3_plugin_factory** Factory() const;

private:
    void* handle_ = nullptr;
};

std::string BundleBinary();

// A stream over bytes in memory.
class MemoryBStream {
public:
    MemoryBStream();
    explicit MemoryBStream(std::vector<std::uint8_t> bytes);
    v3_bstream** Pointer() { return reinterpret_cast<v3_bstream**>(slot_.Pointer()); }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    void Rewind() { position_ = 0; }

private:
    struct Table {
        v3_funknown unknown;
        v3_bstream stream;
    };
    static const Table kTable;
    static MemoryBStream& From(void* self);
    static v3_result V3_API QueryInterface(void* self, const v3_tuid iid, void** object);
    static std::uint32_t V3_API AddRef(void* self);
    static std::uint32_t V3_API Release(void* self);
    static v3_result V3_API Read(void* self, void* buffer, std::int32_t size, std::int32_t* done);
    static v3_result V3_API Write(void* self, void* buffer, std::int32_t size, std::int32_t* done);
    static v3_result V3_API Seek(void* self, std::int64_t position, std::int32_t mode,
                                 std::int64_t* result);
    static v3_result V3_API Tell(void* self, std::int64_t* position);

    InterfaceSlot<MemoryBStream> slot_{&kTable, this};
    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

// The changes of one block: for each parameter, points (sample offset, normalised value).
class ParameterChanges {
public:
    void Add(v3_param_id id, std::int32_t offset, double value);
    v3_param_changes** Pointer() { return reinterpret_cast<v3_param_changes**>(slot_.Pointer()); }
    bool Empty() const { return queues_.empty(); }

private:
    struct Queue {
        InterfaceSlot<Queue> slot;
        v3_param_id id = 0;
        std::vector<std::pair<std::int32_t, double>> points;
    };
    struct ChangesTable {
        v3_funknown unknown;
        v3_param_changes changes;
    };
    struct QueueTable {
        v3_funknown unknown;
        v3_param_value_queue queue;
    };
    static const ChangesTable kChangesTable;
    static const QueueTable kQueueTable;

    InterfaceSlot<ParameterChanges> slot_{&kChangesTable, this};
    std::vector<std::unique_ptr<Queue>> queues_;

    friend struct ChangesEntries;
    friend struct QueueEntries;
};

// What the controller tells the host.
struct HandlerCall {
    enum class Kind { Begin, Perform, End, Restart } kind;
    v3_param_id id = 0;
    double value = 0.0;
};

class ComponentHandler {
public:
    v3_component_handler** Pointer() {
        return reinterpret_cast<v3_component_handler**>(slot_.Pointer());
    }
    std::vector<HandlerCall> calls;

private:
    struct Table {
        v3_funknown unknown;
        v3_component_handler handler;
    };
    static const Table kTable;
    InterfaceSlot<ComponentHandler> slot_{&kTable, this};
    friend struct HandlerEntries;
};

// One instance of the effect, initialised, set up and active, as a host runs it.
class Vst3Instance {
public:
    Vst3Instance(const Vst3Library& library, double sampleRate, std::int32_t maxBlock);
    ~Vst3Instance();
    Vst3Instance(const Vst3Instance&) = delete;
    Vst3Instance& operator=(const Vst3Instance&) = delete;

    v3_component** Component() const { return component_; }
    v3_audio_processor** Processor() const { return processor_; }
    v3_edit_controller** Controller() const { return controller_; }

    const v3_component& ComponentTable() const;
    const v3_audio_processor& ProcessorTable() const;
    const v3_edit_controller& ControllerTable() const;

    // Renders stereo frames in place in blocks of the given lengths (repeating the last), with
    // the changes given for the first block.
    std::vector<VarnelStereoFrame> Render(const std::vector<VarnelStereoFrame>& input,
                                          std::int32_t block, ParameterChanges* firstChanges);
    // channels: 2, or 1 after a mono arrangement.
    v3_result ProcessBlock(const float* const* in, float* const* out, std::int32_t frames,
                           ParameterChanges* changes, std::int32_t channels = 2);
    void SetActive(bool active);

    std::vector<std::uint8_t> State() const;
    v3_result Restore(const std::vector<std::uint8_t>& bytes) const;

    ComponentHandler handler;

private:
    v3_component** component_ = nullptr;
    v3_audio_processor** processor_ = nullptr;
    v3_edit_controller** controller_ = nullptr;
    bool active_ = false;
};

} // namespace varnel::vst3::test
