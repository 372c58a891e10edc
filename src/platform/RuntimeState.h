#pragma once

// The runtime's shared state; internal to the platform library.

#include "platform/Backend.h"
#include "platform/EventWaker.h"
#include "platform/MessageRing.h"
#include "platform/Messages.h"
#include "platform/Types.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace varnel::platform {

struct BackendWindow {
    virtual ~BackendWindow() = default;
};

struct WindowData {
    WindowHandle handle = 0;
    WindowProc proc = nullptr;
    void* context = nullptr;
    ThreadQueue* owner = nullptr;
    WindowHandle parent = 0;
    std::vector<WindowHandle> children; // bottom-most first
    Rect bounds;                        // relative to the parent
    bool shown = false;
    bool enabled = true;
    bool messageOnly = false;
    bool popup = false;   // see WindowCreateInfo::popup
    bool foreign = false; // a stand-in for another program's window
    std::uint64_t foreignId = 0;
    std::uint64_t nativeId = 0; // the backend's id of one of our windows
    bool destroying = false;
    std::vector<Rect> invalid;
    std::vector<std::uint32_t> pixels; // paint buffer, bounds.Width() x bounds.Height()
    int cursorShape = 0;
    bool acceptsFiles = false;
    std::unique_ptr<BackendWindow> native;
};

struct UiTimer {
    WindowHandle window = 0;
    std::uintptr_t id = 0;
    int intervalMs = 0;
    std::int64_t dueMs = 0;
};

struct ThreadHook {
    HookHandle handle = 0;
    HookKind kind = HookKind::GetMessage;
    HookProc proc = nullptr;
    void* context = nullptr;
};

struct IdleHandler {
    IdleProc proc = nullptr;
    void* context = nullptr;
};

// One per thread that owns windows or runs a loop. Never freed: a queue of a finished thread
// is reused by the next, so a PostMessage racing with a thread's end still writes to a live
// object (its message is dropped because the window is gone).
struct ThreadQueue {
    MessageRing ring;
    EventWaker waker;
    std::atomic<bool> sleeping{false};
    // Where a window system whose own loop may drive ours (Win32, under a host's message loop)
    // is told that a message was posted: the backend's per-thread window; 0 for none.
    std::atomic<std::uintptr_t> wakeTarget{0};
    // Set by the first post after the owner last settled it: a wake is on its way to the target,
    // or the owner left messages for a later turn and will come back for them by itself.
    std::atomic<bool> wakePosted{false};

    // Owner thread only.
    std::deque<Message> local;
    bool quit = false;
    int quitCode = 0;
    bool busy = false; // took a message since the loop was last idle
    std::vector<UiTimer> timers;
    std::vector<ThreadHook> hooks;
    std::vector<IdleHandler> idleHandlers;
    int idleDepth = 0;

    // Under the runtime's lock.
    std::vector<WindowHandle> dirtyWindows;
};

struct WindowSlot {
    std::atomic<WindowHandle> handle{0};
    std::atomic<ThreadQueue*> queue{nullptr};
    std::uint64_t generation = 0;
    std::unique_ptr<WindowData> data;
};

struct Runtime {
    static constexpr std::size_t SlotCount = 1 << 16;
    static constexpr int IndexBits = 16;
    static constexpr int GenerationBits = 24;
    // Set in every handle of ours, so that none equals a window id of the window system: a host
    // passes those for its own windows, and ours must not be taken for them. HWNDs are 32-bit
    // values sign-extended to 64 bits, X11 window ids have 29 bits; a handle has this bit and
    // bit 63 clear.
    static constexpr WindowHandle HandleTag = WindowHandle{1} << (IndexBits + GenerationBits);
    static_assert(sizeof(WindowHandle) == 8, "the tag needs a 64-bit handle");

    Runtime();

    std::mutex mutex;
    std::unique_ptr<WindowSlot[]> slots;
    std::vector<std::uint32_t> freeSlots;
    std::vector<std::unique_ptr<ThreadQueue>> queues;
    std::vector<ThreadQueue*> idleQueues; // queues of finished threads
    std::unique_ptr<Backend> backend;
    std::map<std::uint64_t, WindowHandle> foreignWindows;
    std::vector<WindowHandle> topLevels; // our windows without a parent, bottom-most first
    HookHandle nextHook = 1;

    struct Drop {
        WindowHandle window = 0;
        Point point; // client coordinates of window
        std::vector<std::string> paths;
    };
    std::map<std::uintptr_t, Drop> drops; // not finished yet
    std::uintptr_t nextDrop = 1;

    // Input state shared by all threads (one pointer, one keyboard).
    WindowHandle capture = 0;
    WindowHandle focus = 0;
    WindowHandle keyboardGrab = 0; // a popup of ours that takes every key (GrabKeyboard)
    WindowHandle mouseWindow = 0;  // the window last under the pointer
    int cursorShowCount = 0;
    bool applicationActive = true;
    bool cursorClipped = false;
    Rect cursorClip;
    bool keyDown[256] = {};
    struct LastPress {
        int button = -1;
        WindowHandle window = 0;
        std::int64_t timeMs = 0;
        Point at;
    } lastPress;
};

Runtime& TheRuntime();
Backend& TheBackend();
ThreadQueue& CurrentQueue();

// Lock held.
WindowData* FindWindow(WindowHandle handle);
// Queues for the window's owner thread; false when the window is gone or the queue is full.
bool PostTo(WindowHandle window, const Message& msg);
void WakeAllQueues();
// Screen position of a window's client origin. Lock held.
Point ScreenOrigin(const WindowData& window);
bool IsShownTree(const WindowData& window); // lock held
// Takes the window out of its parent's children (or the top-level list) / puts it on top of
// them. Lock held.
void Unlink(WindowData& window);
void Link(WindowData& window, WindowHandle parent);
// Hands a key message for a foreign window to the backend; false for anything else.
bool ForwardIfForeign(WindowHandle window, const Message& msg);
bool IsKeyMessage(std::uint32_t message);
// Tells our top-level windows (and those inside foreign windows) with WM_ACTIVATEAPP when the
// program gains or loses the keyboard. Without the lock.
void SetApplicationActive(bool active);
WindowHandle WindowFromPointLocked(Point screen);

} // namespace varnel::platform
