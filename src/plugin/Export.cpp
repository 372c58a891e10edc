// The module's one export, and its load and unload steps.
#include "platform/Lifetime.h"
#include "plugin/PlugHelper.h"
#include "plugin/TestPlug.h"

#include <memory>

namespace {

// Static construction and destruction of the shared object are the module's load and unload.
struct ModuleLifetime {
    ModuleLifetime() {
        varnel::platform::EndRuntimeWithModule();
        varnel::ModuleLoad();
    }
    ~ModuleLifetime() { varnel::ModuleUnload(); }
};

const ModuleLifetime moduleLifetime;

} // namespace

extern "C" VARNEL_EXPORT VarnelPlug* CreatePlugInstance(VarnelHost* host, intptr_t tag) {
    if (!host || !host->Ops)
        return nullptr;
    // A failed construction has already undone itself; a C host gets NULL instead of an
    // exception it could not catch.
    try {
        auto plug = std::make_unique<varnel::TTestPlug>(host, tag);
        plug->ConstructionFinished();
        return plug.release()->Public();
    } catch (...) {
        return nullptr;
    }
}
