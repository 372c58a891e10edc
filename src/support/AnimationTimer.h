#pragma once

#include "platform/FrameClock.h"

#include <cstdint>

namespace varnel::support {

using platform::FrameCallback;

// The module's side of the shared animation frame clock. Everything here runs on the UI thread.

// Takes the service on first use; with callNow (and unless the service answers 2) the callback
// runs once before this returns. False when the callback could not be registered.
bool RegisterFrameCallback(const FrameCallback& callback, bool callNow);
// A callback for the frames that others ask for: it needs none itself (a hook that has nothing
// to animate), so alone it leaves the clock asleep. Never called at once.
bool FollowFrames(const FrameCallback& callback);
// False before the first registration of the module; otherwise whether it was registered.
bool UnregisterFrameCallback(const FrameCallback& callback);
bool UnregisterFrameCallbacksOf(const void* object);

// The interval in ms; tells the service when the module holds it, and recomputes the smoothing
// factor.
void SetFrameInterval(int ms);
int FrameInterval();
// The user's smoothing level ("Smoothing factor", default 128); 0 or less: no smoothing.
void SetSmoothingLevel(int level);
int SmoothingLevel();
// 1 - 0.01^(FrameInterval / (SmoothingLevel * 1.07421875)), as float.
float SmoothingFactor();

// Only inside a frame callback.
int FramesElapsed();
int ElapsedMs(std::uintptr_t a, std::uintptr_t b, std::uintptr_t c);
// 0.01^(step / T) for this frame's step: how much a quantity that falls to 1% in T ms shrinks
// during this frame. 0 for T <= 0.
double DecayFactor(int T);

// The duration of n + 1 display refreshes in ms: positive from the compositor's timing,
// negative from the display mode or the 60 Hz default.
int DisplayFrameInterval(int n);
// The same from given display facts: compositor rate num/den (num 0: no compositor) and the
// display mode's refresh frequency in Hz (0: unknown).
int DisplayFrameIntervalFrom(int n, std::uint32_t num, std::uint32_t den, int modeHz);

// Gives the module's reference back; the module calls it when it is unloaded.
void ReleaseAnimationService();
bool HasAnimationService();

} // namespace varnel::support
