/*
 * Keeps one reference to the shared frame clock, taken at the first registration, beside the frame
 * interval and smoothing values derived from the display and the user's settings. Callbacks go
 * straight to the clock, while changes of interval or level recompute the smoothing factor.
 * Without a clock the timing queries fall back to one frame or to the stored interval, so callers
 * need no check of their own.
 */
#include "support/AnimationTimer.h"

#include "platform/Display.h"
#include "support/SharedSettings.h"

#include <cmath>
#include <cstdlib>

namespace varnel::support {

namespace {

constexpr double SmoothingDivisorPerLevel = 1.07421875;

// The module's reference to the frame clock, apart from the state below, so that asking
// whether the service exists reads no settings.
platform::FrameClock*& Service() {
    static platform::FrameClock* service = nullptr;
    return service;
}

struct ModuleState {
    int frameInterval = 16;
    int smoothingLevel = 128;
    float smoothingFactor = 1.0f;

    void Recompute() {
        if (smoothingLevel <= 0) {
            smoothingFactor = 1.0f;
            return;
        }
        // The share of a remaining distance covered in one frame, so that 1% is left after level *
        // 1.07421875 ms. Level 128 gives 137.5 ms; at 16 ms a frame the factor is about 0.415.
        smoothingFactor =
            static_cast<float>(1.0 - std::exp(std::log(0.01) * frameInterval /
                                              (smoothingLevel * SmoothingDivisorPerLevel)));
    }
};

ModuleState& State() {
    // Valid from the module's start: the interval comes from the display.
    static ModuleState state = [] {
        ModuleState s;
        s.smoothingLevel = TheSharedSettings().smoothingFactor;
        // The sign only tells where the interval came from, so it is dropped here.
        s.frameInterval = std::abs(DisplayFrameInterval(0));
        s.Recompute();
        return s;
    }();
    return state;
}

// R(x): x - 0.49999999999999994 rounded to nearest, halves to even; floor(x) except that an odd
// whole x gives x - 1.
long long R(double x) {
    return std::llrint(std::nearbyint(x - 0.49999999999999994));
}

} // namespace

bool RegisterFrameCallback(const FrameCallback& callback, bool callNow) {
    if (Service() == nullptr)
        Service() = platform::AcquireFrameClock();
    if (Service() == nullptr)
        return false;
    // 0 means not registered. Status 2 counts as success but skips the immediate call.
    const int status = Service()->RegisterCallback(callback);
    if (callNow && status != 0 && status != 2)
        callback.code(callback.object, 0, 0, 0);
    return status != 0;
}

bool FollowFrames(const FrameCallback& callback) {
    if (Service() == nullptr)
        Service() = platform::AcquireFrameClock();
    return Service() != nullptr && Service()->RegisterFollower(callback) != 0;
}

bool UnregisterFrameCallback(const FrameCallback& callback) {
    return Service() != nullptr && Service()->UnregisterCallback(callback);
}

bool UnregisterFrameCallbacksOf(const void* object) {
    return Service() != nullptr && Service()->UnregisterObject(object);
}

void SetFrameInterval(int ms) {
    ModuleState& s = State();
    s.frameInterval = ms;
    if (Service() != nullptr)
        Service()->SetTickInterval(ms);
    s.Recompute();
}

int FrameInterval() {
    return State().frameInterval;
}

void SetSmoothingLevel(int level) {
    State().smoothingLevel = level;
    // The interval is unchanged; going through the setter recomputes the factor for the new level.
    SetFrameInterval(State().frameInterval);
}

int SmoothingLevel() {
    return State().smoothingLevel;
}
float SmoothingFactor() {
    return State().smoothingFactor;
}

int FramesElapsed() {
    return Service() != nullptr ? Service()->FramesElapsed() : 1;
}

int ElapsedMs(std::uintptr_t a, std::uintptr_t b, std::uintptr_t c) {
    ModuleState& s = State();
    return Service() != nullptr ? Service()->ElapsedMs(a, b, c) : s.frameInterval;
}

double DecayFactor(int T) {
    if (T <= 0)
        return 0.0;
    ModuleState& s = State();
    const int step = Service() != nullptr ? Service()->CurrentElapsedMs() : s.frameInterval;
    // A step equal to T gives 0.01, a step of half of T gives 0.1.
    return std::exp(std::log(0.01) * step / T);
}

int DisplayFrameIntervalFrom(int n, std::uint32_t num, std::uint32_t den, int modeHz) {
    const long long b = static_cast<long long>(n) + 1;
    long long v = 0;
    if (num != 0) {
        // At 60/1 and n = 0, 16.67 becomes 16. At 144/1, 6.94 becomes 6, which the loop below
        // doubles to 12. Zero must be caught first, since doubling it would never end.
        v = R(static_cast<double>(b) * 1000.0 * den / num);
        if (v <= 0) {
            v = 0;
        } else {
            while (v < 8 * b)
                v *= 2;
            if (v > 20LL * n + 20)
                v = 0; // too slow
        }
    }
    // A display mode below 50 Hz is not trusted: the default decides then.
    if (v == 0 && modeHz >= 50) {
        // Fast modes are halved below 120 Hz: 144 becomes 72, 13.89 ms, and the result is -13.
        int d = modeHz;
        while (d >= 120)
            d /= 2;
        v = -R(1000.0 / d * b);
    }
    if (v == 0)
        v = -R(b * 16.666666666666668);
    return static_cast<int>(v);
}

int DisplayFrameInterval(int n) {
    std::uint32_t num = 0;
    std::uint32_t den = 1;
    // A failed query counts as no compositor, whatever it left in num.
    if (!platform::GetCompositorRate(num, den))
        num = 0;
    return DisplayFrameIntervalFrom(n, num, den, platform::GetDisplayRefreshHz());
}

void ReleaseAnimationService() {
    if (Service() != nullptr) {
        Service()->ReleaseService();
        // Cleared so that a second release does nothing and a later registration takes the clock
        // anew.
        Service() = nullptr;
    }
}

bool HasAnimationService() {
    return Service() != nullptr;
}

} // namespace varnel::support
