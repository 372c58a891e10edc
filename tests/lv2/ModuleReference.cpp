/*
 * Drives the bundle's module directly, without the LV2 adapter, to produce the samples and state
 * bytes the tests compare with. The constructor loads the module, creates an instance and sends it
 * the sample rate and block size. Storing, rendering, saving and restoring then all act on that
 * one instance, so each call continues from where the last one left it.
 */
#include "ModuleReference.h"

#include "HostStream.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace varnel::lv2::test {

std::shared_ptr<host::ModuleLoader> BundleModule() {
    // The runtime library first, as the adapter loads it, so that both use the same copy. It
    // stays loaded for the life of the process.
    static void* const runtime =
        dlopen(QUILLON_LV2_BUNDLE "/libvarnel_platform.so", RTLD_NOW | RTLD_LOCAL);
    if (!runtime)
        throw host::HostError("cannot load the bundle's runtime library");
    return std::make_shared<host::ModuleLoader>(QUILLON_LV2_BUNDLE "/VarnelPlug_x64.so");
}

ModuleReference::ModuleReference(double sampleRate, std::int32_t blockSize)
    : module_(BundleModule()) {
    host_.SetTempBufferFrames(blockSize);
    plug_ = std::make_unique<host::PluginInstance>(module_->Entry(), host_, 1);
    // The request carries a whole number, so the rate is rounded to the nearest hertz.
    plug_->Request(VARNEL_REQ_SAMPLE_RATE, 0, std::lround(sampleRate));
    plug_->Request(VARNEL_REQ_BLOCK_SIZE, 0, blockSize);
}

void ModuleReference::Store(std::int32_t index, std::int32_t value) {
    plug_->Parameter(index, value, VARNEL_PF_STORE);
}

std::int32_t ModuleReference::Read(std::int32_t index) const {
    return plug_->ReadParameter(index);
}

std::vector<VarnelStereoFrame> ModuleReference::Render(const std::vector<VarnelStereoFrame>& input,
                                                       std::span<const std::uint32_t> blocks) {
    std::vector<VarnelStereoFrame> in = input;
    std::vector<VarnelStereoFrame> out(input.size());
    std::size_t done = 0;
    for (std::size_t b = 0; done < input.size(); ++b) {
        // Sizes repeat in a cycle and the last block is cut to what is left: 1000 frames at {512}
        // run as 512 and 488. The list must not be empty, since its size is the divisor.
        const auto n = std::min<std::size_t>(blocks[b % blocks.size()], input.size() - done);
        plug_->Render(in.data() + done, out.data() + done, static_cast<std::int32_t>(n));
        done += n;
    }
    return out;
}

std::vector<std::uint8_t> ModuleReference::State() const {
    host::MemoryStream stream;
    plug_->Save(stream);
    return stream.Bytes();
}

void ModuleReference::Restore(const std::vector<std::uint8_t>& state) {
    host::MemoryStream stream(state);
    plug_->Restore(stream);
}

} // namespace varnel::lv2::test
