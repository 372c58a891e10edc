#pragma once
// The host's side of a VST3 editor on Linux: the run loop that the view registers its event
// handlers and timers with, and the frame that holds the view.

#include "ComObject.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace varnel::vst3::test {

// A host's run loop: waits on the registered descriptors and timers and calls their handlers,
// all on the calling thread.
class RunLoop {
public:
    v3_run_loop** Pointer() { return reinterpret_cast<v3_run_loop**>(slot_.Pointer()); }

    // Runs for about this long, calling the handlers as their descriptors become readable and
    // their timers fall due.
    void RunFor(std::chrono::milliseconds duration);

    std::size_t EventHandlers() const { return handlers_.size(); }
    std::size_t Timers() const { return timers_.size(); }
    // How many times a handler was called, in all, and the event handlers alone.
    int Calls() const { return calls_; }
    int EventCalls() const { return eventCalls_; }

private:
    struct Handler {
        v3_event_handler** handler;
        int fd;
    };
    struct Timer {
        v3_timer_handler** handler;
        std::chrono::milliseconds interval;
        std::chrono::steady_clock::time_point due;
    };
    struct Table {
        v3_funknown unknown;
        v3_run_loop loop;
    };
    static const Table kTable;
    friend struct RunLoopEntries;

    InterfaceSlot<RunLoop> slot_{&kTable, this};
    std::vector<Handler> handlers_;
    std::vector<Timer> timers_;
    int calls_ = 0;
    int eventCalls_ = 0;
};

// The host's frame around the view: answers for the run loop and records resize requests.
class PlugFrame {
public:
    explicit PlugFrame(RunLoop& loop) : loop_(loop) {}
    v3_plugin_frame** Pointer() { return reinterpret_cast<v3_plugin_frame**>(slot_.Pointer()); }

    std::vector<v3_view_rect> resizes;

private:
    struct Table {
        v3_funknown unknown;
        v3_plugin_frame frame;
    };
    static const Table kTable;
    friend struct FrameEntries;

    InterfaceSlot<PlugFrame> slot_{&kTable, this};
    RunLoop& loop_;
};

} // namespace varnel::vst3::test
