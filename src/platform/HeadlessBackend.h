#pragma once

#include "platform/Backend.h"
#include "platform/Display.h"

#include <atomic>
#include <mutex>

// The headless backend: windows in memory, for tests and for programs without a display; its
// controls are in Headless.h.
//
// Implemented:
//  [x] Windows of every kind, re-parenting into foreign windows (whose messages are logged),
//      painting into each window's pixels, which tests read back.
//  [x] A virtual clock that moves only when told, with timers and frame callbacks due on it.
//  [x] Synthetic mouse, wheel, key, character and gesture input routed as a window system
//      routes it; capture, focus, cursor position, shape, visibility and clip as plain state.
//  [x] Dropped files, monitors, pixels per inch, refresh and compositor rates as tests set them.
//
// Missing, by design:
//  [ ] Anything on a screen: a message box is only its line on standard error.

namespace varnel::platform {

std::unique_ptr<Backend> MakeHeadlessBackend();

class HeadlessBackend final : public Backend {
public:
    HeadlessBackend();

    const char* Name() const override { return "headless"; }
    // The clock is atomic, so reading it needs no lock. The acquire pairs with the release in
    // SetNow: a thread that sees the new time also sees what was written before it.
    std::int64_t NowMs() override { return now_.load(std::memory_order_acquire); }
    bool HasVirtualClock() const override { return true; }
    void Wait(ThreadQueue& queue, std::int64_t deadlineMs) override;

    Point CursorPos() override { return cursor_; }
    void SetCursorPos(Point p) override;
    void SetCursorShape(WindowData&, int shape) override { shape_ = shape; }
    void SetCursorHidden(bool hidden) override { hidden_ = hidden; }
    void SetCursorClip(const Rect* clip) override;
    void ForwardToForeign(const WindowData&, const Message& msg) override {
        foreignLog_.push_back(msg);
    }

    std::vector<MonitorInfo> Monitors() override { return monitors_; }
    bool CompositorRate(std::uint32_t& num, std::uint32_t& den) override;
    int DisplayModeRefreshHz() override { return refreshHz_; }

    void SetNow(std::int64_t ms) { now_.store(ms, std::memory_order_release); }

    // Set through the headless controls; all under the runtime's lock.
    std::vector<MonitorInfo> monitors_;
    int refreshHz_ = 60;
    std::uint32_t compositorNum_ = 0;
    std::uint32_t compositorDen_ = 1;
    Point cursor_;
    int shape_ = 0;
    bool hidden_ = false;
    bool clipped_ = false;
    // Holds a usable rectangle only while clipped_ is true.
    Rect clip_;
    std::vector<Message> foreignLog_;

    int BlockedLoops() const { return blockedLoops_.load(); }

private:
    std::atomic<std::int64_t> now_{0};
    std::atomic<int> blockedLoops_{0};
};

HeadlessBackend* TheHeadless(); // null under another backend

} // namespace varnel::platform
