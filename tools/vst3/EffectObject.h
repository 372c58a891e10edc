#pragma once

#include "AdapterCore.h"
#include "ComObject.h"
#include "EditGestures.h"
#include "EditorEmbedding.h"
#include "ParameterMapping.h"
#include "ParameterTexts.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace varnel::vst3 {

// One instance of the effect: its component, audio processor and edit controller in one object.
// The controller has nothing of its own to keep in step with the processor (its values are the
// host's, its texts the module's), so one object serves both instead of two that exchange
// messages; hosts reach the controller by asking the component for it.
//
// Threads: the controller's and the component's entries come on the host's user-interface
// thread; Process on its audio thread, where nothing allocates, locks or waits.
class EffectObject {
public:
    // Throws on any failure to load the module or to create its object.
    // bundleFolder: UTF-8.
    explicit EffectObject(const std::string& bundleFolder);
    ~EffectObject();
    EffectObject(const EffectObject&) = delete;
    EffectObject& operator=(const EffectObject&) = delete;

    // The component interface, holding the reference of construction.
    void* Pointer() { return component_.Pointer(); }

    static v3_result V3_API QueryInterface(void* self, const v3_tuid iid, void** object);
    static std::uint32_t V3_API AddRef(void* self);
    static std::uint32_t V3_API Release(void* self);

    // For the view. [ui thread]
    const std::string& BundleFolder() const { return bundleFolder_; }
    // The editor shown in the host's window: it starts at the controller's values, and its edits
    // become the host's gestures.
    std::unique_ptr<host::EditorEmbedding> ShowEditor(std::uint64_t parent, double scale);
    void EditorHidden();
    void TickGestures(bool mouseHeld) { gestures_.Tick(mouseHeld); }
    void ViewClosed() { viewOpen_ = false; }

private:
    // Plug-in base.
    static v3_result V3_API Initialize(void* self, v3_funknown** context);
    static v3_result V3_API Terminate(void* self);
    // Component.
    static v3_result V3_API GetControllerClassId(void* self, v3_tuid classId);
    static v3_result V3_API SetIoMode(void* self, std::int32_t mode);
    static std::int32_t V3_API GetBusCount(void* self, std::int32_t type, std::int32_t direction);
    static v3_result V3_API GetBusInfo(void* self, std::int32_t type, std::int32_t direction,
                                       std::int32_t index, v3_bus_info* info);
    static v3_result V3_API GetRoutingInfo(void* self, v3_routing_info* input,
                                           v3_routing_info* output);
    static v3_result V3_API ActivateBus(void* self, std::int32_t type, std::int32_t direction,
                                        std::int32_t index, v3_bool state);
    static v3_result V3_API SetActive(void* self, v3_bool state);
    static v3_result V3_API SetState(void* self, v3_bstream** stream);
    static v3_result V3_API GetState(void* self, v3_bstream** stream);
    // Audio processor.
    static v3_result V3_API SetBusArrangements(void* self, v3_speaker_arrangement* inputs,
                                               std::int32_t inputCount,
                                               v3_speaker_arrangement* outputs,
                                               std::int32_t outputCount);
    static v3_result V3_API GetBusArrangement(void* self, std::int32_t direction,
                                              std::int32_t index,
                                              v3_speaker_arrangement* arrangement);
    static v3_result V3_API CanProcessSampleSize(void* self, std::int32_t size);
    static std::uint32_t V3_API GetLatencySamples(void* self);
    static v3_result V3_API SetupProcessing(void* self, v3_process_setup* setup);
    static v3_result V3_API SetProcessing(void* self, v3_bool state);
    static v3_result V3_API Process(void* self, v3_process_data* data);
    static std::uint32_t V3_API GetTailSamples(void* self);
    // Edit controller.
    static v3_result V3_API SetComponentState(void* self, v3_bstream** stream);
    static v3_result V3_API SetControllerState(void* self, v3_bstream** stream);
    static v3_result V3_API GetControllerState(void* self, v3_bstream** stream);
    static std::int32_t V3_API GetParameterCount(void* self);
    static v3_result V3_API GetParameterInfo(void* self, std::int32_t index, v3_param_info* info);
    static v3_result V3_API GetParamStringByValue(void* self, v3_param_id id, double normalised,
                                                  v3_str_128 output);
    static v3_result V3_API GetParamValueByString(void* self, v3_param_id id, std::int16_t* input,
                                                  double* output);
    static double V3_API NormalisedToPlain(void* self, v3_param_id id, double normalised);
    static double V3_API PlainToNormalised(void* self, v3_param_id id, double plain);
    static double V3_API GetParamNormalised(void* self, v3_param_id id);
    static v3_result V3_API SetParamNormalised(void* self, v3_param_id id, double normalised);
    static v3_result V3_API SetComponentHandler(void* self, v3_component_handler** handler);
    static v3_plugin_view** V3_API CreateView(void* self, const char* name);

