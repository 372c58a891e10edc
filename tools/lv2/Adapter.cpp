#include "Adapter.h"

#include "Features.h"
#include "HostStream.h"
#include "PortLayout.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace varnel::lv2 {

namespace {

constexpr std::uint32_t kStateSize = 52;

// The state is a zero word, then each parameter's raw value as a little-endian int32.
void StoreStateValue(std::vector<std::uint8_t>& state, std::size_t index, std::int32_t value) {
    if (4 + 4 * index + 4 > state.size())
        return;
    const auto v = static_cast<std::uint32_t>(value);
    for (std::size_t b = 0; b < 4; ++b)
        state[4 + 4 * index + b] = static_cast<std::uint8_t>(v >> (8 * b));
}

// The host's largest block, when it tells one through the options feature.
std::uint32_t MaxBlockFromOptions(const LV2_Options_Option* options, LV2_URID_Map* map) {
    if (!options || !map)
        return 0;
    const LV2_URID maxBlock = map->map(map->handle, LV2_BUF_SIZE__maxBlockLength);
    const LV2_URID intType = map->map(map->handle, LV2_ATOM__Int);
    for (; options->key != 0; ++options) {
        if (options->key == maxBlock && options->type == intType && options->value) {
            const std::int32_t frames = *static_cast<const std::int32_t*>(options->value);
            return frames > 0 ? static_cast<std::uint32_t>(frames) : 0;
        }
    }
    return 0;
}

} // namespace

RuntimeLibrary::RuntimeLibrary(const std::string& path)
    : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) {
        const char* error = dlerror();
        throw host::HostError("cannot load " + path + ": " + (error ? error : "unknown error"));
    }
}

RuntimeLibrary::~RuntimeLibrary() {
    dlclose(handle_);
}

Adapter::Adapter(double sampleRate, const std::string& bundlePath,
                 const LV2_Feature* const* features)
    : runtime_((std::filesystem::path(bundlePath) / "libvarnel_platform.so").string()),
      module_((std::filesystem::path(bundlePath) / "VarnelPlug_x64.so").string()) {
    map_ = static_cast<LV2_URID_Map*>(const_cast<void*>(FindFeature(features, LV2_URID__map)));
    if (map_) {
        stateKey_ = map_->map(map_->handle, kStateKeyUri);
        chunkType_ = map_->map(map_->handle, LV2_ATOM__Chunk);
    }
    const auto* options =
        static_cast<const LV2_Options_Option*>(FindFeature(features, LV2_OPTIONS__options));
    if (const std::uint32_t frames = MaxBlockFromOptions(options, map_))
        maxBlock_ = std::min(frames, kMaxAnnouncedBlock);

    // An LV2 host has no windows to offer the module; 0 keeps its menus unparented.
    host_.SetMainWindow(0);
    // The host's shared buffer exists before the instance, as in a host that owns it.
    host_.SetTempBufferFrames(static_cast<std::int32_t>(maxBlock_));
    plug_ = std::make_unique<host::PluginInstance>(module_.Entry(), host_,
                                                   reinterpret_cast<std::intptr_t>(this));
    plug_->Request(VARNEL_REQ_SAMPLE_RATE, 0, std::lround(sampleRate));
    plug_->Request(VARNEL_REQ_BLOCK_SIZE, 0, static_cast<std::intptr_t>(maxBlock_));

    dry_.resize(maxBlock_);
    wet_.resize(maxBlock_);
    // The module grows its scratch block on the first block of a new length. A silent block
    // grows it here, off the audio thread, and leaves the filter and puncher untouched.
    plug_->Render(dry_.data(), wet_.data(), static_cast<std::int32_t>(maxBlock_));

    parameters_ = ReadParameters(*plug_);
    controls_.assign(parameters_.size(), nullptr);
    forwarded_ = std::vector<std::atomic<std::int32_t>>(parameters_.size());
    for (std::size_t i = 0; i < parameters_.size(); ++i)
        forwarded_[i].store(parameters_[i].value, std::memory_order_relaxed);
    fadeFrames_ = std::max<std::uint32_t>(
        1, static_cast<std::uint32_t>(std::lround(sampleRate * kBypassFadeSeconds)));
}

void Adapter::ConnectPort(std::uint32_t port, void* data) {
    switch (port) {
    case kInLeftPort:
    case kInRightPort:
        audioIn_[port - kInLeftPort] = static_cast<const float*>(data);
        return;
    case kOutLeftPort:
    case kOutRightPort:
        audioOut_[port - kOutLeftPort] = static_cast<float*>(data);
        return;
    default:
        break;
    }
    if (port == EnabledPort(static_cast<std::int32_t>(parameters_.size())))
        enabled_ = static_cast<const float*>(data);
    else if (port >= kFirstParameterPort && port - kFirstParameterPort < controls_.size())
        controls_[port - kFirstParameterPort] = static_cast<const float*>(data);
}

void Adapter::Activate() {
    plug_->Request(VARNEL_REQ_RESET, 0, 0);
    // The first run after activation starts at the bypass port's value, without a fade.
    fadeStarted_ = false;
}

std::optional<std::int32_t> Adapter::PortValue(std::size_t index) const {
    if (!controls_[index] || std::isnan(*controls_[index]))
        return std::nullopt;
    // The module takes any raw value, but a host's value outside the published range would only
    // be a host error, and the lengths grow exponentially beyond it.
    const ParameterRange& range = parameters_[index];
    return static_cast<std::int32_t>(std::lrint(std::clamp(
        *controls_[index], static_cast<float>(range.minimum), static_cast<float>(range.maximum))));
}

