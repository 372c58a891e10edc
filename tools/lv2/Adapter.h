#pragma once

#include "ModuleLoader.h"
#include "ModuleParameters.h"
#include "PluginInstance.h"
#include "TestHost.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varnel::lv2 {

// The runtime library that the module links against, loaded from the bundle before the module
// so that the module's dependency resolves to it (by its soname) wherever the bundle lives.
class RuntimeLibrary {
public:
    explicit RuntimeLibrary(const std::string& path);
    ~RuntimeLibrary();
    RuntimeLibrary(const RuntimeLibrary&) = delete;
    RuntimeLibrary& operator=(const RuntimeLibrary&) = delete;

private:
    void* handle_ = nullptr;
};

// One LV2 instance: hosts one plug-in object of the module exactly as a host of the module's
// own interface does, and maps LV2's ports, bypass and state onto it.
class Adapter {
public:
    // The announced block size when the host gives no maximum; longer blocks are split.
    static constexpr std::uint32_t kDefaultMaxBlock = 4096;
    // The largest block the module is asked to take; hosts announcing more get split blocks.
    static constexpr std::uint32_t kMaxAnnouncedBlock = 16384;
    static constexpr double kBypassFadeSeconds = 0.005;

    // Throws on any failure to load the module or to create its object.
    Adapter(double sampleRate, const std::string& bundlePath, const LV2_Feature* const* features);

    void ConnectPort(std::uint32_t port, void* data);
    void Activate();
    // [audio thread] Allocates nothing and takes no lock.
    void Run(std::uint32_t frames);

    LV2_State_Status Save(LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    std::uint32_t MaxBlock() const { return maxBlock_; }

private:
    // A parameter port's value as the module's raw integer; none for an unconnected port or NaN.
    std::optional<std::int32_t> PortValue(std::size_t index) const;
    void ForwardChangedPorts();
    void AdoptPortValues();
    void RenderChunk(std::uint32_t offset, std::uint32_t frames, bool enabled);

    RuntimeLibrary runtime_;
    host::ModuleLoader module_;
    host::TestHost host_;
    std::unique_ptr<host::PluginInstance> plug_;
    std::vector<ParameterRange> parameters_;

    LV2_URID_Map* map_ = nullptr;
    LV2_URID stateKey_ = 0;
    LV2_URID chunkType_ = 0;

    std::uint32_t maxBlock_ = kDefaultMaxBlock;
    const float* audioIn_[2] = {};
    float* audioOut_[2] = {};
    std::vector<const float*> controls_;
    const float* enabled_ = nullptr;
    // The raw value last handed to the module for each parameter. Atomic, as a save may read it
    // while the audio thread runs.
    std::vector<std::atomic<std::int32_t>> forwarded_;
    // Set by a state restore: the next run takes the ports as they are instead of forwarding
    // them, so that the module's restored values stand.
    std::atomic<bool> adoptPorts_{false};

    std::vector<VarnelStereoFrame> dry_;
    std::vector<VarnelStereoFrame> wet_;
    std::uint32_t fadeFrames_ = 1;
    // 0 is fully bypassed, fadeFrames_ fully processed; the wet gain is the ratio.
    std::uint32_t fadePosition_ = 0;
    bool fadeStarted_ = false;
};

} // namespace varnel::lv2
