#pragma once

#include "platform/Export.h"
#include "platform/Messages.h"
#include "platform/Types.h"

#include <cstdint>
#include <vector>

namespace varnel::platform {

struct WindowCreateInfo {
    WindowProc proc = nullptr;
    void* context = nullptr;
    WindowHandle parent = 0; // 0: a top-level window
    int x = 0, y = 0, width = 0, height = 0;
    bool visible = false;
    // A top-level window that the window manager leaves alone (a menu, a tooltip): no frame,
    // raised above the other top-level windows whenever it is shown, never given the focus.
    // Under x11 it is override-redirect.
    bool popup = false;
};

// Owned by the calling thread. The procedure gets WM_CREATE before this returns.
VARNEL_PLATFORM_API WindowHandle CreateWindow(const WindowCreateInfo& info);
// A window that only receives messages: never shown, never painted, no input.
VARNEL_PLATFORM_API WindowHandle CreateMessageWindow(WindowProc proc, void* context);
// Destroys the window and its children (WM_DESTROY reaches the parent before its children) and
// drops their queued messages. Only the owning thread may destroy a window.
VARNEL_PLATFORM_API bool DestroyWindow(WindowHandle window);
VARNEL_PLATFORM_API bool IsWindow(WindowHandle window);
VARNEL_PLATFORM_API bool IsWindowOfCurrentThread(WindowHandle window);

// A handle that stands for a window of another program (an X11 window id under x11), so that
// our windows can be re-parented into it. The same id gives the same handle. Never destroyed
// by DestroyWindow's recursion; ForgetForeignWindow drops the stand-in.
VARNEL_PLATFORM_API WindowHandle AttachForeignWindow(std::uint64_t nativeId);
VARNEL_PLATFORM_API void ForgetForeignWindow(WindowHandle window);
// The backend's id of the window (an X11 window id under x11); 0 when it has none.
VARNEL_PLATFORM_API std::uint64_t NativeWindowId(WindowHandle window);

// Re-parents; parent 0 makes a top-level window. The position stays the same relative to the
// new parent. A cycle (a window into its own descendant) is refused.
VARNEL_PLATFORM_API void SetParent(WindowHandle child, WindowHandle parent);
VARNEL_PLATFORM_API WindowHandle GetParent(WindowHandle window);
// Children in z order, bottom-most first.
VARNEL_PLATFORM_API std::vector<WindowHandle> GetChildren(WindowHandle window);

enum class ZOrder { Top, Bottom };
// Moves the window to the top or bottom among its siblings.
VARNEL_PLATFORM_API bool SetZOrder(WindowHandle window, ZOrder order);
// Places the window directly above `below` (a sibling).
VARNEL_PLATFORM_API bool PlaceAbove(WindowHandle window, WindowHandle below);

VARNEL_PLATFORM_API bool ShowWindow(WindowHandle window, bool visible);
VARNEL_PLATFORM_API bool IsWindowVisible(WindowHandle window); // itself and all its parents
VARNEL_PLATFORM_API bool IsWindowShown(WindowHandle window);   // its own flag only
VARNEL_PLATFORM_API bool EnableWindow(WindowHandle window, bool enabled);
VARNEL_PLATFORM_API bool IsWindowEnabled(WindowHandle window);

// Bounds relative to the parent's client area (the screen for a top-level window). A change
// sends WM_MOVE / WM_SIZE.
VARNEL_PLATFORM_API bool SetWindowBounds(WindowHandle window, const Rect& bounds);
VARNEL_PLATFORM_API Rect GetWindowBounds(WindowHandle window);
VARNEL_PLATFORM_API Rect GetClientRect(WindowHandle window); // 0, 0, width, height
VARNEL_PLATFORM_API Point ClientToScreen(WindowHandle window, Point p);
VARNEL_PLATFORM_API Point ScreenToClient(WindowHandle window, Point p);
// The deepest shown window under a screen point among our own windows, disabled ones included.
VARNEL_PLATFORM_API WindowHandle WindowFromPoint(Point screen);

VARNEL_PLATFORM_API void* GetWindowContext(WindowHandle window);
// The procedure the window was created with, so that a layer can tell its own windows (and so
// the meaning of their context) from others; nullptr for an unknown window.
VARNEL_PLATFORM_API WindowProc GetWindowProc(WindowHandle window);

} // namespace varnel::platform
