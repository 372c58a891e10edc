/*
 * Loads one bundle through liblilv, instantiates its plug-in and drives it block by block as a
 * host would. The world owns the lilv data and the URID map, and an instance borrows both, so it
 * must not outlive its world. Control ports stay connected to one array of floats: settings,
 * renders and state callbacks all meet there, and the plug-in sees a change at its next run. Audio
 * ports are connected only by the render calls, so one of these must come before a bare run.
 */
#include "Lv2Host.h"

#include "PortLayout.h"

#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace varnel::lv2::test {

// The C callbacks find this object through the handle, which holds its address. The map must
// therefore stay where it was built; a moved or copied one would still answer from the old object.
UridMap::UridMap() {
    map_.handle = this;
    map_.map = [](LV2_URID_Map_Handle handle, const char* uri) {
        return static_cast<UridMap*>(handle)->Id(uri);
    };
    unmap_.handle = this;
    unmap_.unmap = [](LV2_URID_Unmap_Handle handle, LV2_URID id) -> const char* {
        const auto& uris = static_cast<UridMap*>(handle)->uris_;
        // Ids start at 1, since LV2 reserves 0 for no URI. Both 0 and an id not yet given out
        // yield null.
        return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr;
    };
}

// An id is the position in the list plus 1: the first URI gets 1, the next 2, and asking again for
// the first gives 1 again. Entries are never removed here, so ids stay valid.
LV2_URID UridMap::Id(const char* uri) {
    const auto found = std::find(uris_.begin(), uris_.end(), uri);
    if (found != uris_.end())
        return static_cast<LV2_URID>(found - uris_.begin() + 1);
    uris_.emplace_back(uri);
    return static_cast<LV2_URID>(uris_.size());
}

// Loads the one bundle and not the system's plug-ins, so an installed copy cannot be picked up
// instead. The bundle's URI must end in a slash for lilv to resolve the files inside it.
World::World() : world_(lilv_world_new()) {
    const std::string bundle = std::string("file://") + QUILLON_LV2_BUNDLE + "/";
    LilvNode* bundleUri = lilv_new_uri(world_, bundle.c_str());
    lilv_world_load_bundle(world_, bundleUri);
    lilv_node_free(bundleUri);
    LilvNode* pluginUri = lilv_new_uri(world_, kPluginUri);
    // The plug-in belongs to the world and is not freed separately. The lookup gives null if the
    // bundle does not describe the URI.
    plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), pluginUri);
    lilv_node_free(pluginUri);
    if (!plugin_)
        throw std::runtime_error("the bundle describes no plug-in " + std::string(kPluginUri));
}

World::~World() {
    lilv_world_free(world_);
}

// Turns a port symbol into the module's parameter index by taking off the ports in front: the
// first parameter port gives 0. An unknown symbol fails the running test and gives -1.
std::int32_t World::ParameterIndex(const char* symbol) const {
    LilvNode* node = lilv_new_string(world_, symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin_, node);
    lilv_node_free(node);
    EXPECT_NE(port, nullptr) << symbol;
    return port ? static_cast<std::int32_t>(lilv_port_get_index(plugin_, port)) -
                      static_cast<std::int32_t>(kFirstParameterPort)
                : -1;
}

std::vector<std::string> World::PresetUris() const {
    LilvNode* presetClass = lilv_new_uri(world_, LV2_PRESETS__Preset);
    LilvNodes* presets = lilv_plugin_get_related(plugin_, presetClass);
    std::vector<std::string> uris;
    LILV_FOREACH(nodes, i, presets) {
        uris.emplace_back(lilv_node_as_uri(lilv_nodes_get(presets, i)));
    }
    lilv_nodes_free(presets);
    lilv_node_free(presetClass);
    // Sorted so that callers get the same order whatever order lilv lists the presets in.
    std::sort(uris.begin(), uris.end());
    return uris;
}

std::string World::ToString(const LilvState* state) {
    // The text is allocated by lilv and has to go back through its own free function once copied.
    // A failure gives an empty string.
    char* text = lilv_state_to_string(world_, urids_.Map(), urids_.Unmap(), state,
                                      "urn:varnel:test-state", nullptr);
    std::string result = text ? text : "";
    lilv_free(text);
    return result;
}

