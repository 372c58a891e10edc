#pragma once

#include <ostream>
#include <string>

namespace varnel::host {

class Reporter;

struct EditorOptions {
    std::string modulePath;
    // Restored at the start when the file exists, written when the editor is closed.
    std::string stateFile;
    // 0: the display's own.
    int ppi = 0;
};

// Opens a real X11 window as the host's, embeds the editor into it with VARNEL_REQ_EDITOR and runs
// the message loop until the window is closed (or SIGINT, SIGTERM, SIGHUP), printing every edit,
// parameter change and hint text the host receives as it arrives. Throws HostError, also when
// there is no X display.
void RunEditor(const EditorOptions& options, std::ostream& out, Reporter& reporter);

} // namespace varnel::host
