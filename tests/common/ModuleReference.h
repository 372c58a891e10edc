#pragma once

#include "HostStream.h"
#include "ModuleLoader.h"
#include "PluginInstance.h"
#include "TestHost.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// The module itself, loaded from an adapter's folder after that folder's runtime library (as the
// adapters load them) and driven directly through its interface: what an adapter's output must
// equal.
namespace varnel::test {

class ModuleReference {
public:
    ModuleReference(const std::string& folder, double sampleRate, std::int32_t blockSize)
        : runtime_(host::BundleFile(folder, host::RuntimeLibrary::kFileName)),
          module_(host::BundleFile(folder, host::ModuleLoader::kFileName)) {
        host_.SetTempBufferFrames(blockSize);
        plug_ = std::make_unique<host::PluginInstance>(module_.Entry(), host_, 1);
        plug_->Request(VARNEL_REQ_SAMPLE_RATE, 0, std::lround(sampleRate));
        plug_->Request(VARNEL_REQ_BLOCK_SIZE, 0, blockSize);
    }

    void Store(std::int32_t index, std::int32_t value) {
        plug_->Parameter(index, value, VARNEL_PF_STORE);
    }
    std::int32_t Read(std::int32_t index) const { return plug_->ReadParameter(index); }

    // The input rendered in blocks of the given lengths, in turn.
    std::vector<VarnelStereoFrame> Render(const std::vector<VarnelStereoFrame>& input,
                                          std::span<const std::uint32_t> blocks) {
        std::vector<VarnelStereoFrame> in = input;
        std::vector<VarnelStereoFrame> out(input.size());
        std::size_t done = 0;
        for (std::size_t b = 0; done < input.size(); ++b) {
            const auto n = std::min<std::size_t>(blocks[b % blocks.size()], input.size() - done);
            plug_->Render(in.data() + done, out.data() + done, static_cast<std::int32_t>(n));
            done += n;
        }
        return out;
    }
    // One RenderBlock call, as a host of the module's interface makes it.
    void RenderBlock(VarnelStereoFrame* source, VarnelStereoFrame* destination,
                     std::int32_t frames) {
        plug_->Render(source, destination, frames);
    }

    std::vector<std::uint8_t> State() const {
        host::MemoryStream stream;
        plug_->Save(stream);
        return stream.Bytes();
    }
    void Restore(const std::vector<std::uint8_t>& state) {
        host::MemoryStream stream(state);
        plug_->Restore(stream);
    }

private:
    // In this order: the instance goes before the module, the module before its runtime.
    host::RuntimeLibrary runtime_;
    host::ModuleLoader module_;
    host::TestHost host_;
    std::unique_ptr<host::PluginInstance> plug_;
};

} // namespace varnel::test