void Adapter::ForwardChangedPorts() {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const auto raw = PortValue(i);
        if (!raw || *raw == forwarded_[i].load(std::memory_order_relaxed))
            continue;
        forwarded_[i].store(*raw, std::memory_order_relaxed);
        plug_->Parameter(static_cast<std::int32_t>(i), *raw, VARNEL_PF_STORE);
    }
}

void Adapter::AdoptPortValues() {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        if (const auto raw = PortValue(i))
            forwarded_[i].store(*raw, std::memory_order_relaxed);
    }
    adoptPorts_.store(false, std::memory_order_relaxed);
}

void Adapter::Run(std::uint32_t frames) {
    if (adoptPorts_.load(std::memory_order_relaxed))
        AdoptPortValues();
    else
        ForwardChangedPorts();
    const bool enabled = !enabled_ || *enabled_ > 0.5f;
    if (!fadeStarted_) {
        fadePosition_ = enabled ? fadeFrames_ : 0;
        fadeStarted_ = true;
    }
    for (std::uint32_t offset = 0; offset < frames; offset += maxBlock_)
        RenderChunk(offset, std::min(maxBlock_, frames - offset), enabled);
}

void Adapter::RenderChunk(std::uint32_t offset, std::uint32_t frames, bool enabled) {
    const float* inLeft = audioIn_[0] + offset;
    const float* inRight = audioIn_[1] + offset;
    float* outLeft = audioOut_[0] + offset;
    float* outRight = audioOut_[1] + offset;

    if (!enabled && fadePosition_ == 0) {
        // Fully bypassed: the input to the bit, and the module rests.
        if (outLeft != inLeft)
            std::copy_n(inLeft, frames, outLeft);
        if (outRight != inRight)
            std::copy_n(inRight, frames, outRight);
        return;
    }

    // The input is read before any output is written, so in-place buffers are safe.
    for (std::uint32_t i = 0; i < frames; ++i)
        dry_[i] = {inLeft[i], inRight[i]};
    plug_->Render(dry_.data(), wet_.data(), static_cast<std::int32_t>(frames));

    if (enabled && fadePosition_ == fadeFrames_) {
        for (std::uint32_t i = 0; i < frames; ++i) {
            outLeft[i] = wet_[i].left;
            outRight[i] = wet_[i].right;
        }
        return;
    }
    // A linear crossfade between input and output; its ends are exact (gain 1 gives the wet
    // signal, gain 0 the input), so a finished fade matches the plain paths above.
    const float step = 1.0f / static_cast<float>(fadeFrames_);
    for (std::uint32_t i = 0; i < frames; ++i) {
        if (enabled && fadePosition_ < fadeFrames_)
            ++fadePosition_;
        else if (!enabled && fadePosition_ > 0)
            --fadePosition_;
        const float wetGain =
            fadePosition_ == fadeFrames_ ? 1.0f : static_cast<float>(fadePosition_) * step;
        const float dryGain = 1.0f - wetGain;
        outLeft[i] = wet_[i].left * wetGain + dry_[i].left * dryGain;
        outRight[i] = wet_[i].right * wetGain + dry_[i].right * dryGain;
    }
}

LV2_State_Status Adapter::Save(LV2_State_Store_Function store, LV2_State_Handle handle) {
    if (!map_)
        return LV2_STATE_ERR_NO_FEATURE;
    host::MemoryStream stream;
    plug_->Save(stream);
    if (stream.Bytes().size() != kStateSize)
        return LV2_STATE_ERR_UNKNOWN;
    std::vector<std::uint8_t> bytes = stream.Bytes();
    // A port the host changed since the last block has not reached the module yet; the state
    // says what the module will run with, so that a session saved right after a change and
    // opened again keeps it. (After a restore the module's own values stand, as in a run.)
    if (!adoptPorts_.load(std::memory_order_relaxed)) {
        for (std::size_t i = 0; i < controls_.size(); ++i) {
            const auto raw = PortValue(i);
            if (raw && *raw != forwarded_[i].load(std::memory_order_relaxed))
                StoreStateValue(bytes, i, *raw);
        }
    }
    return store(handle, stateKey_, bytes.data(), bytes.size(), chunkType_,
                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Adapter::Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) {
    if (!map_)
        return LV2_STATE_ERR_NO_FEATURE;
    std::size_t size = 0;
    std::uint32_t type = 0;
    std::uint32_t flags = 0;
    const void* data = retrieve(handle, stateKey_, &size, &type, &flags);
    if (!data)
        return LV2_STATE_ERR_NO_PROPERTY;
    if (type != chunkType_ || size != kStateSize)
        return LV2_STATE_ERR_BAD_TYPE;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    host::MemoryStream stream(std::vector<std::uint8_t>(bytes, bytes + size));
    plug_->Restore(stream);
    for (std::size_t i = 0; i < parameters_.size(); ++i)
        forwarded_[i].store(plug_->ReadParameter(static_cast<std::int32_t>(i)),
                            std::memory_order_relaxed);
    adoptPorts_.store(true, std::memory_order_relaxed);
    return LV2_STATE_SUCCESS;
}

} // namespace varnel::lv2