// The returned pointer owns the state. It is read with the same URID map that instances use, so
// the type ids in it match theirs.
StatePtr World::FromString(const std::string& text) {
    return StatePtr(lilv_state_new_from_string(world_, urids_.Map(), text.c_str()));
}

// Builds the feature list, instantiates, connects the control ports and activates, in that order.
// Features and options hold pointers to members of this object, so it must not move while the
// plug-in may use them.
Instance::Instance(World& world, double sampleRate, Features features, std::int32_t maxBlock)
    : world_(world), optionMaxBlock_(maxBlock) {
    mapFeature_ = {LV2_URID__map, world.Urids().Map()};
    if (features != Features::None)
        features_.push_back(&mapFeature_);
    if (features == Features::MapAndMaxBlock) {
        UridMap& urids = world.Urids();
        options_.push_back({LV2_OPTIONS_INSTANCE, 0, urids.Id(LV2_BUF_SIZE__maxBlockLength),
                            sizeof(std::int32_t), urids.Id(LV2_ATOM__Int), &optionMaxBlock_});
        // An all-zero entry ends the option array. The array's address is taken only after this,
        // since adding an entry may move it.
        options_.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});
        optionsFeature_ = {LV2_OPTIONS__options, options_.data()};
        features_.push_back(&optionsFeature_);
    }
    // The list ends with a null pointer. With Features::None the plug-in is instantiated without a
    // list, but saving and restoring still pass this one, which then holds only the null.
    features_.push_back(nullptr);
    instance_ = lilv_plugin_instantiate(world.Plugin(), sampleRate,
                                        features == Features::None ? nullptr : features_.data());
    if (!instance_)
        throw std::runtime_error("the plug-in did not instantiate");

    const std::uint32_t ports = lilv_plugin_get_num_ports(world.Plugin());
    std::vector<float> defaults(ports);
    lilv_plugin_get_port_ranges_float(world.Plugin(), nullptr, nullptr, defaults.data());
    // One slot for each port, so a port's index is also its place here; the audio slots are not
    // connected. The array must keep its size from now on, because the plug-in holds pointers into
    // it.
    controls_ = defaults;
    for (std::uint32_t i = 0; i < ports; ++i) {
        if (i > kOutRightPort)
            lilv_instance_connect_port(instance_, i, &controls_[i]);
    }
    lilv_instance_activate(instance_);
}

Instance::~Instance() {
    lilv_instance_deactivate(instance_);
    lilv_instance_free(instance_);
}

// Throws for an unknown symbol, because the result is used directly as an index into the control
// values.
std::uint32_t Instance::PortIndex(const std::string& symbol) const {
    LilvNode* node = lilv_new_string(world_.Raw(), symbol.c_str());
    const LilvPort* port = lilv_plugin_get_port_by_symbol(world_.Plugin(), node);
    lilv_node_free(node);
    if (!port)
        throw std::runtime_error("no port " + symbol);
    return lilv_port_get_index(world_.Plugin(), port);
}

// The value is stored as given, without clamping or rounding, so tests can hand the plug-in values
// outside a port's range.
void Instance::Set(const std::string& symbol, float value) {
    controls_[PortIndex(symbol)] = value;
}

float Instance::Get(const std::string& symbol) const {
    return controls_[PortIndex(symbol)];
}

// The block sizes are repeated until the input is used up and the last block is cut to fit: 1, 100
// and 4999 over 10000 frames run as 1, 100, 4999, 1, 100, 4799. The list must not be empty and
// needs at least one size above 0.
std::vector<VarnelStereoFrame> Instance::Render(const std::vector<VarnelStereoFrame>& input,
                                                std::span<const std::uint32_t> blocks) {
    const std::uint32_t largest = *std::max_element(blocks.begin(), blocks.end());
    // Resizing may move the buffers, so the ports are connected anew afterwards on every call.
    for (auto& buffer : buffers_)
        buffer.assign(largest, 0.0f);
    for (std::uint32_t port = 0; port < 4; ++port)
        lilv_instance_connect_port(instance_, port, buffers_[port].data());

    std::vector<VarnelStereoFrame> output;
    output.reserve(input.size());
    std::size_t done = 0;
    for (std::size_t b = 0; done < input.size(); ++b) {
        const auto n = static_cast<std::uint32_t>(
            std::min<std::size_t>(blocks[b % blocks.size()], input.size() - done));
        for (std::uint32_t i = 0; i < n; ++i) {
            buffers_[0][i] = input[done + i].left;
            buffers_[1][i] = input[done + i].right;
        }
        lilv_instance_run(instance_, n);
        for (std::uint32_t i = 0; i < n; ++i)
            output.push_back({buffers_[2][i], buffers_[3][i]});
        done += n;
    }
    return output;
}

