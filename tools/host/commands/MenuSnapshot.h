#pragma once

#include "platform/Types.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace varnel::host {

class EditorSession;

// The entries a workstation adds to a parameter's context menu, as VARNEL_HOST_MENU_ENTRY answers
// them: one checked, one disabled.
std::vector<std::pair<std::string, std::int32_t>> WorkstationMenuEntries();

// A menu window as it showed on the screen: 32-bit pixels (blue in the low byte), top row first.
struct MenuPicture {
    platform::Rect bounds; // screen coordinates
    std::vector<std::uint32_t> pixels;
    bool settled = true; // false when its animations still ran at the limit
};

// Right-clicks the value control with this tag in the shown editor, waits until the menu's window
// has settled, takes its picture and closes the menu with the host's Escape (VARNEL_REQ_MENU_KEY).
// Throws HostError when no menu opens. In a headless session the wait is on the virtual clock; on
// Windows it is real time, and the picture is read from the menu's window as it shows.
MenuPicture CaptureContextMenu(EditorSession& session, int tag, int settleLimitMs);

// The editor's picture (24-bit, bottom-up, at `at` on the screen) with the menu's window drawn over
// it where it showed; the picture grows to hold both, and shows RGB 48, 48, 48 where neither is.
std::vector<std::uint8_t> ComposeMenuOverEditor(const std::vector<std::uint8_t>& editor,
                                                platform::Rect at, const MenuPicture& menu,
                                                int& width, int& height);

// Where the editor's value controls sit, by tag, in design pixels of the 279 x 220 panel. A host
// finds a control only by looking, so this is the host's own copy of the layout.
platform::Point DesignCentre(int tag);
inline constexpr int kMenuTags = 12;

} // namespace varnel::host
