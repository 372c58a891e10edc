#pragma once

// The Win32 backend, the native window system on Windows, where the runtime is linked into the
// module and each program rather than shipped beside them.
//
// Implemented:
//  [x] Windows by CreateWindowEx: top-level, child and popup, shown, moved, stacked, and
//      re-parented with SetParent into a host's HWND; the true screen origin by ClientToScreen.
//  [x] Painting: the window's pixels put with SetDIBitsToDevice, the dirty rows only.
//  [x] Mouse: the five buttons, both wheels, leaving, SetCapture, SetCursorPos, ShowCursor,
//      ClipCursor and the system's cursor shapes.
//  [x] Keyboard: key messages as they come, WM_CHAR text as UTF-16 (surrogate pairs joined),
//      focus, the application's active state, and keys the editor does not take posted on to
//      the foreign window.
//  [x] Every monitor (EnumDisplayMonitors) with its work area and pixels per inch, and the
//      display mode's refresh rate.
//  [x] A hidden window per thread that runs the runtime's queue under the host's own loop.
//  [x] The system's message box.
//
// Missing:
//  [ ] Dropped files: windows that accept them get no WM_DROPFILES.
//  [ ] Compositor timing (the desktop window manager's frame rate): the refresh rate stands in.
//  [ ] Touch and pen gestures.

#include "platform/Backend.h"
