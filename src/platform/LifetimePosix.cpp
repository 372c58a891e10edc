#include "platform/ThreadEnd.h"

#include "platform/Lifetime.h"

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

} // namespace varnel::platform
