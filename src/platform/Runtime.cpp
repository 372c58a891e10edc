#include "platform/Runtime.h"

#include "platform/Display.h"
#include "platform/HeadlessBackend.h"
#include "platform/RuntimeState.h"
#include "platform/ThreadEnd.h"
#include "platform/TimerQueue.h"
#include "platform/Window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace varnel::platform {

namespace {

std::unique_ptr<Backend> ChooseBackend() {
    const char* chosen = std::getenv("VARNEL_PLATFORM");
    bool native = NativeBackendByDefault();
    // An empty variable counts as unset and keeps the default; an unknown value falls back to
    // headless instead of failing.
    if (chosen != nullptr && *chosen != '\0') {
        if (std::strcmp(chosen, NativeBackendName()) == 0) {
            native = true;
        } else if (std::strcmp(chosen, "headless") == 0) {
            native = false;
        } else {
            std::fprintf(stderr, "varnel: unknown VARNEL_PLATFORM '%s', using headless\n", chosen);
            native = false;
        }
    }
    if (native) {
        if (auto backend = MakeNativeBackend())
            return backend;
        std::fprintf(stderr, "varnel: cannot reach the %s window system, using headless\n",
                     NativeBackendName());
    }
    return MakeHeadlessBackend();
}

void DropWindowsOf(Runtime& rt, ThreadQueue* queue) {
    for (std::size_t i = 1; i < Runtime::SlotCount; ++i) {
        WindowSlot& slot = rt.slots[i];
        if (slot.data && slot.data->owner == queue && !slot.data->foreign) {
            Unlink(*slot.data);
            // Works on a copy, since Unlink edits the children list. Children owned by other
            // threads outlive the parent and become top-level windows; those of the same thread go
            // when the loop reaches their own slots.
            for (WindowHandle child : std::vector<WindowHandle>(slot.data->children)) {
                if (WindowData* c = FindWindow(child); c != nullptr && c->owner != queue) {
                    Unlink(*c);
                    Link(*c, 0);
                    rt.backend->WindowReparented(*c);
                }
            }
            rt.backend->WindowDestroyed(*slot.data);
            // Zeroed before the data goes, so that PostTo, which runs without the mutex, turns the
            // handle away from here on.
            slot.handle.store(0, std::memory_order_release);
            slot.queue.store(nullptr, std::memory_order_release);
            slot.data.reset();
            ++slot.generation;
            rt.freeSlots.push_back(static_cast<std::uint32_t>(i));
        }
    }
}

// Never destroyed where the runtime is a library of its own: threads and static destructors of
// the host may still post at exit. Where it is linked into a module, it ends with the module.
alignas(Runtime) unsigned char runtimeStorage[sizeof(Runtime)];
// Null until TheRuntime first runs, which lets EndRuntime return early instead of creating a
// runtime just to destroy it.
Runtime* liveRuntime = nullptr;

} // namespace

void ThreadEnded(ThreadQueue* queue) {
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.mutex);
    // A thread that ends takes its windows with it, as a window system does.
    DropWindowsOf(rt, queue);
    rt.backend->ThreadEnding(*queue);
    Message msg;
    // CurrentQueue may give this queue to another thread, which must not inherit messages, timers,
    // hooks or a quit. A new ThreadQueue field that holds the state of one thread has to be reset
    // here too.
    while (queue->ring.Pop(msg)) {
    }
    queue->local.clear();
    queue->quit = false;
    queue->quitCode = 0;
    queue->busy = false;
    queue->timers.clear();
    queue->hooks.clear();
    queue->idleHandlers.clear();
    queue->idleDepth = 0;
    queue->dirtyWindows.clear();
    rt.idleQueues.push_back(queue);
}

void EndRuntime() {
    DestroyTimerQueue();
    if (liveRuntime == nullptr)
        return;
    if (ThreadQueue* queue = BoundQueue()) {
        BindQueue(nullptr);
        ThreadEnded(queue);
    }
    liveRuntime->~Runtime();
    liveRuntime = nullptr;
}

void EndOtherThreadsForUnload() {
    const bool workerStopped = StopTimerWorkerForUnload();
    std::size_t windows = 0;
    std::vector<ThreadQueue*> threads;
    int stillInside = 0;
    if (liveRuntime != nullptr) {
        Runtime& rt = *liveRuntime;
        ThreadQueue* self = BoundQueue();
        {
            std::lock_guard lock(rt.mutex);
            for (std::size_t i = 1; i < Runtime::SlotCount; ++i) {
                WindowData* w = rt.slots[i].data.get();
                if (w == nullptr || w->foreign || w->owner == self)
                    continue;
                rt.backend->AbandonWindow(*w);
                ++windows;
                if (std::find(threads.begin(), threads.end(), w->owner) == threads.end())
                    threads.push_back(w->owner);
            }
        }
        stillInside = rt.backend->AbandonOtherThreads();
    }
    if (!workerStopped && windows == 0)
        return;
    std::string ended = workerStopped ? "stopped its timer thread" : "";
    if (windows > 0)
        ended += std::string(ended.empty() ? "" : ", ") + "closed " + std::to_string(windows) +
                 " window" + (windows == 1 ? "" : "s") + " of " + std::to_string(threads.size()) +
                 " other thread" + (threads.size() == 1 ? "" : "s");
    std::fprintf(stderr, "varnel: the module was unloaded while in use: %s\n", ended.c_str());
    if (stillInside > 0)
        std::fprintf(stderr,
                     "varnel: %d other thread%s still inside the module's window procedures\n",
                     stillInside, stillInside == 1 ? " was" : "s were");
}

