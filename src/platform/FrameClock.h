#pragma once

#include "platform/Export.h"

#include <cstdint>

namespace varnel::platform {

// A method bound to an object. The clock calls code(object, a, b, c) once per frame; the three
// values describe the frame and go back into ElapsedMs.
struct FrameCallback {
    void (*code)(void* object, std::uintptr_t a, std::uintptr_t b, std::uintptr_t c) = nullptr;
    void* object = nullptr;
    friend bool operator==(const FrameCallback&, const FrameCallback&) = default;
};

// The process-wide animation frame clock: one per process, shared by every module that uses the
// runtime. It calls its callbacks on the thread that first acquired it, from that thread's
// message loop (a UI-thread timer), and only runs while a callback needs frames: followers run
// on the frames that the others ask for, and alone they let the clock sleep.
class VARNEL_PLATFORM_API FrameClock {
public:
    // Number of frame intervals the current frame stands for (at least 1).
    int FramesElapsed() const;
    // The time step of the frame that the three values describe, in ms.
    int ElapsedMs(std::uintptr_t a, std::uintptr_t b, std::uintptr_t c) const;
    // The time step of the frame being delivered now (the last one outside a frame).
    int CurrentElapsedMs() const;
    void SetTickInterval(int ms);
    int TickInterval() const;
    // Gives back a reference taken with AcquireFrameClock.
    void ReleaseService();
    // 0: not registered; 1: registered; 2: registered before already, so the caller must not
    // make an extra immediate call.
    int RegisterCallback(const FrameCallback& callback);
    // The same for a follower, called on every frame that runs but never starting the clock.
    // Registering a follower again as a plain callback makes it one.
    int RegisterFollower(const FrameCallback& callback);
    bool UnregisterCallback(const FrameCallback& callback);
    // Removes every callback of the object; true when there was any.
    bool UnregisterObject(const void* object);
    int References() const;
    int CallbackCount() const;
};

// The clock's callbacks, without taking a reference (which would create the clock).
VARNEL_PLATFORM_API int FrameCallbackCount();

// Takes a reference to the process's frame clock (created on first use).
VARNEL_PLATFORM_API FrameClock* AcquireFrameClock();

} // namespace varnel::platform
