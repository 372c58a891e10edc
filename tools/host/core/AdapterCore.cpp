#include "AdapterCore.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace varnel::host {

namespace {

std::uint32_t AnnouncedBlock(std::uint32_t maxBlock) {
    return maxBlock == 0 ? AdapterCore::kDefaultMaxBlock
                         : std::min(maxBlock, AdapterCore::kMaxAnnouncedBlock);
}

} // namespace

AdapterCore::AdapterCore(const std::string& bundleFolder, double sampleRate, std::uint32_t maxBlock)
    : runtime_(BundleFile(bundleFolder, RuntimeLibrary::kFileName)),
      module_(BundleFile(bundleFolder, ModuleLoader::kFileName)), sampleRate_(sampleRate),
      splitter_(AnnouncedBlock(maxBlock)), fade_(sampleRate), dry_(splitter_.MaxChunk()),
      wet_(splitter_.MaxChunk()) {
    // A plug-in standard's host has no windows to offer the module; 0 keeps its menus
    // unparented.
    host_.SetMainWindow(0);
    // The host's shared buffer exists before the instance, as in a host that owns it.
    host_.SetTempBufferFrames(static_cast<std::int32_t>(MaxBlock()));
    live_ = MakeInstance();
    current_.store(live_.get(), std::memory_order_release);
    catalog_.emplace(*live_, host_);
    // The texts are read; nothing the module tells the host later needs keeping, and keeping it
    // would allocate on whatever thread the module calls from.
    host_.SetRecording(Recording::None);
    PrepareFresh();
}

std::unique_ptr<PluginInstance> AdapterCore::MakeInstance() {
    auto plug = std::make_unique<PluginInstance>(module_.Entry(), host_,
                                                 reinterpret_cast<std::intptr_t>(this));
    plug->Request(VARNEL_REQ_SAMPLE_RATE, 0, std::lround(sampleRate_));
    plug->Request(VARNEL_REQ_BLOCK_SIZE, 0, static_cast<std::intptr_t>(MaxBlock()));
    // The module grows its scratch block on the first block of a new length. A silent block
    // grows it here, off the audio thread, and leaves the filter and puncher untouched. (Not in
    // the render buffers: the audio thread may be using them.)
    std::vector<VarnelStereoFrame> silence(MaxBlock());
    std::vector<VarnelStereoFrame> out(MaxBlock());
    plug->Render(silence.data(), out.data(), static_cast<std::int32_t>(MaxBlock()));
    return plug;
}

void AdapterCore::SetParameter(int index, std::int32_t raw) const {
    Plug().Parameter(index, raw, VARNEL_PF_STORE);
}

void AdapterCore::Activate() {
    Reset();
    PrepareFresh();
}

bool AdapterCore::Reset() {
    fade_.Restart();
    if (!freshReady_.load(std::memory_order_acquire)) {
        live_->Request(VARNEL_REQ_RESET, 0, 0);
        return false;
    }
    // The module's reset restarts the puncher only; its filters would keep the earlier audio.
    // A fresh instance with the same values has nothing of it. (Its state would carry them too,
    // but the module allocates to save and restore one.) A value that the module derives from a
    // later one (Impact from Relation) is stored again once the later one is in.
    const int count = ParameterCount();
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < count; ++i) {
            const std::int32_t value = live_->ReadParameter(i);
            if (pass == 0 || fresh_->ReadParameter(i) != value)
                fresh_->Parameter(i, value, VARNEL_PF_STORE);
        }
    }
    retired_ = std::move(live_);
    live_ = std::move(fresh_);
    current_.store(live_.get(), std::memory_order_release);
    freshReady_.store(false, std::memory_order_release);
    return true;
}

void AdapterCore::PrepareFresh() {
    retired_.reset();
    if (!freshReady_.load(std::memory_order_acquire)) {
        fresh_ = MakeInstance();
        freshReady_.store(true, std::memory_order_release);
    }
}

void AdapterCore::RenderChunk(const StereoBuffers& buffers, std::uint32_t offset,
                              std::uint32_t frames) {
    const float* inLeft = buffers.inLeft + offset;
    const float* inRight = buffers.inRight + offset;
    float* outLeft = buffers.outLeft + offset;
    float* outRight = buffers.outRight + offset;

    if (fade_.Bypassed()) {
        // The input to the bit, and the module rests.
        if (outLeft != inLeft)
            std::copy_n(inLeft, frames, outLeft);
        if (outRight != inRight)
            std::copy_n(inRight, frames, outRight);
        return;
    }

    // The input is read before any output is written, so in-place buffers are safe.
    for (std::uint32_t i = 0; i < frames; ++i)
        dry_[i] = {inLeft[i], inRight[i]};
    live_->Render(dry_.data(), wet_.data(), static_cast<std::int32_t>(frames));

    if (fade_.Processing()) {
        for (std::uint32_t i = 0; i < frames; ++i) {
            outLeft[i] = wet_[i].left;
            outRight[i] = wet_[i].right;
        }
        return;
    }
    fade_.Mix(dry_.data(), wet_.data(), outLeft, outRight, frames);
}

} // namespace varnel::host
