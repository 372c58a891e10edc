/*
 * Plays the host's part for an editor view: a run loop that waits on descriptors and timers, and a
 * frame through which the view reaches that loop. The view queries the frame for the run loop
 * interface, then registers handlers, which the loop references until they are unregistered.
 * Nothing is called back until the test calls RunFor, which polls and dispatches on its own
 * thread. The registration lists have no lock, so registering belongs on that thread too.
 */
#include "Vst3RunLoop.h"

#include <poll.h>

#include <algorithm>

namespace varnel::vst3::test {

namespace {

// Serves as both AddRef and Release: the test owns these objects, so references neither prolong
// nor end their lives.
std::uint32_t V3_API NoCount(void*) {
    return 1;
}

} // namespace

struct RunLoopEntries {
    static RunLoop& From(void* self) { return InterfaceSlot<RunLoop>::From(self); }
    static v3_result V3_API QueryInterface(void* self, const v3_tuid iid, void** object) {
        if (SameId(iid, v3_funknown_iid) || SameId(iid, v3_run_loop_iid)) {
            *object = self;
            return V3_OK;
        }
        *object = nullptr;
        return V3_NO_INTERFACE;
    }
    static v3_result V3_API RegisterHandler(void* self, v3_event_handler** handler, int fd) {
        if (!handler || fd < 0)
            return V3_INVALID_ARG;
        // The list holds its own reference, given back by UnregisterHandler.
        Ref(handler);
        From(self).handlers_.push_back({handler, fd});
        return V3_OK;
    }
    static v3_result V3_API UnregisterHandler(void* self, v3_event_handler** handler) {
        auto& handlers = From(self).handlers_;
        // Matches by pointer and removes the first entry only: a handler registered for two
        // descriptors needs two calls.
        const auto found = std::find_if(handlers.begin(), handlers.end(),
                                        [&](const auto& h) { return h.handler == handler; });
        if (found == handlers.end())
            return V3_INVALID_ARG;
        handlers.erase(found);
        Unref(handler);
        return V3_OK;
    }
    static v3_result V3_API RegisterTimer(void* self, v3_timer_handler** handler,
                                          std::uint64_t ms) {
        // A zero interval would be due on every pass, and RunFor would spin without waiting.
        if (!handler || ms == 0)
            return V3_INVALID_ARG;
        Ref(handler);
        const std::chrono::milliseconds interval(ms);
        From(self).timers_.push_back(
            {handler, interval, std::chrono::steady_clock::now() + interval});
        return V3_OK;
    }
    static v3_result V3_API UnregisterTimer(void* self, v3_timer_handler** handler) {
        auto& timers = From(self).timers_;
        const auto found = std::find_if(timers.begin(), timers.end(),
                                        [&](const auto& t) { return t.handler == handler; });
        if (found == timers.end())
            return V3_INVALID_ARG;
        timers.erase(found);
        Unref(handler);
        return V3_OK;
    }
};

const RunLoop::Table RunLoop::kTable = {
    {&RunLoopEntries::QueryInterface, &NoCount, &NoCount},
    {&RunLoopEntries::RegisterHandler, &RunLoopEntries::UnregisterHandler,
     &RunLoopEntries::RegisterTimer, &RunLoopEntries::UnregisterTimer},
};

void RunLoop::RunFor(std::chrono::milliseconds duration) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + duration;
    for (;;) {
        const auto now = Clock::now();
        if (now >= end)
            return;
        // Sleep until the earliest deadline: with 100 ms left and a timer due in 16 ms, poll waits
        // at most 16 ms.
        auto wake = end;
        for (const Timer& t : timers_)
            wake = std::min(wake, t.due);
        std::vector<pollfd> fds;
        for (const Handler& h : handlers_)
            fds.push_back({h.fd, POLLIN, 0});
        const auto timeout =
            std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count();
        // An overdue timer makes the timeout negative, which poll would take as waiting without
        // limit, so it is raised to 0.
        poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(0, timeout)));
        // A handler may unregister itself or others: call from copies.
        const std::vector<Handler> handlers = handlers_;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // poll reports POLLHUP and POLLERR without being asked, so a closed or failed
            // descriptor also reaches its handler.
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                Methods<v3_event_handler>(handlers[i].handler)
                    .on_fd_is_set(handlers[i].handler, handlers[i].fd);
                ++calls_;
                ++eventCalls_;
            }
        }
        const auto after = Clock::now();
        for (Timer& t : timers_) {
            if (t.due > after)
                continue;
            // Set before the call, since on_timer may change timers_ and leave t dangling.
            // Counting from now drops missed ticks: a 16 ms timer due at 100 but seen at 150 is
            // next due at 166.
            t.due = after + t.interval;
            v3_timer_handler** handler = t.handler;
            Methods<v3_timer_handler>(handler).on_timer(handler);
            ++calls_;
            break; // the list may have changed; the others get their turn on the next pass
        }
    }
}

struct FrameEntries {
    static PlugFrame& From(void* self) { return InterfaceSlot<PlugFrame>::From(self); }
    static v3_result V3_API QueryInterface(void* self, const v3_tuid iid, void** object) {
        if (SameId(iid, v3_funknown_iid) || SameId(iid, v3_plugin_frame_iid)) {
            *object = self;
            return V3_OK;
        }
        // The loop is a separate object with its own slot, so its pointer is returned, not self;
        // it must outlive the frame.
        if (SameId(iid, v3_run_loop_iid)) {
            *object = From(self).loop_.Pointer();
            return V3_OK;
        }
        *object = nullptr;
        return V3_NO_INTERFACE;
    }
    static v3_result V3_API ResizeView(void* self, v3_plugin_view**, v3_view_rect* rect) {
        if (!rect)
            return V3_INVALID_ARG;
        // The request is only recorded and accepted; the view isn't called back with the new size.
        From(self).resizes.push_back(*rect);
        return V3_OK;
    }
};

const PlugFrame::Table PlugFrame::kTable = {
    {&FrameEntries::QueryInterface, &NoCount, &NoCount},
    {&FrameEntries::ResizeView},
};

} // namespace varnel::vst3::test
