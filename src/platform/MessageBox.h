#pragma once

#include "platform/Export.h"
#include "platform/Types.h"

#include <string>

namespace varnel::platform {

// Tells the user something and waits until it was seen: a small window with the text under a
// display (closed by a click, Enter, Escape or the window manager), and a line on stderr in any
// case, so that a run without a display still shows it.
VARNEL_PLATFORM_API void MessageBox(WindowHandle owner, const std::string& title,
                                    const std::string& text);

} // namespace varnel::platform
