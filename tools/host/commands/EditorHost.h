#pragma once

// What the editor command needs of the window system, one implementation per system:
// EditorHost.cpp for X11, EditorHostWin32.cpp for Windows.

#include "MainPpiOverride.h"
#include "platform/Types.h"

#include <functional>
#include <optional>
#include <string>

namespace varnel::host {

// Readies the process for the editor before the runtime starts: the display, the pixels per
// inch (0: the display's own) and the backend. Throws HostError, UsageError for a bad ppi.
class EditorDisplay {
public:
    explicit EditorDisplay(int ppi);
    ~EditorDisplay();
    EditorDisplay(const EditorDisplay&) = delete;
    EditorDisplay& operator=(const EditorDisplay&) = delete;

private:
    std::optional<MainPpiOverride> ppi_; // for as long as the editor is shown
};

// The host's window as the system names it, for the user.
std::string DescribeHostWindow(platform::WindowHandle window);

// Runs the thread's message loop until the host's window is closed; an interrupt (SIGINT,
// SIGTERM, SIGHUP; Ctrl-C or the console's closing on Windows) closes the window, so that the
// loop ends on its own thread. Calls afterEach after every message.
void RunHostLoop(platform::WindowHandle window, const std::function<void()>& afterEach);

} // namespace varnel::host
