#pragma once

#include "platform/Messages.h"
#include "platform/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace varnel::platform {

struct WindowData;
struct ThreadQueue;
struct MonitorInfo;

// What a window system provides. Every call except Now() and Wake paths is made with the
// runtime's lock held, so implementations must not call back into the public API.
class Backend {
public:
    virtual ~Backend() = default;

    virtual const char* Name() const = 0;
    // The runtime's clock in milliseconds (monotonic; virtual in headless).
    virtual std::int64_t NowMs() = 0;
    virtual std::int64_t NowUs() { return NowMs() * 1000; }
    virtual bool HasVirtualClock() const { return false; }
    // Blocks the owner thread of `queue` until its waker is raised, window-system input may be
    // there, or the deadline (runtime clock) passes; deadlineMs < 0 waits without limit. Called
    // without the runtime's lock.
    virtual void Wait(ThreadQueue& queue, std::int64_t deadlineMs) = 0;
    // Turns pending window-system events into queued messages. Called without the lock.
    virtual void PumpEvents() {}
    // A message was posted to the queue, from any thread, without the lock; must not block.
    virtual void Posted(ThreadQueue& /*queue*/) {}
    // The calling thread, whose queue this is, ends (or the runtime ends on it): drop what is
    // kept for it. Lock held.
    virtual void ThreadEnding(ThreadQueue& /*queue*/) {}
    // The module that carries the runtime is unloaded while the window's thread (not the
    // calling one) still runs: the window is left to the system, which closes it.
    virtual void AbandonWindow(WindowData&) {}
    // The same for whatever else other threads have of ours (their pump windows); waits a
    // moment for other threads inside the module's window procedures to return. The number of
    // threads still inside.
    virtual int AbandonOtherThreads() { return 0; }

    virtual void WindowCreated(WindowData&) {}
    virtual void WindowDestroyed(WindowData&) {}
    // The parent (or the foreign parent) changed; bounds are relative to the new parent.
    virtual void WindowReparented(WindowData&) {}
    virtual void WindowBoundsChanged(WindowData&) {}
    virtual void WindowShownChanged(WindowData&) {}
    virtual void WindowZOrderChanged(WindowData&) {}
    // Copies the part `dirty` of the window's pixel buffer to the screen.
    virtual void Present(WindowData&, const Rect& /*dirty*/) {}

    virtual Point CursorPos() = 0;
    virtual void SetCursorPos(Point p) = 0;
    virtual void SetCursorShape(WindowData&, int /*shape*/) {}
    virtual void SetCursorHidden(bool /*hidden*/) {}
    virtual void SetCursorClip(const Rect* /*clip*/) {}
    virtual void SetCapture(WindowData* /*window*/) {}
    // Every key to this window (null: release). False when refused for now.
    virtual bool GrabKeyboard(WindowData* /*window*/) { return true; }
    // The window may be a foreign one: the focus then goes to the other program's window.
    virtual void SetFocus(WindowData* /*window*/) {}
    // A key message for another program's window (the host's shortcuts while we have the
    // focus).
    virtual void ForwardToForeign(const WindowData& /*foreign*/, const Message& /*msg*/) {}
    // Where the window's client origin really is on the screen, when the window system knows
    // better than our own bounds (a window inside another program's window).
    virtual bool NativeScreenOrigin(const WindowData& /*window*/, Point& /*origin*/) {
        return false;
    }

    virtual std::vector<MonitorInfo> Monitors() = 0;
    // Refreshes per second as a fraction; false when no compositor reports its timing.
    virtual bool CompositorRate(std::uint32_t& /*num*/, std::uint32_t& /*den*/) { return false; }
    virtual int DisplayModeRefreshHz() = 0;

    // Shows a box and waits until the user closes it; called without the lock. Nothing where
    // there is no screen.
    virtual void ShowMessageBox(const std::string& title, const std::string& text);
};

// The platform's window system: "x11" on Linux, "win32" on Windows. Each backend's header
// (HeadlessBackend.h, X11Backend.h, Win32Backend.h) says what it implements and what it lacks.
const char* NativeBackendName();
// Whether a program gets it when VARNEL_PLATFORM does not choose (under x11: DISPLAY is set).
bool NativeBackendByDefault();
std::unique_ptr<Backend> MakeNativeBackend(); // null when the window system cannot be reached

} // namespace varnel::platform
