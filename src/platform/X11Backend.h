#pragma once

// The X11 backend (Xlib), the native window system on Linux.
//
// Implemented:
//  [x] Top-level, child and popup windows (popups override-redirect), shown, moved, stacked.
//  [x] Embedding: re-parenting into any X11 window id, the true screen origin inside it, and
//      keys the editor does not take sent on to the foreign window.
//  [x] Painting: the window's pixels put with XPutImage, on 24- and 32-bit visuals.
//  [x] Mouse: buttons, the wheel both ways (buttons 4 to 7), capture as a pointer grab, the
//      pointer warped, hidden and confined to a rectangle, the cursor font's shapes.
//  [x] Keyboard: keys by key symbol as virtual keys, their Latin-1 and Unicode key-symbol text,
//      focus and the application's active state; closing by WM_DELETE_WINDOW.
//  [x] One display connection, polled beside each thread's own waker.
//  [x] A modal message box of its own.
//
// Missing:
//  [ ] Drag and drop (XDND): windows that accept dropped files get no WM_DROPFILES.
//  [ ] Input methods: no composed or non-Latin text beyond what one key symbol gives.
//  [ ] Several monitors: the screen is one monitor, its pixels per inch from its size in mm.
//  [ ] The refresh rate and compositor timing: the core protocol tells neither.
//  [ ] Touch and pen gestures.

#include "platform/Backend.h"
