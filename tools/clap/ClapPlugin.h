#pragma once

#include "AdapterCore.h"
#include "ClapParameters.h"
#include "EditGestures.h"
#include "EditRing.h"
#include "EditorEmbedding.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace varnel::clap {

// The host's extensions that the plug-in uses, each null when the host offers none.
struct HostExtensions {
    const clap_host_thread_check_t* threadCheck = nullptr;
    const clap_host_timer_support_t* timers = nullptr;
    const clap_host_params_t* params = nullptr;
};

// One CLAP plug-in: the module hosted through the shared adapter core, with CLAP's parameters,
// events, state and GUI mapped onto it. The methods are the interface's calls; each says its
// thread, and a call on the wrong one (when the host offers thread-check) is refused.
class ClapPlugin {
public:
    ClapPlugin(const clap_host_t* host, const clap_plugin_descriptor_t* descriptor,
               std::string folder);
    ~ClapPlugin();
    ClapPlugin(const ClapPlugin&) = delete;
    ClapPlugin& operator=(const ClapPlugin&) = delete;

    const clap_plugin_t* Clap() const { return &clap_; }
    static ClapPlugin& From(const clap_plugin_t* plugin);

    // [main thread]
    bool Init();
    bool Activate(double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames);
    void Deactivate();
    void OnMainThread();
    // [audio thread]
    bool StartProcessing();
    void StopProcessing() {}
    void Reset();
    clap_process_status Process(const clap_process_t& process);

    // clap.audio-ports [main thread]
    std::uint32_t AudioPortCount() const;
    bool AudioPortInfo(std::uint32_t index, bool isInput, clap_audio_port_info_t& info) const;

    // clap.params
    std::uint32_t ParamCount() const;
    bool ParamInfo(std::uint32_t index, clap_param_info_t& info) const;
    bool ParamValue(clap_id id, double& value) const;
    bool ValueToText(clap_id id, double value, char* display, std::uint32_t size);
    bool TextToValue(clap_id id, const char* display, double& value);
    // [active ? audio thread : main thread]
    void Flush(const clap_input_events_t* in, const clap_output_events_t* out);

    // clap.state [main thread]
    bool Save(const clap_ostream_t& stream);
    bool Load(const clap_istream_t& stream);

    // clap.gui [main thread]
    static const char* GuiApi();
    static bool IsGuiApiSupported(const char* api, bool floating);
    bool GuiCreate(const char* api, bool floating);
    void GuiDestroy();
    bool GuiSetScale(double scale) const;
    bool GuiSize(std::uint32_t& width, std::uint32_t& height) const;
    bool GuiSetParent(const clap_window_t& window);
    bool GuiShow(bool visible);

    // clap.timer-support [main thread]
    void OnTimer(clap_id timer);

private:
    bool IsMainThread() const;
    bool IsAudioThread() const;
    void ApplyEvent(const clap_event_header_t& event);
    void ApplyValue(int index, std::int32_t raw);
    void SendEdits(const clap_output_events_t* out);
    void UpdateControls();
    void Edited(int index, std::int32_t raw);
    void RequestFlush() const;
    // A state loaded while the plug-in is active waits for the audio thread, which stores its
    // values at the next block's start: two threads storing into the module at once would race
    // in its engine.
    void TakePendingState();
    std::optional<std::int32_t> PendingValue(int index) const;
    // The value the host and the editor are shown, newest first: the editor's edit not yet
    // handed to the host, a loaded state's until the audio thread has stored it (a host may keep
    // the plug-in active without processing for a long time), the module's.
    std::int32_t ShownValue(int index) const;
    void StateApplied();

    clap_plugin_t clap_{};
    const clap_host_t* host_;
    HostExtensions extensions_;
    std::string folder_;

    std::optional<host::AdapterCore> core_;
    std::unique_ptr<ClapParameters> parameters_;
    std::unique_ptr<host::EditorEmbedding> editor_;
    // The host's timer that runs the editor on the main thread while it exists.
    std::optional<clap_id> timer_;
    bool active_ = false;

    std::atomic<bool> bypassed_{false};
    // The values the audio thread last saw, to notice the ones a change derives (Relation sets
    // Impact).
    std::array<std::int32_t, 32> seen_{};
    // Parameters whose value changed other than by the editor: its controls follow on the next
    // tick, the host's view on the next main-thread callback. One bit each.
    std::atomic<std::uint32_t> controlsToUpdate_{0};
    std::atomic<bool> valuesToRescan_{false};
    EditRing edits_;
    UnsentEdits unsent_;
    host::EditGestures gestures_;

    // The slot's owner: free, the main thread writing it, ready for the audio thread, the audio
    // thread restoring from it. Only the main thread writes the bytes.
    enum class Slot { Free, Writing, Ready, Restoring };
    std::atomic<Slot> stateSlot_{Slot::Free};
    std::array<std::uint8_t, host::kStateSize> pendingState_{};
};

} // namespace varnel::clap
