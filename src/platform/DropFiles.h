#pragma once

#include "platform/Export.h"
#include "platform/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace varnel::platform {

// Files dropped on a window arrive as WM_DROPFILES with a drop handle in wParam. The drop's
// data stays with the runtime until the receiver finishes the drop.
using DropHandle = std::uintptr_t;

// Only a window that accepts files is offered a drop; a drop on another window goes to the
// nearest parent that accepts them.
VARNEL_PLATFORM_API bool AcceptDroppedFiles(WindowHandle window, bool accept);
VARNEL_PLATFORM_API bool AcceptsDroppedFiles(WindowHandle window);

// UTF-8 paths in the order given; empty for an unknown or finished drop.
VARNEL_PLATFORM_API std::vector<std::string> DroppedFilePaths(DropHandle drop);
// The drop point in the client coordinates of the window that received the drop.
VARNEL_PLATFORM_API Point DropPoint(DropHandle drop);
VARNEL_PLATFORM_API void FinishDrop(DropHandle drop);
// Drops not finished yet.
VARNEL_PLATFORM_API int PendingDropCount();

} // namespace varnel::platform
