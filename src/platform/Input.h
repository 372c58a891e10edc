#pragma once

#include "platform/Export.h"
#include "platform/Types.h"

#include <cstdint>

namespace varnel::platform {

// Virtual key codes, in the classic numbering. Letters and digits are their upper-case ASCII.
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_XBUTTON1 = 0x05;
constexpr int VK_XBUTTON2 = 0x06;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12; // Alt
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_F1 = 0x70;
constexpr int VK_F3 = 0x72;
constexpr int VK_F10 = 0x79;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;

// Key messages carry the key in wParam. Shift, Ctrl and Alt arrive as VK_SHIFT, VK_CONTROL
// and VK_MENU; lParam bit 24 marks the right-hand one, bit 30 a key that was already down
// (auto-repeat), bit 31 a release. While Alt is down (and Ctrl is not) keys arrive as
// WM_SYSKEYDOWN / WM_SYSKEYUP. WM_CHAR carries a Unicode code point.
constexpr std::intptr_t KF_EXTENDED = 1 << 24;
constexpr std::intptr_t KF_REPEAT = 1 << 30;

// The state of a key or mouse button as the messages taken so far left it. The side-neutral
// codes are down when either side is; VK_RCONTROL tells the right-hand Ctrl apart.
VARNEL_PLATFORM_API bool IsKeyDown(int virtualKey);
// MK_ flags of the buttons and modifier keys now down.
VARNEL_PLATFORM_API std::uint32_t CurrentModifiers();

// Keyboard focus; the old window gets WM_KILLFOCUS (wParam = new), the new one WM_SETFOCUS
// (wParam = old). Returns the previous focus. A popup window (WindowCreateInfo::popup) never
// takes it: nothing changes and the result is 0.
VARNEL_PLATFORM_API WindowHandle SetFocus(WindowHandle window);
VARNEL_PLATFORM_API WindowHandle GetFocus();

// The keyboard for a popup of ours (an open menu), as the pointer is for the capture: until
// released (or the window goes), every key of the display comes to it, whichever window has
// the focus. False when the window system refused (another program holds the keyboard): the
// keys that still reach our windows go to the popup then, and the runtime asks again.
VARNEL_PLATFORM_API bool GrabKeyboard(WindowHandle popup);
VARNEL_PLATFORM_API void ReleaseKeyboard();

// Mouse capture: while set, every mouse message goes to this window (client coordinates,
// which may be negative). Only a window of the calling thread can take it. The window losing
// it gets WM_CAPTURECHANGED (lParam = the new holder). Returns the previous holder.
VARNEL_PLATFORM_API WindowHandle SetCapture(WindowHandle window);
VARNEL_PLATFORM_API bool ReleaseCapture();
// The capture window when it belongs to the calling thread, else 0.
VARNEL_PLATFORM_API WindowHandle GetCapture();
// Whether any window of the process holds the capture.
VARNEL_PLATFORM_API bool IsMouseCaptured();

// Double clicks: a second press of the same button on the same window within this time and
// distance turns into WM_xBUTTONDBLCLK.
constexpr int DoubleClickMs = 500;
constexpr int DoubleClickDistance = 4;

} // namespace varnel::platform
