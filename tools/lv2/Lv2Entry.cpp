// The LV2 binary surface: the plug-in's and the user interface's descriptors, their C callbacks,
// the state and idle interfaces. Nothing that
// LV2 calls lets an exception through.
#include "Adapter.h"
#include "PortLayout.h"
#include "UiAdapter.h"

#include <cstdio>
#include <exception>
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
    // Adapter's constructor throws when the module cannot be loaded. The host calls through a C
    // interface, so the reason goes to stderr and a null handle reports the failure.
    try {
        return new Adapter(sampleRate, bundlePath ? bundlePath : ".", features);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quillon.lv2: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "quillon.lv2: the module could not be instantiated\n");
    }
    return nullptr;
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

UiAdapter& UiFrom(LV2UI_Handle ui) {
    return *static_cast<UiAdapter*>(ui);
}

LV2UI_Handle UiInstantiate(const LV2UI_Descriptor*, const char*, const char* bundlePath,
                           LV2UI_Write_Function write, LV2UI_Controller controller,
                           LV2UI_Widget* widget, const LV2_Feature* const* features) {
    try {
        // The unique_ptr holds the adapter until the widget is known: if Widget throws, the
        // adapter is destroyed on the way out. After release the host owns it and gives it back
        // through UiCleanup.
        auto ui =
            std::make_unique<UiAdapter>(bundlePath ? bundlePath : ".", write, controller, features);
        *widget = ui->Widget();
        return ui.release();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quillon.lv2 UI: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "quillon.lv2 UI: the editor could not be shown\n");
    }
    return nullptr;
}

void UiCleanup(LV2UI_Handle ui) {
    delete static_cast<UiAdapter*>(ui);
}

void UiPortEvent(LV2UI_Handle ui, std::uint32_t port, std::uint32_t size, std::uint32_t format,
                 const void* buffer) {
    // The callback returns nothing, so a failure cannot be reported to the host and the event is
    // dropped.
    try {
        UiFrom(ui).PortEvent(port, size, format, buffer);
    } catch (...) {
    }
}

int UiIdle(LV2UI_Handle ui) {
    try {
        return UiFrom(ui).Idle();
    } catch (...) {
        // Nonzero tells the host that the interface is closed, so it stops calling idle after a
        // failure.
        return 1;
    }
}

const void* UiExtensionData(const char* uri) {
    static const LV2UI_Idle_Interface idle = {UiIdle};
    if (std::string_view(uri) == LV2_UI__idleInterface)
        return &idle;
    return nullptr;
}

const LV2UI_Descriptor uiDescriptor = {
    kUiUri, UiInstantiate, UiCleanup, UiPortEvent, UiExtensionData,
};

} // namespace

} // namespace varnel::lv2

// Exported under its unmangled name, by which a host looks it up. The host counts index up from 0
// until it gets null, so index 1 ends the list.
extern "C" __attribute__((visibility("default"))) const LV2_Descriptor*
lv2_descriptor(std::uint32_t index) {
    return index == 0 ? &varnel::lv2::descriptor : nullptr;
}

extern "C" __attribute__((visibility("default"))) const LV2UI_Descriptor*
lv2ui_descriptor(std::uint32_t index) {
    return index == 0 ? &varnel::lv2::uiDescriptor : nullptr;
}
