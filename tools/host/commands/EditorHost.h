#pragma once

// What the editor command needs of the window system, one implementation per system:
// EditorHost.cpp for X11, EditorHostWin32.cpp for Windows.

#include "platform/Types.h"

#include <filesystem>
#include <functional>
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
    // Removed at the end, also when the constructor throws.
    struct Folder {
        std::filesystem::path path;
        ~Folder();
    };
    Folder settings_; // a private copy of the user's settings
};

// The host's window as the system names it, for the user.
std::string DescribeHostWindow(platform::WindowHandle window);

// Runs the thread's message loop until the host's window is closed; an interrupt (SIGINT,
// SIGTERM, SIGHUP; Ctrl-C or the console's closing on Windows) closes the window, so that the
// loop ends on its own thread. Calls afterEach after every message.
void RunHostLoop(platform::WindowHandle window, const std::function<void()>& afterEach);

} // namespace varnel::host
