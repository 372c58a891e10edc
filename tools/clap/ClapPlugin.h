#pragma once

#include "ClapEditor.h"
#include "ClapParameters.h"
#include "EditRing.h"
#include "GestureTracker.h"
#include "ModuleLoader.h"
#include "PluginInstance.h"
#include "TestHost.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace varnel::clap {

// The host's extensions that the plug-in uses, each null when the host offers none.
struct HostExtensions {
    const clap_host_thread_check_t* threadCheck = nullptr;
    const clap_host_timer_support_t* timers = nullptr;
    const clap_host_params_t* params = nullptr;
    const clap_host_state_t* state = nullptr;
    const clap_host_gui_t* gui = nullptr;
};

// One CLAP plug-in: one instance of the module, hosted as a host of the module's own interface
// does, with CLAP's parameters, events, state and GUI mapped onto it. The methods are the
// interface's calls; each says its thread, and a call on the wrong one (when the host offers
// thread-check) is refused.
class ClapPlugin {
public:
    // The block size the module is told when the host's maximum is larger; longer blocks are
    // split.
    static constexpr std::uint32_t kMaxAnnouncedBlock = 16384;

    ClapPlugin(const clap_host_t* host, const clap_plugin_descriptor_t* descriptor,
               std::filesystem::path folder);
    ~ClapPlugin();
    ClapPlugin(const ClapPlugin&) = delete;
    ClapPlugin& operator=(const ClapPlugin&) = delete;

    const clap_plugin_t* Clap() const { return &clap_; }
    static ClapPlugin& From(const clap_plugin_t* plugin);

    // [main thread]
    bool Init();
    bool Activate(double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames);
    void Deactivate();
    // [audio thread]
    bool StartProcessing();
    void StopProcessing();
    void Reset();
    clap_process_status Process(const clap_process_t& process);

    // clap.audio-ports [main thread]
    std::uint32_t AudioPortCount(bool isInput) const;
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

    // clap.timer-support [main thread]
    void OnTimer(clap_id timer);

    // clap.gui [main thread]; none before init.
    ClapEditor* Editor() { return OnMainThread() ? editor_.get() : nullptr; }

    bool OnMainThread() const;

private:
    bool OnAudioThread() const;
    void ApplyEvent(const clap_event_header_t& event);
    void SendEdits(const clap_output_events_t* out);
    void RenderSpan(const clap_process_t& process, std::uint32_t offset, std::uint32_t frames);
    void Edited(std::int32_t index, std::int32_t value);
    void UpdateControls();

    clap_plugin_t clap_{};
    const clap_host_t* host_;
    HostExtensions extensions_;
    std::filesystem::path folder_;

    struct Runtime;
    std::unique_ptr<Runtime> runtime_;
    std::unique_ptr<host::ModuleLoader> module_;
    host::TestHost moduleHost_{host::Recording::None};
    std::unique_ptr<host::PluginInstance> plug_;
    std::unique_ptr<ClapParameters> parameters_;
    std::unique_ptr<ClapEditor> editor_;
    // The host's timer that runs the runtime's queue on the main thread.
    std::optional<clap_id> timer_;

    bool active_ = false;
    std::int32_t sampleRate_ = 44100;
    std::uint32_t maxBlock_ = 4096;
    std::vector<VarnelStereoFrame> frames_;

    std::atomic<bool> bypassed_{false};
    // Parameters the host changed that the editor has not shown yet, one bit each.
    std::atomic<std::uint32_t> controlsToUpdate_{0};
    EditRing edits_;
    GestureTracker gestures_{edits_};
};

} // namespace varnel::clap
