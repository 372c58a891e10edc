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
      capacity_(AnnouncedBlock(maxBlock)), splitter_(capacity_), fade_(sampleRate), dry_(capacity_),
      wet_(capacity_) {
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
    Announce(*plug);
    return plug;
}

void AdapterCore::Announce(const PluginInstance& plug) const {
    plug.Request(VARNEL_REQ_SAMPLE_RATE, 0, std::lround(sampleRate_));
    plug.Request(VARNEL_REQ_BLOCK_SIZE, 0, static_cast<std::intptr_t>(MaxBlock()));
    // The module grows its scratch block on the first block of a new length. A silent block
    // grows it here, off the audio thread, and leaves the filter and puncher untouched. (Not in
    // the render buffers: the audio thread may be using them.)
    std::vector<VarnelStereoFrame> silence(MaxBlock());
    std::vector<VarnelStereoFrame> out(MaxBlock());
    plug.Render(silence.data(), out.data(), static_cast<std::int32_t>(MaxBlock()));
}

void AdapterCore::Prepare(double sampleRate, std::uint32_t maxBlock) {
    sampleRate_ = sampleRate;
    splitter_ = BlockSplitter(AnnouncedBlock(maxBlock));
    fade_ = BypassFade(sampleRate);
    dry_.assign(splitter_.MaxChunk(), {});
    wet_.assign(splitter_.MaxChunk(), {});
    host_.SetTempBufferFrames(static_cast<std::int32_t>(MaxBlock()));
    Announce(*live_);
    // The fresh instance waiting for the next reset is made again at the new rate.
    if (freshReady_.load(std::memory_order_acquire)) {
        fresh_.reset();
        freshReady_.store(false, std::memory_order_release);
    }
    PrepareFresh();
}

void AdapterCore::StoreState(std::span<const std::uint8_t> state) const {
    for (int i = 0; i < ParameterCount(); ++i)
        SetParameter(i, StateWord(state, ParameterWord(i)));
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

void AdapterCore::Setup(double sampleRate, std::uint32_t maxBlock) {
    const std::uint32_t block = maxBlock == 0 ? capacity_ : std::min(maxBlock, capacity_);
    sampleRate_ = sampleRate;
    splitter_ = BlockSplitter(block);
    fade_ = BypassFade(sampleRate);
    live_->Request(VARNEL_REQ_SAMPLE_RATE, 0, std::lround(sampleRate));
    live_->Request(VARNEL_REQ_BLOCK_SIZE, 0, static_cast<std::intptr_t>(block));
    // As at construction: the scratch block grown for the new length, off the audio thread.
    std::fill(dry_.begin(), dry_.end(), VarnelStereoFrame{});
    live_->Render(dry_.data(), wet_.data(), static_cast<std::int32_t>(block));
    // The instance waiting for the next reset is made anew, at this rate and block.
    freshReady_.store(false, std::memory_order_release);
    fresh_.reset();
    PrepareFresh();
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

    if (fade_.Processing()) {
        // The input is not needed again: the module renders in place, which keeps one block
        // in the cache instead of two.
        live_->Render(dry_.data(), dry_.data(), static_cast<std::int32_t>(frames));
        for (std::uint32_t i = 0; i < frames; ++i) {
            outLeft[i] = dry_[i].left;
            outRight[i] = dry_[i].right;
        }
        return;
    }
    live_->Render(dry_.data(), wet_.data(), static_cast<std::int32_t>(frames));
    fade_.Mix(dry_.data(), wet_.data(), outLeft, outRight, frames);
}

} // namespace varnel::host
