#include "Adapter.h"

#include "Features.h"
#include "PortLayout.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>

#include <algorithm>
#include <cmath>

namespace varnel::lv2 {

namespace {

// The host's largest block, when it tells one through the options feature; 0 when it does not.
std::uint32_t MaxBlockOf(const LV2_Feature* const* features) {
    const auto* frames = static_cast<const std::int32_t*>(
        FindOption(features, LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int));
    return frames && *frames > 0 ? static_cast<std::uint32_t>(*frames) : 0;
}

} // namespace

Adapter::Adapter(double sampleRate, const std::string& bundlePath,
                 const LV2_Feature* const* features)
    : map_(FindMap(features)), core_(bundlePath, sampleRate, MaxBlockOf(features)),
      controls_(static_cast<std::size_t>(core_.ParameterCount()), nullptr),
      forwarded_(static_cast<std::size_t>(core_.ParameterCount())) {
    if (map_) {
        stateKey_ = map_->map(map_->handle, kStateKeyUri);
        chunkType_ = map_->map(map_->handle, LV2_ATOM__Chunk);
    }
    for (const host::ParameterInfo& p : core_.Catalog().All())
        forwarded_[static_cast<std::size_t>(p.index)].store(p.defaultValue,
                                                            std::memory_order_relaxed);
}

void Adapter::ConnectPort(std::uint32_t port, void* data) {
    switch (port) {
    case kInLeftPort:
        buffers_.inLeft = static_cast<const float*>(data);
        return;
    case kInRightPort:
        buffers_.inRight = static_cast<const float*>(data);
        return;
    case kOutLeftPort:
        buffers_.outLeft = static_cast<float*>(data);
        return;
    case kOutRightPort:
        buffers_.outRight = static_cast<float*>(data);
        return;
    default:
        break;
    }
    if (port == EnabledPort(core_.ParameterCount()))
        enabled_ = static_cast<const float*>(data);
    else if (port >= kFirstParameterPort && port - kFirstParameterPort < controls_.size())
        controls_[port - kFirstParameterPort] = static_cast<const float*>(data);
}

void Adapter::Activate() {
    core_.Activate();
}

std::optional<std::int32_t> Adapter::PortValue(std::size_t index) const {
    if (!controls_[index] || std::isnan(*controls_[index]))
        return std::nullopt;
    // The module takes any raw value, but a host's value outside the published range would only
    // be a host error, and the lengths grow exponentially beyond it.
    const host::ParameterInfo& p = core_.Catalog()[static_cast<int>(index)];
    return static_cast<std::int32_t>(std::lrint(
        std::clamp(*controls_[index], static_cast<float>(p.min), static_cast<float>(p.max))));
}

void Adapter::ForwardChangedPorts() {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const auto raw = PortValue(i);
        if (!raw || *raw == forwarded_[i].load(std::memory_order_relaxed))
            continue;
        forwarded_[i].store(*raw, std::memory_order_relaxed);
        core_.SetParameter(static_cast<int>(i), *raw);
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
    core_.Render(buffers_, frames, !enabled_ || *enabled_ > 0.5f);
}

LV2_State_Status Adapter::Save(LV2_State_Store_Function store, LV2_State_Handle handle) {
    if (!map_)
        return LV2_STATE_ERR_NO_FEATURE;
    host::StateBytes bytes = core_.SaveState();
    // A port the host changed since the last block has not reached the module yet; the state
    // says what the module will run with, so that a session saved right after a change and
    // opened again keeps it. (After a restore the module's own values stand, as in a run.)
    if (!adoptPorts_.load(std::memory_order_relaxed)) {
        for (std::size_t i = 0; i < controls_.size(); ++i) {
            const auto raw = PortValue(i);
            if (raw && *raw != forwarded_[i].load(std::memory_order_relaxed))
                host::SetStateWord(bytes, host::ParameterWord(static_cast<int>(i)), *raw);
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
    if (type != chunkType_ || !core_.RestoreState({static_cast<const std::uint8_t*>(data), size}))
        return LV2_STATE_ERR_BAD_TYPE;
    for (std::size_t i = 0; i < forwarded_.size(); ++i)
        forwarded_[i].store(core_.Parameter(static_cast<int>(i)), std::memory_order_relaxed);
    adoptPorts_.store(true, std::memory_order_relaxed);
    return LV2_STATE_SUCCESS;
}

} // namespace varnel::lv2
