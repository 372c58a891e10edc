#pragma once

#include "varnel/plugin.h"

#include <lilv/lilv.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

// A small LV2 host on liblilv that runs the built bundle at chosen block sizes, with the
// features a host chooses to give.
namespace varnel::lv2::test {

class UridMap {
public:
    UridMap();
    UridMap(const UridMap&) = delete;
    UridMap& operator=(const UridMap&) = delete;

    LV2_URID_Map* Map() { return &map_; }
    LV2_URID_Unmap* Unmap() { return &unmap_; }
    LV2_URID Id(const char* uri);

private:
    std::deque<std::string> uris_; // URID n is uris_[n - 1]; a deque keeps the texts in place
    LV2_URID_Map map_{};
    LV2_URID_Unmap unmap_{};
};

struct StateDeleter {
    void operator()(LilvState* state) const { lilv_state_free(state); }
};
using StatePtr = std::unique_ptr<LilvState, StateDeleter>;

// The lilv world with the bundle loaded, and the plug-in it describes.
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    LilvWorld* Raw() const { return world_; }
    const LilvPlugin* Plugin() const { return plugin_; }
    UridMap& Urids() { return urids_; }
    std::vector<std::string> PresetUris() const;
    // The module's index of the parameter behind a port symbol.
    std::int32_t ParameterIndex(const char* symbol) const;
    std::string ToString(const LilvState* state);
    StatePtr FromString(const std::string& text);

private:
    LilvWorld* world_ = nullptr;
    const LilvPlugin* plugin_ = nullptr;
    UridMap urids_;
};

enum class Features {
    None,           // as lv2apply and lv2proc instantiate
    Map,            // urid:map only
    MapAndMaxBlock, // urid:map and options with bufsz:maxBlockLength
};

class Instance {
public:
    Instance(World& world, double sampleRate, Features features, std::int32_t maxBlock = 0);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    void Set(const std::string& symbol, float value);
    float Get(const std::string& symbol) const;

    // Runs the input through run() in blocks, cycling through the given sizes; the instance
    // keeps its state from call to call.
    std::vector<VarnelStereoFrame> Render(const std::vector<VarnelStereoFrame>& input,
                                          std::span<const std::uint32_t> blocks);
    // The same, with the output written over the input buffers, as hosts that process in place.
    std::vector<VarnelStereoFrame> RenderInPlace(const std::vector<VarnelStereoFrame>& input,
                                                 std::uint32_t block);

    LilvInstance* Raw() const { return instance_; }
    StatePtr Save();
    // Restores the state's properties and writes its port values to the ports.
    void Restore(const LilvState* state);

private:
    std::uint32_t PortIndex(const std::string& symbol) const;
    static const void* GetPortValue(const char* symbol, void* self, std::uint32_t* size,
                                    std::uint32_t* type);
    static void SetPortValue(const char* symbol, void* self, const void* value, std::uint32_t size,
                             std::uint32_t type);

    World& world_;
    LilvInstance* instance_ = nullptr;
    std::vector<float> controls_;
    std::vector<float> buffers_[4]; // in left, in right, out left, out right
    std::int32_t optionMaxBlock_ = 0;
    LV2_Feature mapFeature_{};
    LV2_Feature optionsFeature_{};
    std::vector<LV2_Options_Option> options_;
    std::vector<const LV2_Feature*> features_;
};

} // namespace varnel::lv2::test
