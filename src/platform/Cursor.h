#pragma once

#include "platform/Export.h"
#include "platform/Types.h"

namespace varnel::platform {

// Cursor shapes in the window framework's numbering; positive ids are the toolkit's custom
// cursors (for example 200 to 203, the increment-zone arrows), drawn as the nearest arrow.
namespace cursor {
constexpr int Default = 0;
constexpr int None = -1;
constexpr int Arrow = -2;
constexpr int Cross = -3;
constexpr int IBeam = -4;
constexpr int SizeNESW = -6;
constexpr int SizeNS = -7;
constexpr int SizeNWSE = -8;
constexpr int SizeWE = -9;
constexpr int UpArrow = -10;
constexpr int HourGlass = -11;
constexpr int No = -18;
constexpr int HandPoint = -21;
constexpr int SizeAll = -22;
constexpr int ZoneLeft = 200;  // horizontal, decreasing
constexpr int ZoneRight = 201; // horizontal, increasing
constexpr int ZoneUp = 202;    // vertical, increasing
constexpr int ZoneDown = 203;  // vertical, decreasing
} // namespace cursor

VARNEL_PLATFORM_API Point GetCursorPos();
// Moves the pointer (within the clip rectangle, if one is set). No mouse message follows until
// the pointer moves again, so a relative drag can re-centre it without seeing its own jump.
VARNEL_PLATFORM_API bool SetCursorPos(Point screen);
// The shape shown while the pointer is over the window, or while the window holds the capture;
// shown at once when that is the case now.
VARNEL_PLATFORM_API bool SetWindowCursor(WindowHandle window, int shape);
VARNEL_PLATFORM_API int GetWindowCursor(WindowHandle window);
// A display counter, as the classic call keeps it: the cursor shows while it is >= 0.
// Returns the new count.
VARNEL_PLATFORM_API int ShowCursor(bool show);
// Keeps the pointer inside the screen rectangle; nullptr frees it.
VARNEL_PLATFORM_API bool ClipCursor(const Rect* screen);
VARNEL_PLATFORM_API bool GetCursorClip(Rect& clip); // false when not clipped

} // namespace varnel::platform
