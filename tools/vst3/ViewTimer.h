#pragma once

#include "ComObject.h"

#include <functional>
#include <optional>

namespace varnel::vst3 {

// What keeps a shown editor going, which differs by system. On Linux the host's run loop does
// (the VST3 way there): the view's own timer and event handler are registered with it, and the
// host calls them, which pump the runtime and tick. On Windows the host's message loop already
// serves the DLL's windows; a timer of a message-only window of ours ticks. [ui thread]
class ViewTimer {
public:
    struct Handlers {
        v3_run_loop** loop = nullptr; // the host's, from the frame; none on Windows
        v3_timer_handler** timer = nullptr;
        v3_event_handler** events = nullptr;
    };

    ViewTimer() = default;
    ~ViewTimer() { Stop(); }
    ViewTimer(const ViewTimer&) = delete;
    ViewTimer& operator=(const ViewTimer&) = delete;

    // Whether a view can run without the host's run loop.
    static bool RunsWithoutRunLoop();
    // Whether the view's ticks pump the runtime's messages themselves (not where the host's
    // own loop does).
    static bool TicksPumpMessages();
    // Whether the user holds the mouse in one of the editor's windows.
    static bool MouseHeld();

    // false when nothing could be started.
    bool Start(const Handlers& handlers, std::optional<int> descriptor, int intervalMs,
               std::function<void()> tick);
    void Stop();

private:
    Handlers handlers_;
    bool timerRegistered_ = false;
    bool eventsRegistered_ = false;
    void* window_ = nullptr; // Windows: the message-only window whose timer ticks
    std::function<void()> tick_;
};

} // namespace varnel::vst3
