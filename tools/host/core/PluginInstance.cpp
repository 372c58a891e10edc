/*
 * Forwards each call to the plug-in object that the module's entry function creates, through that
 * object's operation table. The constructor sets plug_ once, and every operation takes it as its
 * first argument until the destructor hands it to DestroyInstance. Reading and writing a parameter
 * share one operation told apart by flags, as saving and restoring share one told apart by a bool.
 */
#include "PluginInstance.h"

#include "HostStream.h"
#include "ModuleLoader.h"
#include "TestHost.h"

namespace varnel::host {

PluginInstance::PluginInstance(VarnelCreatePlugInstanceFn entry, TestHost& host, std::intptr_t tag)
    : plug_(entry(host.Raw(), tag)) {
    // A throwing constructor skips the destructor, which would otherwise go through the null
    // pointer.
    if (!plug_ || !plug_->Ops)
        throw HostError("the module created no plug-in object");
}

PluginInstance::~PluginInstance() {
    plug_->Ops->DestroyInstance(plug_);
}

std::intptr_t PluginInstance::Request(std::int32_t code, std::int32_t index,
                                      std::intptr_t value) const {
    return plug_->Ops->HandleRequest(plug_, code, index, value);
}

std::int32_t PluginInstance::Parameter(std::int32_t index, std::int32_t value,
                                       std::int32_t flags) const {
    return plug_->Ops->HandleParameter(plug_, index, value, flags);
}

std::int32_t PluginInstance::ReadParameter(std::int32_t index) const {
    return Parameter(index, 0, VARNEL_PF_READ);
}

void PluginInstance::Render(VarnelStereoFrame* source, VarnelStereoFrame* destination,
                            std::int32_t count) const {
    plug_->Ops->RenderBlock(plug_, source, destination, count);
}

void PluginInstance::Save(HostStream& stream) const {
    plug_->Ops->SaveRestoreState(plug_, stream.Raw(), true);
}

void PluginInstance::Restore(HostStream& stream) const {
    plug_->Ops->SaveRestoreState(plug_, stream.Raw(), false);
}

std::string PluginInstance::Name(std::int32_t index) const {
    // The module writes at most VARNEL_NAME_SIZE bytes; the rest of the buffer guards against
    // overruns.
    char buffer[256] = {};
    plug_->Ops->GetName(plug_, 0, index, 0, buffer);
    // Ends the string even if the module filled the whole buffer.
    buffer[sizeof buffer - 1] = '\0';
    return buffer;
}

std::u16string PluginInstance::NamePath() const {
    const char16_t* path = plug_->Ops->GetNamePath(plug_);
    // A string cannot be built from null, so no path becomes an empty one.
    return path ? std::u16string(path) : std::u16string();
}

} // namespace varnel::host
