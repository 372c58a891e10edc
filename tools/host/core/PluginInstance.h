#pragma once

#include "varnel/plugin.h"

#include <cstdint>
#include <string>

namespace varnel::host {

class HostStream;
class TestHost;

// One plug-in object, created on construction and destroyed with this wrapper. Every method
// calls the object through its operation table, as a host does.
class PluginInstance {
public:
    // Throws HostError when the module returns no object.
    PluginInstance(VarnelCreatePlugInstanceFn entry, TestHost& host, std::intptr_t tag);
    ~PluginInstance();

    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    VarnelPlug* Raw() const { return plug_; }
    const VarnelPlugInfo& Info() const { return *plug_->Info; }

    std::intptr_t Request(std::int32_t code, std::int32_t index, std::intptr_t value) const;
    std::int32_t Parameter(std::int32_t index, std::int32_t value, std::int32_t flags) const;
    std::int32_t ReadParameter(std::int32_t index) const;
    void Render(VarnelStereoFrame* source, VarnelStereoFrame* destination,
                std::int32_t count) const;
    void Save(HostStream& stream) const;
    void Restore(HostStream& stream) const;
    // The name of a parameter as the host sees it (with the host's markup).
    std::string Name(std::int32_t index) const;
    std::u16string NamePath() const;

private:
    VarnelPlug* plug_ = nullptr;
};

} // namespace varnel::host