// Input and output of a channel share one buffer, so each run overwrites what it read. The ports
// stay connected this way until the next render. The block size must be above 0.
std::vector<VarnelStereoFrame> Instance::RenderInPlace(const std::vector<VarnelStereoFrame>& input,
                                                       std::uint32_t block) {
    buffers_[0].assign(block, 0.0f);
    buffers_[1].assign(block, 0.0f);
    lilv_instance_connect_port(instance_, kInLeftPort, buffers_[0].data());
    lilv_instance_connect_port(instance_, kInRightPort, buffers_[1].data());
    lilv_instance_connect_port(instance_, kOutLeftPort, buffers_[0].data());
    lilv_instance_connect_port(instance_, kOutRightPort, buffers_[1].data());
    std::vector<VarnelStereoFrame> output;
    for (std::size_t done = 0; done < input.size(); done += block) {
        const auto n =
            static_cast<std::uint32_t>(std::min<std::size_t>(block, input.size() - done));
        for (std::uint32_t i = 0; i < n; ++i) {
            buffers_[0][i] = input[done + i].left;
            buffers_[1][i] = input[done + i].right;
        }
        lilv_instance_run(instance_, n);
        for (std::uint32_t i = 0; i < n; ++i)
            output.push_back({buffers_[0][i], buffers_[1][i]});
    }
    return output;
}

// Called by lilv while a state is saved. It hands out a pointer into the control values together
// with the size and type, so the saved value is the host's and not one read back from the plug-in.
const void* Instance::GetPortValue(const char* symbol, void* self, std::uint32_t* size,
                                   std::uint32_t* type) {
    auto& instance = *static_cast<Instance*>(self);
    *size = sizeof(float);
    *type = instance.world_.Urids().Id(LV2_ATOM__Float);
    return &instance.controls_[instance.PortIndex(symbol)];
}

// Called by lilv for port values while a state is restored. Numbers may come as float, double or
// 32-bit integer, depending on how the state stores them, and are turned into the float a port
// needs. Type and size must both fit before the bytes are read.
void Instance::SetPortValue(const char* symbol, void* self, const void* value, std::uint32_t size,
                            std::uint32_t type) {
    auto& instance = *static_cast<Instance*>(self);
    UridMap& urids = instance.world_.Urids();
    float v = 0.0f;
    if (type == urids.Id(LV2_ATOM__Float) && size == sizeof(float))
        std::memcpy(&v, value, sizeof v);
    else if (type == urids.Id(LV2_ATOM__Double) && size == sizeof(double))
        v = static_cast<float>(*static_cast<const double*>(value));
    else if (type == urids.Id(LV2_ATOM__Int) && size == sizeof(std::int32_t))
        v = static_cast<float>(*static_cast<const std::int32_t*>(value));
    else
        throw std::runtime_error(std::string("port value of unknown type for ") + symbol);
    // Written to the host's array like an ordinary setting, so the plug-in takes it up at the next
    // run.
    instance.controls_[instance.PortIndex(symbol)] = v;
}

// Combines the port values, fetched through the callback, with what the plug-in saves itself. The
// four null directories mean that no place for files is offered.
StatePtr Instance::Save() {
    return StatePtr(lilv_state_new_from_instance(
        world_.Plugin(), instance_, world_.Urids().Map(), nullptr, nullptr, nullptr, nullptr,
        GetPortValue, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features_.data()));
}

void Instance::Restore(const LilvState* state) {
    lilv_state_restore(state, instance_, SetPortValue, this, 0, features_.data());
}

} // namespace varnel::lv2::test