Runtime::Runtime() : slots(std::make_unique<WindowSlot[]>(SlotCount)), backend(ChooseBackend()) {
    freeSlots.reserve(SlotCount);
    // Slot 0 is left out because FindWindow and PostTo reject index 0. Counting down puts slot 1
    // at the back, and stopping at 1 keeps the unsigned counter from wrapping.
    for (std::size_t i = SlotCount - 1; i >= 1; --i)
        freeSlots.push_back(static_cast<std::uint32_t>(i));
}

Runtime& TheRuntime() {
    // Built once, even when threads race for the first call. Nothing reached from the Runtime
    // constructor, such as the making of a backend, may call TheRuntime, as that would re-enter
    // this initialisation.
    static Runtime* const runtime = liveRuntime = new (runtimeStorage) Runtime();
    return *runtime;
}

Backend& TheBackend() {
    return *TheRuntime().backend;
}

ThreadQueue& CurrentQueue() {
    if (ThreadQueue* queue = BoundQueue())
        return *queue;
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.mutex);
    ThreadQueue* queue = nullptr;
    if (!rt.idleQueues.empty()) {
        queue = rt.idleQueues.back();
        rt.idleQueues.pop_back();
    } else {
        rt.queues.push_back(std::make_unique<ThreadQueue>());
        queue = rt.queues.back().get();
    }
    BindQueue(queue);
    return *queue;
}

const char* BackendName() {
    return TheBackend().Name();
}
bool IsHeadless() {
    return std::strcmp(BackendName(), "headless") == 0;
}

WindowData* FindWindow(WindowHandle handle) {
    // The mask needs SlotCount to be a power of two. With 4096 slots, say, handle 0x3005 would
    // lead to slot 5; comparing the full handle then rejects one that merely shares the slot.
    const std::size_t index = handle & (Runtime::SlotCount - 1);
    if (handle == 0 || index == 0)
        return nullptr;
    WindowSlot& slot = TheRuntime().slots[index];
    if (slot.handle.load(std::memory_order_relaxed) != handle || !slot.data)
        return nullptr;
    return slot.data.get();
}

bool PostTo(WindowHandle window, const Message& msg) {
    const std::size_t index = window & (Runtime::SlotCount - 1);
    if (window == 0 || index == 0)
        return false;
    WindowSlot& slot = TheRuntime().slots[index];
    if (slot.handle.load(std::memory_order_acquire) != window)
        return false;
    ThreadQueue* queue = slot.queue.load(std::memory_order_acquire);
    if (queue == nullptr || !queue->ring.Push(msg))
        return false;
    // Must come after the push, as the counterpart to the check in Retrieve. The exchange lets
    // just one of several posters raise the waker for each sleep.
    if (queue->sleeping.exchange(false, std::memory_order_seq_cst))
        queue->waker.Raise();
    TheRuntime().backend->Posted(*queue);
    return true;
}

bool IsKeyMessage(std::uint32_t message) {
    return message >= WM_KEYDOWN && message <= WM_SYSKEYUP;
}

bool ForwardIfForeign(WindowHandle window, const Message& msg) {
    if (!IsKeyMessage(msg.message))
        return false;
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.mutex);
    const WindowData* w = FindWindow(window);
    if (w == nullptr || !w->foreign)
        return false;
    rt.backend->ForwardToForeign(*w, msg);
    return true;
}

void SetApplicationActive(bool active) {
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.mutex);
    if (rt.applicationActive == active)
        return;
    rt.applicationActive = active;
    for (std::size_t i = 1; i < Runtime::SlotCount; ++i) {
        const WindowData* w = rt.slots[i].data.get();
        if (w == nullptr || w->foreign || w->messageOnly)
            continue;
        // Child windows are skipped: the message goes to windows without a parent, or whose parent
        // belongs to another program.
        const WindowData* parent = FindWindow(w->parent);
        if (parent == nullptr || parent->foreign)
            PostTo(w->handle, {w->handle, WM_ACTIVATEAPP, active ? 1u : 0u, 0});
    }
}

void WakeAllQueues() {
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.mutex);
    for (auto& queue : rt.queues)
        queue->waker.Raise();
}

Point ScreenOrigin(const WindowData& window) {
    Point p{window.bounds.left, window.bounds.top};
    if (TheBackend().NativeScreenOrigin(window, p))
        return p;
    // Without a native answer the offsets add up: a window at (10,20) in a parent at (100,200) is
    // at (110,220).
    for (WindowData* parent = FindWindow(window.parent); parent != nullptr;
         parent = FindWindow(parent->parent)) {
        p.x += parent->bounds.left;
        p.y += parent->bounds.top;
    }
    return p;
}

void Unlink(WindowData& window) {
    if (WindowData* parent = FindWindow(window.parent))
        std::erase(parent->children, window.handle);
    else
        std::erase(TheRuntime().topLevels, window.handle);
    // The window is now in no list at all, so Link must follow unless it is being destroyed.
    window.parent = 0;
}

void Link(WindowData& window, WindowHandle parent) {
    WindowData* p = FindWindow(parent);
    window.parent = p != nullptr ? parent : 0;
    (p != nullptr ? p->children : TheRuntime().topLevels).push_back(window.handle);
}

bool IsShownTree(const WindowData& window) {
    const WindowData* w = &window;
    while (w != nullptr) {
        if (!w->shown || w->messageOnly)
            return false;
        // Another program's window ends the walk, but only after it passed the shown test itself;
        // its own ancestors are not looked at.
        if (w->foreign)
            return true;
        w = FindWindow(w->parent);
    }
    return true;
}

} // namespace varnel::platform
