// The plug-in's binary surface: its descriptor, the C callbacks and the state interface. The
// user interface has a binary of its own (Lv2UiEntry.cpp), so that a host that only processes
// loads nothing of the editor. Nothing that LV2 calls lets an exception through.
#include "Adapter.h"
#include "Guarded.h"
#include "PortLayout.h"

#include <memory>
#include <string_view>

namespace varnel::lv2 {

namespace {

// The handle is the pointer that Instantiate returned, cast back unchecked: it must not be null
// and is good only until Cleanup.
Adapter& From(LV2_Handle instance) {
    return *static_cast<Adapter*>(instance);
}

LV2_Handle Instantiate(const LV2_Descriptor*, double sampleRate, const char* bundlePath,
                       const LV2_Feature* const* features) {
    return host::Guarded<LV2_Handle>("quillon.lv2", nullptr, [&] {
        return new Adapter(sampleRate, bundlePath ? bundlePath : ".", features);
    });
}

void ConnectPort(LV2_Handle instance, std::uint32_t port, void* data) {
    From(instance).ConnectPort(port, data);
}

void Activate(LV2_Handle instance) {
    From(instance).Activate();
}

void Run(LV2_Handle instance, std::uint32_t frames) {
    From(instance).Run(frames);
}

// Adapter has no counterpart to Activate, so nothing is undone here; its plug-in object lives on
// until Cleanup.
void Deactivate(LV2_Handle) {}

void Cleanup(LV2_Handle instance) {
    delete static_cast<Adapter*>(instance);
}

LV2_State_Status Save(LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle,
                      std::uint32_t, const LV2_Feature* const*) {
    try {
        return From(instance).Save(store, handle);
    } catch (...) {
        return LV2_STATE_ERR_UNKNOWN;
    }
}

LV2_State_Status Restore(LV2_Handle instance, LV2_State_Retrieve_Function retrieve,
                         LV2_State_Handle handle, std::uint32_t, const LV2_Feature* const*) {
    try {
        return From(instance).Restore(retrieve, handle);
    } catch (...) {
        return LV2_STATE_ERR_UNKNOWN;
    }
}

// The table is static because the host uses the pointer after this returns. Null tells it that the
// extension is not offered. The uri itself must not be null, as string_view reads it up to its
// terminator.
const void* ExtensionData(const char* uri) {
    static const LV2_State_Interface state = {Save, Restore};
    if (std::string_view(uri) == LV2_STATE__interface)
        return &state;
    return nullptr;
}

const LV2_Descriptor descriptor = {
    kPluginUri, Instantiate, ConnectPort, Activate, Run, Deactivate, Cleanup, ExtensionData,
};

} // namespace

} // namespace varnel::lv2

// Exported under its unmangled name, by which a host looks it up. The host counts index up from 0
// until it gets null, so index 1 ends the list.
extern "C" __attribute__((visibility("default"))) const LV2_Descriptor*
lv2_descriptor(std::uint32_t index) {
    return index == 0 ? &varnel::lv2::descriptor : nullptr;
}
