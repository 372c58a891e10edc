#pragma once

#include "BlockSplitter.h"
#include "BypassFade.h"
#include "ModuleLoader.h"
#include "ParameterCatalog.h"
#include "PluginInstance.h"
#include "StateBlob.h"
#include "TestHost.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace varnel::host {

// A host's stereo float buffers for one block; input and output may be the same.
struct StereoBuffers {
    const float* inLeft = nullptr;
    const float* inRight = nullptr;
    float* outLeft = nullptr;
    float* outRight = nullptr;
};

// What one plug-in instance of any standard does with the module: the runtime library and the
// module loaded from the bundle's folder, one instance on a host of its own, parameters set as
// raw values, stereo blocks rendered in chunks of the announced size with the bypass fade, and
// the state. The standard's adapter only maps its own calls onto this.
class AdapterCore {
public:
    // The announced block size when the host gives no maximum; longer blocks are split.
    static constexpr std::uint32_t kDefaultMaxBlock = 4096;
    // The largest block the module is asked to take; hosts announcing more get split blocks.
    static constexpr std::uint32_t kMaxAnnouncedBlock = 16384;

    // maxBlock 0: the default. Throws HostError on any failure to load the module or to create
    // its instance.
    AdapterCore(const std::string& bundleFolder, double sampleRate, std::uint32_t maxBlock);

    const ParameterCatalog& Catalog() const { return *catalog_; }
    int ParameterCount() const { return static_cast<int>(catalog_->All().size()); }
    std::uint32_t MaxBlock() const { return splitter_.MaxChunk(); }
    const PluginInstance& Plug() const { return *current_.load(std::memory_order_acquire); }

    // [audio thread] Stores a raw value as host automation does.
    void SetParameter(int index, std::int32_t raw) const;
    std::int32_t Parameter(int index) const { return Plug().ReadParameter(index); }

    // The next output is that of a fresh instance with the same parameters (the filters and the
    // puncher hold nothing of earlier audio), starting at the bypass state of the next block
    // without a fade. Not on the audio thread: it prepares the fresh instance for the next time.
    void Activate();
    // [audio thread] Activate's reset alone: swaps in the fresh instance prepared earlier, given
    // the values of the one it replaces, and allocates nothing. Without a prepared
    // instance (a second reset before PrepareFresh) only the puncher restarts; false then.
    bool Reset();
    // Not on the audio thread, nor at the same time as Reset: makes the fresh instance that the
    // next Reset swaps in, and lets the one it replaced go.
    void PrepareFresh();

    // [audio thread] Renders a block. A chunk starts at every change point, and atChunk(offset)
    // is called before each chunk is rendered, so that the changes at that offset reach the
    // module first. Allocates nothing and takes no lock.
    template <typename AtChunk>
    void Render(const StereoBuffers& buffers, std::uint32_t frames, bool enabled,
                std::span<const std::uint32_t> changePoints, AtChunk&& atChunk) {
        fade_.Target(enabled);
        splitter_.Split(frames, changePoints, [&](std::uint32_t offset, std::uint32_t length) {
            atChunk(offset);
            RenderChunk(buffers, offset, length);
        });
    }
    void Render(const StereoBuffers& buffers, std::uint32_t frames, bool enabled) {
        Render(buffers, frames, enabled, {}, [](std::uint32_t) {});
    }

    // Throws HostError when the module saves anything but a state.
    StateBytes SaveState() const { return host::SaveState(Plug()); }
    // Refuses anything but a state of this module, changing nothing.
    bool RestoreState(std::span<const std::uint8_t> state) const {
        return host::RestoreState(Plug(), state);
    }

private:
    // An instance as the host sets it up: its rate, its block size, and its scratch grown.
    std::unique_ptr<PluginInstance> MakeInstance();
    void RenderChunk(const StereoBuffers& buffers, std::uint32_t offset, std::uint32_t frames);

    RuntimeLibrary runtime_;
    ModuleLoader module_;
    TestHost host_;
    double sampleRate_;
    // The instance that renders, the fresh one waiting for the next reset, and the one a reset
    // replaced (let go off the audio thread). current_ is the live one for every thread.
    std::unique_ptr<PluginInstance> live_;
    std::unique_ptr<PluginInstance> fresh_;
    std::unique_ptr<PluginInstance> retired_;
    std::atomic<PluginInstance*> current_{nullptr};
    std::atomic<bool> freshReady_{false};
    std::optional<ParameterCatalog> catalog_; // asked of the fresh instance
    BlockSplitter splitter_;
    BypassFade fade_;
    std::vector<VarnelStereoFrame> dry_;
    std::vector<VarnelStereoFrame> wet_;
};

} // namespace varnel::host
