#pragma once

#include "ModuleLoader.h"
#include "ParameterCatalog.h"
#include "PluginInstance.h"
#include "TestHost.h"
#include "platform/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace varnel::host {

// An instance whose editor a host shows: the module loaded, one instance, and its editor
// embedded (VARNEL_REQ_EDITOR) into a top-level window of the runtime. On Windows the window is a
// plain Win32 one and Window() its HWND: the module carries its own copy of the runtime there, and
// meets the host only through real windows.
class EditorSession {
public:
    // Call before anything touches the runtime: picks its backend ("headless" or "x11"). On
    // Windows there is only the system's, and the process is made aware of the display's pixels
    // per inch, which the module then takes unless VARNEL_PPI says otherwise.
    static void ChooseBackend(const char* name);

    explicit EditorSession(const std::string& modulePath);
    ~EditorSession();
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    TestHost& Host() { return host_; }
    const PluginInstance& Plug() const { return plug_; }
    const ParameterCatalog& Catalog() const { return catalog_; }
    platform::WindowHandle Window() const { return window_; }

    // Shows the editor in a new top-level window of the runtime, sized to the editor.
    void Show();
    void Hide();
    // Whether the user closed the host's window.
    bool Closed() const { return closed_; }

    // VARNEL_REQ_PICTURE for the whole editor: w x h, 24-bit rows bottom-up.
    std::vector<std::uint8_t> Picture(int& width, int& height) const;

private:
    // The system's side: EditorSessionRuntime.cpp through the runtime's windows,
    // EditorSessionWin32.cpp through Win32's. The window's close sets *closed and ends the loop.
    static platform::WindowHandle CreateHostWindow(bool* closed);
    static void DestroyHostWindow(platform::WindowHandle window);
    // The size of a window's inside; 0 x 0 for none.
    static platform::Rect InsideOf(platform::WindowHandle window);
    // Gives the window that inside and shows it.
    static void FitAndShow(platform::WindowHandle window, int width, int height);
    static void PumpMessages();

    platform::WindowHandle Panel() const;

    ModuleLoader module_;
    TestHost host_;
    PluginInstance plug_;
    ParameterCatalog catalog_;
    platform::WindowHandle window_ = 0;
    bool closed_ = false;
};

} // namespace varnel::host
