#pragma once

#include "ModuleLoader.h"
#include "PluginInstance.h"
#include "TestHost.h"
#include "TestSignal.h"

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

using varnel::test::AllFinite;
using varnel::test::BitIdentical;
using varnel::test::TestSignal;

} // namespace varnel::lv2::test
