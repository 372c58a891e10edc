#pragma once

#include "platform/Export.h"
#include "platform/Types.h"

#include <cstdint>

namespace varnel::platform {

// Message numbers follow the classic window-system numbering, so that code written against it
// reads the same here.
constexpr std::uint32_t WM_NULL = 0x0000;
constexpr std::uint32_t WM_CREATE = 0x0001;
constexpr std::uint32_t WM_DESTROY = 0x0002;
constexpr std::uint32_t WM_MOVE = 0x0003;
constexpr std::uint32_t WM_SIZE = 0x0005;
constexpr std::uint32_t WM_SETFOCUS = 0x0007;
constexpr std::uint32_t WM_KILLFOCUS = 0x0008;
constexpr std::uint32_t WM_PAINT = 0x000F;
constexpr std::uint32_t WM_CLOSE = 0x0010;
constexpr std::uint32_t WM_QUIT = 0x0012;
constexpr std::uint32_t WM_SHOWWINDOW = 0x0018;
constexpr std::uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr std::uint32_t WM_SETCURSOR = 0x0020;
constexpr std::uint32_t WM_KEYDOWN = 0x0100;
constexpr std::uint32_t WM_KEYUP = 0x0101;
constexpr std::uint32_t WM_CHAR = 0x0102;
constexpr std::uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr std::uint32_t WM_SYSKEYUP = 0x0105;
constexpr std::uint32_t WM_TIMER = 0x0113;
constexpr std::uint32_t WM_MOUSEFIRST = 0x0200;
constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
constexpr std::uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr std::uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr std::uint32_t WM_MBUTTONUP = 0x0208;
constexpr std::uint32_t WM_MBUTTONDBLCLK = 0x0209;
constexpr std::uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr std::uint32_t WM_XBUTTONDOWN = 0x020B;
constexpr std::uint32_t WM_XBUTTONUP = 0x020C;
constexpr std::uint32_t WM_XBUTTONDBLCLK = 0x020D;
constexpr std::uint32_t WM_MOUSEHWHEEL = 0x020E;
constexpr std::uint32_t WM_MOUSELAST = 0x020E;
constexpr std::uint32_t WM_CAPTURECHANGED = 0x0215;
constexpr std::uint32_t WM_DROPFILES = 0x0233; // see DropFiles.h
constexpr std::uint32_t WM_MOUSELEAVE = 0x02A3;
constexpr std::uint32_t WM_USER = 1024;

// Mouse-message wParam: the low word holds these flags, the high word the wheel delta (signed,
// 120 a notch) or the side button (1 or 2). lParam packs the client position, see MakePointParam.
constexpr std::uint32_t MK_LBUTTON = 0x0001;
constexpr std::uint32_t MK_RBUTTON = 0x0002;
constexpr std::uint32_t MK_SHIFT = 0x0004;
constexpr std::uint32_t MK_CONTROL = 0x0008;
constexpr std::uint32_t MK_MBUTTON = 0x0010;
constexpr std::uint32_t MK_XBUTTON1 = 0x0020;
constexpr std::uint32_t MK_XBUTTON2 = 0x0040;
constexpr std::uint32_t MK_ALT =
    0x0080; // not in the classic set: Alt is otherwise only a key state
constexpr int WHEEL_DELTA = 120;
constexpr std::uint16_t XBUTTON1 = 1;
constexpr std::uint16_t XBUTTON2 = 2;

inline std::intptr_t MakePointParam(int x, int y) {
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) |
                                      static_cast<std::uint32_t>(x & 0xFFFF));
}
inline Point PointFromParam(std::intptr_t lParam) {
    return {static_cast<std::int16_t>(lParam & 0xFFFF),
            static_cast<std::int16_t>((lParam >> 16) & 0xFFFF)};
}
inline std::uintptr_t MakeMouseWParam(std::uint32_t keys, int high) {
    return (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(high)) << 16) | (keys & 0xFFFF);
}
inline std::uint32_t MouseKeys(std::uintptr_t wParam) {
    return wParam & 0xFFFF;
}
inline int MouseWheelDelta(std::uintptr_t wParam) {
    return static_cast<std::int16_t>(wParam >> 16);
}

