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
      module_(BundleFile(bundleFolder, ModuleLoader::kFileName)),
      splitter_(AnnouncedBlock(maxBlock)), fade_(sampleRate), dry_(splitter_.MaxChunk()),
      wet_(splitter_.MaxChunk()) {
    // A plug-in standard's host has no windows to offer the module; 0 keeps its menus
    // unparented.
    host_.SetMainWindow(0);
    // The host's shared buffer exists before the instance, as in a host that owns it.
    host_.SetTempBufferFrames(static_cast<std::int32_t>(MaxBlock()));
    plug_ = std::make_unique<PluginInstance>(module_.Entry(), host_,
                                             reinterpret_cast<std::intptr_t>(this));
    Announce(sampleRate);
    catalog_.emplace(*plug_, host_);
}

void AdapterCore::Announce(double sampleRate) {
    plug_->Request(VARNEL_REQ_SAMPLE_RATE, 0, std::lround(sampleRate));
    plug_->Request(VARNEL_REQ_BLOCK_SIZE, 0, static_cast<std::intptr_t>(MaxBlock()));
    // The module grows its scratch block on the first block of a new length. A silent block
    // grows it here, off the audio thread, and leaves the filter and puncher untouched.
    std::fill(dry_.begin(), dry_.end(), VarnelStereoFrame{});
    plug_->Render(dry_.data(), wet_.data(), static_cast<std::int32_t>(MaxBlock()));
}

void AdapterCore::Prepare(double sampleRate, std::uint32_t maxBlock) {
    splitter_ = BlockSplitter(AnnouncedBlock(maxBlock));
    fade_ = BypassFade(sampleRate);
    dry_.assign(splitter_.MaxChunk(), {});
    wet_.assign(splitter_.MaxChunk(), {});
    host_.SetTempBufferFrames(static_cast<std::int32_t>(MaxBlock()));
    Announce(sampleRate);
}

void AdapterCore::SetParameter(int index, std::int32_t raw) const {
    plug_->Parameter(index, raw, VARNEL_PF_STORE);
}

void AdapterCore::StoreState(std::span<const std::uint8_t> state) const {
    for (int i = 0; i < ParameterCount(); ++i)
        SetParameter(i, StateWord(state, ParameterWord(i)));
}

void AdapterCore::Activate() {
    plug_->Request(VARNEL_REQ_RESET, 0, 0);
    fade_.Restart();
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
        plug_->Render(dry_.data(), dry_.data(), static_cast<std::int32_t>(frames));
        for (std::uint32_t i = 0; i < frames; ++i) {
            outLeft[i] = dry_[i].left;
            outRight[i] = dry_[i].right;
        }
        return;
    }
    plug_->Render(dry_.data(), wet_.data(), static_cast<std::int32_t>(frames));
    fade_.Mix(dry_.data(), wet_.data(), outLeft, outRight, frames);
}

} // namespace varnel::host
