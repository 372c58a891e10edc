#pragma once

#include "PluginInstance.h"
#include "platform/Types.h"

#include <clap/ext/gui.h>

#include <cstdint>

namespace varnel::clap {

// The module's editor as CLAP's embedded GUI: created into a hidden window of ours, so that its
// size is known before the host gives its own window, then set into the host's window. It runs
// on the host's main thread, dispatched from the host's timer; floating windows are not
// offered. [main thread]
class ClapEditor {
public:
    explicit ClapEditor(host::PluginInstance& plug) : plug_(plug) {}
    ~ClapEditor() { Destroy(); }
    ClapEditor(const ClapEditor&) = delete;
    ClapEditor& operator=(const ClapEditor&) = delete;

    static const char* Api();
    static bool IsApiSupported(const char* api, bool floating);

    bool Create(const char* api, bool floating);
    void Destroy();
    bool Exists() const { return holder_ != 0; }
    // The editor scales itself once, to the display, when the module starts: a scale is taken
    // when it is the editor's own.
    bool SetScale(double scale) const;
    bool Size(std::uint32_t& width, std::uint32_t& height) const;
    bool SetParent(const clap_window_t& window);
    bool Show(bool visible);

private:
    platform::WindowHandle EditorWindow() const;

    host::PluginInstance& plug_;
    platform::WindowHandle holder_ = 0;
    platform::WindowHandle parent_ = 0;
};

} // namespace varnel::clap