using WindowProc = std::intptr_t (*)(void* context, WindowHandle window, std::uint32_t message,
                                     std::uintptr_t wParam, std::intptr_t lParam);

struct Message {
    WindowHandle window = 0;
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

// Any thread. Queues the message for the thread that owns the window; never allocates, never
// takes a lock (it may run on the audio thread). False for an unknown window or a full queue.
VARNEL_PLATFORM_API bool PostMessage(WindowHandle window, std::uint32_t message,
                                     std::uintptr_t wParam, std::intptr_t lParam);
// Queues a message without a window for the calling thread itself.
VARNEL_PLATFORM_API bool PostThreadMessage(std::uint32_t message, std::uintptr_t wParam,
                                           std::intptr_t lParam);
// Makes GetMessage of the calling thread return false once the messages before it are taken.
VARNEL_PLATFORM_API void PostQuitMessage(int exitCode);

// Blocks until a message arrives; false (with msg.message == WM_QUIT) once a quit was posted.
VARNEL_PLATFORM_API bool GetMessage(Message& msg);
enum class PeekRemove { No, Yes };
VARNEL_PLATFORM_API bool PeekMessage(Message& msg, PeekRemove remove);
// Like PeekMessage(Yes), limited to one window and a range of message numbers (inclusive).
// window 0 matches every window.
VARNEL_PLATFORM_API bool PeekMessageFiltered(Message& msg, WindowHandle window, std::uint32_t first,
                                             std::uint32_t last, PeekRemove remove);
// Blocks until a message is there or timeoutMs of the runtime's clock passed (-1: forever).
// On the headless clock, time passes only in AdvanceClock, which also ends the wait.
VARNEL_PLATFORM_API void WaitMessage(int timeoutMs = -1);
VARNEL_PLATFORM_API std::intptr_t DispatchMessage(const Message& msg);
// Calls the window's procedure at once. Only for windows of the calling thread: for a window
// of another thread nothing is called and the result is 0.
VARNEL_PLATFORM_API std::intptr_t SendMessage(WindowHandle window, std::uint32_t message,
                                              std::uintptr_t wParam, std::intptr_t lParam);
// The number of messages waiting for the calling thread (posted and input), for diagnostics
// and tests.
VARNEL_PLATFORM_API int QueuedMessageCount();
// How many of them are for the window (0: any) within the range of message numbers.
VARNEL_PLATFORM_API int CountQueuedMessages(WindowHandle window, std::uint32_t first,
                                            std::uint32_t last);
// Runs GetMessage/DispatchMessage until a quit arrives; returns the quit's exit code.
VARNEL_PLATFORM_API int RunMessageLoop();
// Dispatches every message already queued, timers and paints included, and returns.
VARNEL_PLATFORM_API void PumpMessages();
// A descriptor that becomes readable when the calling thread's queue has work (a message posted
// to it, window-system input), for a foreign host's run loop to watch and call PumpMessages;
// -1 where the backend has none (headless, Win32). PumpMessages clears what made it readable.
VARNEL_PLATFORM_API int EventDescriptor();

// Thread hooks, called on the thread that installed them. A hook that returns true consumes the
// message: the retrieval hook makes GetMessage/PeekMessage skip it, the mouse hook drops a mouse
// message before it is dispatched. The window-procedure hook only watches.
enum class HookKind { GetMessage, CallWindowProc, Mouse };
using HookProc = bool (*)(void* context, const Message& msg);
using HookHandle = std::uintptr_t;
VARNEL_PLATFORM_API HookHandle SetThreadHook(HookKind kind, HookProc proc, void* context);
VARNEL_PLATFORM_API bool RemoveThreadHook(HookHandle hook);

// Called on the thread whose loop became idle: its queue ran empty after it had taken
// messages. A higher layer hangs its idle event here.
using IdleProc = void (*)(void* context);
VARNEL_PLATFORM_API bool AddIdleHandler(IdleProc proc, void* context);
VARNEL_PLATFORM_API bool RemoveIdleHandler(IdleProc proc, void* context);

} // namespace varnel::platform
