#pragma once

#include "platform/Types.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace varnel::host {

class EditorSession;

// The entries a workstation adds to a parameter's context menu, as request 18 answers them: one
// checked, one disabled.
std::vector<std::pair<std::string, std::int32_t>> WorkstationMenuEntries();

// A menu window as it showed on the screen: 32-bit pixels (blue in the low byte), top row first.
struct MenuPicture {
    platform::Rect bounds; // screen coordinates
    std::vector<std::uint32_t> pixels;
    bool settled = true; // false when its animations still ran at the limit
};

// Right-clicks the value control with this tag in the shown editor of a headless session, waits
// (on the virtual clock) until the menu's window has settled, takes its picture and closes the
// menu with the host's Escape (request 23). Throws HostError when no menu opens.
MenuPicture CaptureContextMenu(EditorSession& session, int tag, int settleLimitMs);

// Where the editor's value controls sit, by tag, in design pixels of the 279 x 220 panel. A host
// finds a control only by looking, so this is the host's own copy of the layout.
platform::Point DesignCentre(int tag);
inline constexpr int kMenuTags = 12;

} // namespace varnel::host
