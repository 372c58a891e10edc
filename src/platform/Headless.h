#pragma once

// Controls of the headless backend, for tests and for programs that run without a display.
// Under another backend they do nothing (queries give defaults).

#include "platform/Display.h"
#include "platform/Export.h"
#include "platform/Gesture.h"
#include "platform/Messages.h"
#include "platform/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace varnel::platform::headless {

// Moves the virtual clock forward in steps: every timer-queue timer that falls due runs (on
// its worker thread) before this returns, in due order, with the clock at its due time; then
// every thread loop is woken so that its own timers fire.
VARNEL_PLATFORM_API void AdvanceClock(std::int64_t ms);

VARNEL_PLATFORM_API void SetMonitors(const std::vector<MonitorInfo>& monitors);
VARNEL_PLATFORM_API void SetDisplayRefreshHz(int hz);
// num == 0: no compositor timing.
VARNEL_PLATFORM_API void SetCompositorRate(std::uint32_t num, std::uint32_t den);

// Synthetic input, routed as a window system routes it: to the capture window, else to the
// window under the pointer; keys go to the focused window.
VARNEL_PLATFORM_API void MoveMouse(Point screen);
VARNEL_PLATFORM_API void PressButton(MouseButton button);
VARNEL_PLATFORM_API void ReleaseButton(MouseButton button);
VARNEL_PLATFORM_API void Click(MouseButton button, Point screen);
VARNEL_PLATFORM_API void TurnWheel(int delta, bool horizontal = false);
VARNEL_PLATFORM_API void PressKey(int virtualKey);
VARNEL_PLATFORM_API void ReleaseKey(int virtualKey);
VARNEL_PLATFORM_API void TypeChar(char32_t ch);
// A touch gesture centred on a screen point: WM_GESTURE to the window a mouse event there would
// reach.
VARNEL_PLATFORM_API void Gesture(const GestureInfo& gesture, Point screen);

// Drops files at a screen point: the window there, or its nearest parent that accepts files,
// gets WM_DROPFILES. False when no window there accepts files.
VARNEL_PLATFORM_API bool DropFiles(Point screen, const std::vector<std::string>& paths);

// Gaining or losing the keyboard to another program: WM_ACTIVATEAPP to our top-level windows.
VARNEL_PLATFORM_API void SetApplicationActive(bool active);
// Key messages that were sent, posted or typed to foreign windows, oldest first; taking them
// empties the list.
VARNEL_PLATFORM_API std::vector<Message> TakeForeignMessages();
VARNEL_PLATFORM_API void SetPixelsPerInch(int ppi); // of every monitor

// How many threads' message loops are now blocked in GetMessage or WaitMessage for want of
// anything to take: what a test waits for before it posts from another thread, so that the post
// is seen to wake a sleeping loop.
VARNEL_PLATFORM_API int BlockedLoops();

// What the backend was asked to show.
VARNEL_PLATFORM_API int CursorShapeShown();
VARNEL_PLATFORM_API bool CursorHidden();
VARNEL_PLATFORM_API bool CursorClipped(Rect& clip);

} // namespace varnel::platform::headless
