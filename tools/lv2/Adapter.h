#pragma once

#include "AdapterCore.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varnel::lv2 {

// One LV2 instance: LV2's ports, bypass and state mapped onto the adapter core.
class Adapter {
public:
    // Throws on any failure to load the module or to create its object.
    Adapter(double sampleRate, const std::string& bundlePath, const LV2_Feature* const* features);

    void ConnectPort(std::uint32_t port, void* data);
    void Activate();
    // [audio thread] Allocates nothing and takes no lock.
    void Run(std::uint32_t frames);

    LV2_State_Status Save(LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

private:
    // A parameter port's value as the module's raw integer; none for an unconnected port or NaN.
    std::optional<std::int32_t> PortValue(std::size_t index) const;
    void ForwardChangedPorts();
    void AdoptPortValues();

    LV2_URID_Map* map_ = nullptr;
    LV2_URID stateKey_ = 0;
    LV2_URID chunkType_ = 0;

    host::AdapterCore core_;
    host::StereoBuffers buffers_;
    std::vector<const float*> controls_;
    const float* enabled_ = nullptr;
    // The raw value last handed to the module for each parameter. Atomic, as a save may read it
    // while the audio thread runs.
    std::vector<std::atomic<std::int32_t>> forwarded_;
    // Set by a state restore: the next run takes the ports as they are instead of forwarding
    // them, so that the module's restored values stand.
    std::atomic<bool> adoptPorts_{false};
};

} // namespace varnel::lv2
