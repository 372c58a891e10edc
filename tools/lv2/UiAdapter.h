#pragma once

#include "Adapter.h"
#include "ModuleLoader.h"
#include "PluginInstance.h"
#include "TestHost.h"
#include "platform/Types.h"

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varnel::lv2 {

// The shared settings with "Main PPI" replaced, for as long as this object lives: the module reads
// them once, when its first instance sets up the display, so this has to span the loading of the
// module and the creation of that instance. The user's other settings are kept.
class MainPpiOverride {
public:
    // ppi 0 changes nothing.
    explicit MainPpiOverride(int ppi);
    ~MainPpiOverride();
    MainPpiOverride(const MainPpiOverride&) = delete;
    MainPpiOverride& operator=(const MainPpiOverride&) = delete;

    // Puts the environment back as it was; the settings were read by then.
    void End();

private:
    std::filesystem::path folder_;
    std::optional<std::string> previous_; // XDG_CONFIG_HOME as it was
    bool active_ = false;
};

// One LV2 X11 user interface: an instance of the module of its own (apart from the one that
// renders, as LV2 keeps DSP and UI apart), whose editor is embedded into the host's window.
// Edits in the editor reach the host only through its write function; the host's port values
// move the editor's controls without coming back. Every call comes on the host's UI thread.
class UiAdapter {
public:
    // Throws when the host offers no parent window, when there is no X display or on any failure
    // to load the module.
    UiAdapter(const std::string& bundlePath, LV2UI_Write_Function write,
              LV2UI_Controller controller, const LV2_Feature* const* features);
    ~UiAdapter();
    UiAdapter(const UiAdapter&) = delete;
    UiAdapter& operator=(const UiAdapter&) = delete;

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
    void ForwardEdit(std::int32_t index, std::int32_t value);

    LV2UI_Write_Function write_;
    LV2UI_Controller controller_;
    MainPpiOverride ppi_;
    RuntimeLibrary runtime_;
    host::ModuleLoader module_;
    host::TestHost host_{host::Recording::None};
    std::unique_ptr<host::PluginInstance> plug_;
    std::vector<ParameterRange> parameters_;
    platform::WindowHandle parent_ = 0;
    platform::WindowHandle editor_ = 0;
};

} // namespace varnel::lv2
