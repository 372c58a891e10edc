// libFuzzer target on the module's restore path: any bytes a project file may hold are
// restored into a live instance, which must then render finite output.
#include "HostStream.h"
#include "ModuleLoader.h"
#include "PluginInstance.h"
#include "TestHost.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct Target {
    varnel::host::ModuleLoader module{varnel::host::ModuleLoader::DefaultModulePath()};
    varnel::host::TestHost host;
    std::unique_ptr<varnel::host::PluginInstance> plug;

    Target() {
        plug = std::make_unique<varnel::host::PluginInstance>(module.Entry(), host, 1);
        host.SetTempBufferFrames(kFrames);
        plug->Request(VARNEL_REQ_BLOCK_SIZE, 0, kFrames);
        plug->Request(VARNEL_REQ_SAMPLE_RATE, 0, 48000);
    }
    static constexpr std::int32_t kFrames = 64;
};

Target* target = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Lives until the process ends: libFuzzer has no tear-down hook.
    static Target instance;
    target = &instance;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    varnel::host::MemoryStream stream(std::vector<std::uint8_t>(data, data + size));
    target->plug->Restore(stream);
    // Also as a host that saves right after loading a project.
    varnel::host::MemoryStream saved;
    target->plug->Save(saved);

    std::vector<VarnelStereoFrame> block(Target::kFrames);
    std::uint32_t noise = 12345;
    for (auto& frame : block) {
        noise = noise * 1664525u + 1013904223u;
        frame.left = static_cast<float>(noise >> 8) / 8388608.0f - 1.0f;
        frame.right = -frame.left;
    }
    target->plug->Render(block.data(), block.data(), Target::kFrames);
    for (const auto& frame : block) {
        if (!std::isfinite(frame.left) || !std::isfinite(frame.right))
            std::abort();
    }
    return 0;
}
