#pragma once

#include "ModuleLoader.h"
#include "PluginInstance.h"
#include "TestHost.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// The module itself, driven as tools/host drives it, from the bundle's own copy: what the
// adapter's output must equal.
namespace varnel::lv2::test {

class ModuleReference {
public:
    ModuleReference(double sampleRate, std::int32_t blockSize);

    void Store(std::int32_t index, std::int32_t value);
    std::int32_t Read(std::int32_t index) const;
    std::vector<VarnelStereoFrame> Render(const std::vector<VarnelStereoFrame>& input,
                                          std::span<const std::uint32_t> blocks);
    std::vector<std::uint8_t> State() const;
    void Restore(const std::vector<std::uint8_t>& state);

private:
    std::shared_ptr<host::ModuleLoader> module_;
    host::TestHost host_;
    std::unique_ptr<host::PluginInstance> plug_;
};

// The module from the bundle, after the bundle's runtime library, as the adapter loads them.
std::shared_ptr<host::ModuleLoader> BundleModule();

// Two channels of tones and noise with stretches of exact silence that no common block size
// divides, so that the module's per-block silence test tells block sizes apart.
std::vector<VarnelStereoFrame> TestSignal(std::size_t frames, double sampleRate);

bool BitIdentical(const std::vector<VarnelStereoFrame>& a, const std::vector<VarnelStereoFrame>& b);
bool AllFinite(const std::vector<VarnelStereoFrame>& frames);

} // namespace varnel::lv2::test
