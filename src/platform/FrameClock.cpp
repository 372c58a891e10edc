/*
 * Drives registered callbacks from one UI-thread timer on a hidden message window.
 * AcquireFrameClock has to come first, since it creates the window and registration is refused
 * without one. Registering a plain callback starts the timer; each WM_TIMER reaches Frame through
 * Proc, which measures the time step and calls the live entries in order of registration. When the
 * last plain callback goes, the timer stops. The state is shared without a lock, so calls belong
 * on the UI thread.
 */
#include "platform/FrameClock.h"

#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/Timers.h"
#include "platform/Window.h"

#include <algorithm>
#include <new>
#include <vector>

namespace varnel::platform {

namespace {

constexpr std::uintptr_t FrameTimerId = 1;
constexpr int DefaultIntervalMs = 16;

// The state behind the exported FrameClock face. Used on its UI thread only.
struct FrameClockState {
    struct Entry {
        FrameCallback callback;
        // Cleared instead of erasing the entry, so that indices stay valid while Frame walks the
        // list.
        bool alive = true;
        bool follows = false; // runs on the frames that others ask for, asks for none itself
    };

    std::vector<Entry> entries;
    // A count, not a flag: a callback that runs its own message loop can enter Frame again, and
    // only the outermost frame may erase entries.
    int callDepth = 0;
    int references = 0;
    int intervalMs = DefaultIntervalMs;
    WindowHandle window = 0;
    bool running = false;
    std::int64_t lastFrameMs = 0;
    int frames = 1;
    int elapsedMs = DefaultIntervalMs;

    int LiveCount() const {
        return static_cast<int>(
            std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return e.alive; }));
    }

    // Whether a live callback needs frames: followers alone let the clock sleep.
    bool Driven() const {
        return std::any_of(entries.begin(), entries.end(),
                           [](const Entry& e) { return e.alive && !e.follows; });
    }

    void Start() {
        if (running || window == 0 || !Driven())
            return;
        running = SetTimer(window, FrameTimerId, intervalMs);
        // Restarts the measurement, so time spent asleep does not count towards the first frame's
        // step.
        lastFrameMs = NowMs();
    }

    void StopWhenUndriven() {
        if (running && !Driven()) {
            KillTimer(window, FrameTimerId);
            running = false;
        }
    }

    void Compact() {
        if (callDepth == 0)
            std::erase_if(entries, [](const Entry& e) { return !e.alive; });
    }

    void Frame() {
        const std::int64_t now = NowMs();
        elapsedMs = static_cast<int>(std::max<std::int64_t>(now - lastFrameMs, 1));
        // Ticks that the loop missed merge into one frame that stands for several.
        frames = std::max(1, (elapsedMs + intervalMs / 2) / intervalMs);
        lastFrameMs = now;
        ++callDepth;
        // Callbacks added during this frame wait for the next; removed ones are skipped.
        const std::size_t count = entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (!entries[i].alive)
                continue;
            // Copied because the callback may register another one, and the growing vector would
            // then move its entries.
            const FrameCallback cb = entries[i].callback;
            cb.code(cb.object, static_cast<std::uintptr_t>(elapsedMs),
                    static_cast<std::uintptr_t>(frames), static_cast<std::uintptr_t>(now));
        }
        --callDepth;
        Compact();
        StopWhenUndriven();
    }

    static std::intptr_t Proc(void* context, WindowHandle, std::uint32_t message,
                              std::uintptr_t wParam, std::intptr_t) {
        if (message == WM_TIMER && wParam == FrameTimerId)
            static_cast<FrameClockState*>(context)->Frame();
        return 0;
    }
};

FrameClockState& State() {
    // Lives to the end of the process, like the runtime that owns it.
    alignas(FrameClockState) static unsigned char storage[sizeof(FrameClockState)];
    // Placement new into static storage registers no destructor, so callbacks can still be
    // unregistered while other statics are destroyed at exit.
    static FrameClockState* const state = new (storage) FrameClockState();
    return *state;
}

FrameClock& Face() {
    static FrameClock face;
    return face;
}

} // namespace

int FrameClock::FramesElapsed() const {
    return State().frames;
}

int FrameClock::ElapsedMs(std::uintptr_t a, std::uintptr_t, std::uintptr_t) const {
    // Frame passes its time step as the first of the three values, so the other two are not
    // needed.
    return static_cast<int>(a);
}

int FrameClock::CurrentElapsedMs() const {
    return State().elapsedMs;
}

void FrameClock::SetTickInterval(int ms) {
    FrameClockState& s = State();
    // At least 1, because Frame divides by the interval. A stopped clock uses the new value at its
    // next start.
    s.intervalMs = std::max(ms, 1);
    if (s.running)
        SetTimer(s.window, FrameTimerId, s.intervalMs);
}

int FrameClock::TickInterval() const {
    return State().intervalMs;
}

void FrameClock::ReleaseService() {
    FrameClockState& s = State();
    // Only the count drops, and not below zero; callbacks stay registered and keep the timer
    // running.
    if (s.references > 0)
        --s.references;
}

namespace {

int Register(const FrameCallback& callback, bool follows) {
    FrameClockState& s = State();
    if (callback.code == nullptr || s.window == 0)
        return 0;
    for (auto& e : s.entries) {
        if (e.alive && e.callback == callback) {
            // A follower becomes a plain callback here, which may start the clock; a plain
            // callback registered again as a follower stays plain.
            if (e.follows && !follows) {
                e.follows = false;
                s.Start();
            }
            return 2;
        }
    }
    s.entries.push_back({callback, true, follows});
    s.Start();
    return 1;
}

} // namespace

int FrameClock::RegisterCallback(const FrameCallback& callback) {
    return Register(callback, false);
}

int FrameClock::RegisterFollower(const FrameCallback& callback) {
    return Register(callback, true);
}

bool FrameClock::UnregisterCallback(const FrameCallback& callback) {
    FrameClockState& s = State();
    bool removed = false;
    for (auto& e : s.entries) {
        if (e.alive && e.callback == callback) {
            e.alive = false;
            removed = true;
        }
    }
    // Does nothing during a frame; Frame then erases the dead entries itself once its loop is
    // done.
    s.Compact();
    s.StopWhenUndriven();
    return removed;
}

bool FrameClock::UnregisterObject(const void* object) {
    FrameClockState& s = State();
    bool removed = false;
    for (auto& e : s.entries) {
        if (e.alive && e.callback.object == object) {
            e.alive = false;
            removed = true;
        }
    }
    s.Compact();
    s.StopWhenUndriven();
    return removed;
}

int FrameClock::References() const {
    return State().references;
}
int FrameClock::CallbackCount() const {
    return State().LiveCount();
}

int FrameCallbackCount() {
    return State().LiveCount();
}

FrameClock* AcquireFrameClock() {
    FrameClockState& s = State();
    if (s.window == 0 || !IsWindow(s.window))
        s.window = CreateMessageWindow(&FrameClockState::Proc, &s);
    if (s.window == 0)
        return nullptr;
    ++s.references;
    return &Face();
}

} // namespace varnel::platform
