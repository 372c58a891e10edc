#pragma once

#include "EditorEmbedding.h"

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <cstdint>
#include <string>

namespace varnel::lv2 {

// One LV2 X11 user interface: the editor embedding, with edits written to the host's ports and
// the host's port values moving the controls. Every call comes on the host's UI thread.
class UiAdapter {
public:
    // Throws when the host offers no parent window, when there is no X display or on any failure
    // to load the module.
    UiAdapter(const std::string& bundlePath, LV2UI_Write_Function write,
              LV2UI_Controller controller, const LV2_Feature* const* features);

    // The editor's X11 window, which sits in the host's.
    LV2UI_Widget Widget() const;
    void PortEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format,
                   const void* buffer);
    // Dispatches what the editor's message loop has queued and returns at once; non-zero once the
    // editor's window is gone.
    int Idle();

    // The scale the host asked for through ui:scaleFactor; 0 when it did not.
    static double ScaleFactorOf(const LV2_Feature* const* features);

private:
    void ForwardEdit(int index, std::int32_t value);

    LV2UI_Write_Function write_;
    LV2UI_Controller controller_;
    host::EditorEmbedding editor_;
};

} // namespace varnel::lv2
