// Linux: the host's run loop calls the view's timer and event handler.
#include "ViewTimer.h"

#include "platform/Input.h"

namespace varnel::vst3 {

bool ViewTimer::RunsWithoutRunLoop() {
    return false;
}

bool ViewTimer::TicksPumpMessages() {
    return true;
}

bool ViewTimer::MouseHeld() {
    return platform::IsMouseCaptured();
}

// The tick is left unnamed since the host calls the timer and event handlers directly. The loop is
// kept as a bare pointer, so it must stay valid until Stop.
bool ViewTimer::Start(const Handlers& handlers, std::optional<int> descriptor, int intervalMs,
                      std::function<void()>) {
    // Drops earlier registrations while handlers_ still names the loop they were made with.
    Stop();
    if (!handlers.loop)
        return false;
    handlers_ = handlers;
    const auto& loop = Methods<v3_run_loop>(handlers.loop);
    timerRegistered_ = loop.register_timer(handlers.loop, handlers.timer,
                                           static_cast<std::uint64_t>(intervalMs)) == V3_OK;
    if (descriptor)
        eventsRegistered_ =
            loop.register_event_handler(handlers.loop, handlers.events, *descriptor) == V3_OK;
    // One registration is enough: without a descriptor, the timer alone gives true.
    return timerRegistered_ || eventsRegistered_;
}

void ViewTimer::Stop() {
    // A null loop means nothing is registered, so repeated calls do nothing.
    if (!handlers_.loop)
        return;
    const auto& loop = Methods<v3_run_loop>(handlers_.loop);
    if (timerRegistered_)
        loop.unregister_timer(handlers_.loop, handlers_.timer);
    if (eventsRegistered_)
        loop.unregister_event_handler(handlers_.loop, handlers_.events);
    timerRegistered_ = false;
    eventsRegistered_ = false;
    handlers_ = {};
}

} // namespace varnel::vst3
