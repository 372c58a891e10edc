#pragma once

#include "platform/Timers.h"
#include "platform/Types.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace varnel::support {

class TQuickTimer;

// A notify event: a method bound to an object. Two events are equal when both parts are.
struct TNotifyEvent {
    void (*code)(void* object, TQuickTimer* sender) = nullptr;
    void* object = nullptr;
    explicit operator bool() const { return code != nullptr; }
    friend bool operator==(const TNotifyEvent&, const TNotifyEvent&) = default;
};

enum class TQuickTimerMode { QT_Normal = 0, QT_Video = 1 };

// The tick message that the timer thread posts to the module's hidden timer window.
constexpr std::uint32_t QuickTimerTickMessage = 36860;

// An interval timer whose ticks come from the runtime's timer thread and reach OnTimer on the
// UI thread as messages. With NoOverflow, ticks that fall due while one is still queued merge
// into the next message's count instead of piling up. Use it on the UI thread.
class TQuickTimer {
public:
    TQuickTimer() = default;
    ~TQuickTimer();
    TQuickTimer(const TQuickTimer&) = delete;
    TQuickTimer& operator=(const TQuickTimer&) = delete;

    int Interval() const { return interval_; }
    void SetInterval(int ms);
    int Resolution() const { return resolution_; }
    void SetResolution(int ms);
    bool NoOverflow() const { return noOverflow_; }
    void SetNoOverflow(bool on) { noOverflow_ = on; }
    TQuickTimerMode Mode() const { return mode_; }
    void SetMode(TQuickTimerMode mode) { mode_ = mode; }
    TNotifyEvent OnTimer() const { return onTimer_; }
    void SetOnTimer(TNotifyEvent event) { onTimer_ = event; }
    bool Enabled() const { return enabled_; }
    // Enabling reports through Enabled() whether the timer could be started.
    void SetEnabled(bool on);

    // Inside OnTimer: how many ticks merged into this one (0 for a plain tick).
    int MergedTicks() const { return mergedForHandler_; }

    // The module's hidden timer window, once a timer has started.
    static platform::WindowHandle TimerWindow();
    // Called at module load, before anything the module unloads is made.
    static void PrepareModule();
    // Destroys the hidden window and the shared repeat timer; called at module unload.
    static void ShutdownModule();

private:
    bool Start();
    void Stop();
    void RemoveQueuedTicks();
    void Deliver(int merged);
    void MergingTick();
    void VideoTick();
    static void PlainTickRoutine(void* self);
    static void MergingTickRoutine(void* self);
    static void VideoTickRoutine(void* self);
    static std::intptr_t WindowProc(void*, platform::WindowHandle, std::uint32_t, std::uintptr_t,
                                    std::intptr_t);

    int interval_ = 100;
    int resolution_ = -1;
    bool noOverflow_ = false;
    TQuickTimerMode mode_ = TQuickTimerMode::QT_Normal;
    TNotifyEvent onTimer_;
    bool enabled_ = false;
    int mergedForHandler_ = 0;

    std::atomic<platform::TimerQueueHandle> timer_{0}; // read by the video tick
    platform::WindowHandle window_ = 0; // the hidden window, copied for the timer thread
    std::int64_t intervalTicks_ = 0;    // video mode: the interval in counter ticks
    // Touched by the timer thread.
    std::atomic<bool> pending_{false};
    std::atomic<int> mergedCount_{0};
};

// One auto-repeat at a time per module, on a NoOverflow timer created on first use.
void StartRepeatTimer(int intervalMs, TNotifyEvent event);
bool StopRepeatTimer(TNotifyEvent event);
bool StopRepeatTimerOf(const void* object);
TQuickTimer* RepeatTimer(); // null before the first start

} // namespace varnel::support
