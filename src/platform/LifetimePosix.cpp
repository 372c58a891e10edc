#include "platform/ThreadEnd.h"

#include "platform/Lifetime.h"

#include <unistd.h>

namespace varnel::platform {

namespace {

// The runtime is a library of its own here that is never unloaded, so a thread-local destructor
// can tell it of the thread's end.
struct QueueBinding {
    ThreadQueue* queue = nullptr;
    ~QueueBinding() {
        if (queue != nullptr)
            ThreadEnded(queue);
    }
};

thread_local QueueBinding tlsBinding;

} // namespace

ThreadQueue* BoundQueue() {
    return tlsBinding.queue;
}

void BindQueue(ThreadQueue* queue) {
    tlsBinding.queue = queue;
}

void EndRuntimeWithModule() {}

// The runtime is never unloaded here, so no thread is ever parked.
void ParkThreadForUnload() {
    for (;;)
        pause();
}
void EndParkedThread(std::thread& thread) {
    thread.detach();
}

} // namespace varnel::platform
