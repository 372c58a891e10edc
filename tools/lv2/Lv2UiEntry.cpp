// The user interface's binary surface: its descriptor, the C callbacks and the idle interface.
// Nothing that LV2 calls lets an exception through.
#include "Guarded.h"
#include "PortLayout.h"
#include "UiAdapter.h"

#include <memory>
#include <string_view>

namespace varnel::lv2 {

namespace {

// The handle is the pointer that UiInstantiate released, so it may be used only until UiCleanup
// deletes it.
UiAdapter& UiFrom(LV2UI_Handle ui) {
    return *static_cast<UiAdapter*>(ui);
}

LV2UI_Handle UiInstantiate(const LV2UI_Descriptor*, const char*, const char* bundlePath,
                           LV2UI_Write_Function write, LV2UI_Controller controller,
                           LV2UI_Widget* widget, const LV2_Feature* const* features) {
    return host::Guarded<LV2UI_Handle>("quillon.lv2 UI", nullptr, [&] {
        // The unique_ptr owns the adapter until release(), so an exception from Widget() still
        // destroys the editor that was just built.
        auto ui =
            std::make_unique<UiAdapter>(bundlePath ? bundlePath : ".", write, controller, features);
        *widget = ui->Widget();
        return ui.release();
    });
}

void UiCleanup(LV2UI_Handle ui) {
    delete static_cast<UiAdapter*>(ui);
}

void UiPortEvent(LV2UI_Handle ui, std::uint32_t port, std::uint32_t size, std::uint32_t format,
                 const void* buffer) {
    // The callback returns nothing, so an event whose handling throws is simply dropped.
    try {
        UiFrom(ui).PortEvent(port, size, format, buffer);
    } catch (...) {
    }
}

int UiIdle(LV2UI_Handle ui) {
    try {
        return UiFrom(ui).Idle();
    } catch (...) {
        // Nonzero tells the host that the interface is closed, so after an exception it stops
        // calling idle.
        return 1;
    }
}

const void* UiExtensionData(const char* uri) {
    // Static, because the host goes on using the returned pointer after this call ends.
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

extern "C" __attribute__((visibility("default"))) const LV2UI_Descriptor*
lv2ui_descriptor(std::uint32_t index) {
    // A host counts the index up from 0 until it gets null.
    return index == 0 ? &varnel::lv2::uiDescriptor : nullptr;
}