    static EffectObject& From(void* self) { return InterfaceSlot<EffectObject>::From(self); }

    // [audio thread] The queued changes of a block: read, their offsets collected, then applied
    // at their offsets.
    void PrepareChanges(v3_param_changes** changes);
    void ApplyChangesAt(std::uint32_t offset);
    void ApplyChange(v3_param_id id, double normalised);
    void ForwardEdit(std::int32_t index, std::int32_t value);
    // An edit's gesture step as the handler's call; false without a handler to take it.
    bool SendGesture(host::EditGestures::Step step, int index, std::int32_t raw);
    // The controller's values from a state: the module's raw values, normalised.
    void AdoptState(std::span<const std::uint8_t> state);
    // [audio thread] A state that setState handed over while active, stored now.
    void TakePendingState();

    static const v3_component_cpp kComponentTable;
    static const v3_audio_processor_cpp kProcessorTable;
    static const v3_edit_controller_cpp kControllerTable;

    InterfaceSlot<EffectObject> component_{&kComponentTable, this};
    InterfaceSlot<EffectObject> processor_{&kProcessorTable, this};
    InterfaceSlot<EffectObject> controller_{&kControllerTable, this};
    RefCount refs_;

    std::string bundleFolder_;
    std::unique_ptr<host::AdapterCore> core_;
    std::unique_ptr<ParameterMapping> mapping_;
    std::unique_ptr<host::ParameterTexts> texts_;

    // The controller's values, normalised; the host's and the editor's thread only.
    std::vector<double> normalised_;
    double bypassNormalised_ = 0.0;
    v3_component_handler** handler_ = nullptr;
    host::EditGestures gestures_;
    host::EditorEmbedding* editor_ = nullptr; // the view's, while shown

    // While active the audio thread may store parameters at any time, and the module's
    // parameters take one writer at a time: a state set then is handed to the audio thread,
    // which stores it at the start of its next block. The values, then the flag (release).
    std::atomic<bool> active_{false};
    // 2, or 1 for mono in and out; set between activations.
    std::atomic<std::int32_t> channels_{2};
    std::array<std::atomic<std::int32_t>, 32> pendingValues_{};
    std::atomic<bool> statePending_{false};
    host::StateBytes pendingState_; // [ui thread] what getState reports until it is taken

    int initializeCount_ = 0;
    bool viewOpen_ = false; // the editor can sit in one window at a time

    // One cursor for each queue the host sends in a block; fixed, so that the audio thread
    // allocates nothing. A host sends at most one queue per parameter.
    struct QueueCursor {
        v3_param_value_queue** queue = nullptr;
        v3_param_id id = 0;
        std::int32_t count = 0;
        std::int32_t next = 0;
        std::int32_t nextOffset = 0;
    };
    static constexpr std::size_t kMaxQueues = 32;
    std::array<QueueCursor, kMaxQueues> cursors_{};
    std::size_t cursorCount_ = 0;
    // Where the block is split; changes beyond this many take effect at the next split.
    static constexpr std::size_t kMaxChangePoints = 256;
    std::array<std::uint32_t, kMaxChangePoints> changePoints_{};
    std::size_t changePointCount_ = 0;
    // [audio thread] The host's bypass switch, as its last change left it.
    bool bypassed_ = false;
};

} // namespace varnel::vst3
