/*
 * Serves the calling thread's message queue, from posting through retrieval to the window
 * procedure. Posts wait in a lock-free ring, which the owning thread empties into its local list
 * before searching there. Retrieve stands behind both the blocking and the peeking calls: queued
 * messages come first, then a posted quit, paints and due timers, and idle handlers run when
 * nothing is left. Window look-ups and the dirty list are read under the runtime's mutex, while
 * hooks, timers and idle handlers belong to the thread and are used without it.
 */
#include "platform/Messages.h"

#include "platform/Clock.h"
#include "platform/Paint.h"
#include "platform/RuntimeState.h"

#include <algorithm>

namespace varnel::platform {

namespace {

// Both ends of the range are inclusive and window 0 matches every window. The range is taken
// literally: 0 to 0 matches WM_NULL alone.
struct Filter {
    WindowHandle window = 0;
    std::uint32_t first = 0;
    std::uint32_t last = 0xFFFFFFFF;

    // Retrieve hands out a quit and runs idle handlers only for such an unrestricted filter, so a
    // narrow peek cannot swallow the quit.
    bool Any() const { return window == 0 && first == 0 && last == 0xFFFFFFFF; }
    bool Matches(WindowHandle w, std::uint32_t message) const {
        return (window == 0 || w == window) && message >= first && message <= last;
    }
};

// WM_CAPTURECHANGED (0x0215) and WM_MOUSELEAVE (0x02A3) lie above WM_MOUSELAST (0x020E), so mouse
// hooks do not see them.
bool IsMouseMessage(std::uint32_t message) {
    return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST;
}

// Stops while local holds Capacity messages. The rest stays in the ring, and once that is full
// too, Push fails instead of memory growing.
void Drain(ThreadQueue& q) {
    Message msg;
    while (q.local.size() < MessageRing::Capacity && q.ring.Pop(msg))
        q.local.push_back(msg);
}

// Hooks may add or remove hooks, so each call works on a copy.
bool RunHooks(ThreadQueue& q, HookKind kind, const Message& msg) {
    if (q.hooks.empty())
        return false;
    const std::vector<ThreadHook> hooks = q.hooks;
    bool consumed = false;
    for (const ThreadHook& hook : hooks) {
        if (hook.kind != kind)
            continue;
        // An earlier hook in this pass may have removed this one, so the copy is checked against
        // the live list. A message already consumed still reaches the remaining hooks.
        const bool stillInstalled = std::any_of(q.hooks.begin(), q.hooks.end(),
                                                [&](auto& h) { return h.handle == hook.handle; });
        if (stillInstalled && hook.proc(hook.context, msg))
            consumed = true;
    }
    return consumed;
}

// True when handlers ran: they may have left work (a paint, a timer) for the loop.
bool RunIdle(ThreadQueue& q) {
    // busy limits idle handlers to one pass per burst of messages; idleDepth keeps a handler that
    // runs its own loop from starting them again.
    if (!q.busy || q.idleDepth > 0)
        return false;
    // Cleared before the handlers run, so that a message taken inside one sets it again and earns
    // another idle pass.
    q.busy = false;
    ++q.idleDepth;
    const std::vector<IdleHandler> handlers = q.idleHandlers;
    for (const IdleHandler& h : handlers)
        h.proc(h.context);
    --q.idleDepth;
    return !handlers.empty();
}

// Finds the oldest matching message and leaves the others in order. With PeekRemove::No it stays
// queued and no hook sees it.
bool TakeQueued(ThreadQueue& q, Message& msg, const Filter& f, PeekRemove remove) {
    std::unique_lock lock(TheRuntime().mutex);
    for (auto it = q.local.begin(); it != q.local.end();) {
        if (it->window != 0 && FindWindow(it->window) == nullptr) {
            it = q.local.erase(it); // posted just before its window went away
            continue;
        }
        if (!f.Matches(it->window, it->message)) {
            ++it;
            continue;
        }
        msg = *it;
        if (remove == PeekRemove::No)
            return true;
        q.local.erase(it);
        // Hooks run unlocked, so they can call code that takes the mutex, and after the erase, so
        // a nested retrieval cannot fetch the same message.
        lock.unlock();
        if (RunHooks(q, HookKind::GetMessage, msg) ||
            (IsMouseMessage(msg.message) && RunHooks(q, HookKind::Mouse, msg))) {
            lock.lock();
            // The hooks may have changed local and invalidated the iterator, so the search starts
            // over from the front.
            it = q.local.begin();
            continue;
        }
        return true;
    }
    return false;
}

// The window stays in dirtyWindows even when the caller asked for removal, so WM_PAINT comes back
// until the window leaves that list.
bool TakePaint(ThreadQueue& q, Message& msg, const Filter& f) {
    std::lock_guard lock(TheRuntime().mutex);
    for (WindowHandle w : q.dirtyWindows) {
        if (f.Matches(w, WM_PAINT)) {
            msg = {w, WM_PAINT, 0, 0};
            return true;
        }
    }
    return false;
}

// Picks the timer that has been due longest. With a due time of 100, an interval of 30 and now at
// 175, one tick is delivered and the next is due at 205; those of 130 and 160 are dropped.
bool TakeTimer(ThreadQueue& q, Message& msg, const Filter& f, PeekRemove remove, std::int64_t now) {
    UiTimer* best = nullptr;
    for (UiTimer& t : q.timers) {
        if (t.dueMs <= now && f.Matches(t.window, WM_TIMER) && (!best || t.dueMs < best->dueMs))
            best = &t;
    }
    if (best == nullptr)
        return false;
    msg = {best->window, WM_TIMER, best->id, 0};
    // Ticks that fell due meanwhile merge into this one, as a window system's timers do.
    if (remove == PeekRemove::Yes)
        best->dueMs = now + best->intervalMs;
    return true;
}

// Returns -1 without timers, which the wait takes as no deadline.
std::int64_t NextTimerDue(const ThreadQueue& q) {
    std::int64_t due = -1;
    for (const UiTimer& t : q.timers) {
        if (due < 0 || t.dueMs < due)
            due = t.dueMs;
    }
    return due;
}

bool Retrieve(Message& msg, const Filter& f, PeekRemove remove, bool wait) {
    ThreadQueue& q = CurrentQueue();
    Backend& backend = TheBackend();
    for (;;) {
        backend.PumpEvents();
        Drain(q);
        if (TakeQueued(q, msg, f, remove)) {
            q.busy = true;
            return true;
        }
        if (q.quit && f.Any()) {
            msg = {0, WM_QUIT, static_cast<std::uintptr_t>(q.quitCode), 0};
            if (remove == PeekRemove::Yes)
                q.quit = false;
            return true;
        }
        if (TakePaint(q, msg, f)) {
            q.busy = true;
            return true;
        }
        const std::int64_t now = backend.NowMs();
        if (TakeTimer(q, msg, f, remove, now)) {
            q.busy = true;
            return true;
        }
        if (remove == PeekRemove::Yes && f.Any() && RunIdle(q) && wait)
            continue;
        if (!wait)
            return false;
        // The flag goes up before the ring is checked. In the opposite order, a message posted
        // between the two steps would find the flag down and the thread would sleep on it.
        q.sleeping.store(true, std::memory_order_seq_cst);
        if (!q.ring.HasMessage() && q.local.empty())
            backend.Wait(q, backend.HasVirtualClock() ? -1 : NextTimerDue(q));
        q.sleeping.store(false, std::memory_order_relaxed);
    }
}

} // namespace

bool PostMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                 std::intptr_t lParam) {
    const Message msg{window, message, wParam, lParam};
    // Only key messages take the slow path to another program's window.
    return PostTo(window, msg) || ForwardIfForeign(window, msg);
}

// Goes through the ring even on its own thread, so it keeps its place behind messages already
// posted. False when the ring is full.
bool PostThreadMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    ThreadQueue& q = CurrentQueue();
    return q.ring.Push({0, message, wParam, lParam});
}

// A flag rather than a queued message: it is delivered after the queued messages but before paints
// and timers. A second call before then replaces the exit code.
void PostQuitMessage(int exitCode) {
    ThreadQueue& q = CurrentQueue();
    q.quit = true;
    q.quitCode = exitCode;
}

// The blocking Retrieve returns only with a message, so its result needs no check.
bool GetMessage(Message& msg) {
    Retrieve(msg, Filter{}, PeekRemove::Yes, true);
    return msg.message != WM_QUIT;
}

bool PeekMessage(Message& msg, PeekRemove remove) {
    return Retrieve(msg, Filter{}, remove, false);
}

bool PeekMessageFiltered(Message& msg, WindowHandle window, std::uint32_t first, std::uint32_t last,
                         PeekRemove remove) {
    return Retrieve(msg, Filter{window, first, last}, remove, false);
}

// Waits at most once and takes nothing from the queue, so the caller has to retrieve afterwards.
void WaitMessage(int timeoutMs) {
    ThreadQueue& q = CurrentQueue();
    Backend& backend = TheBackend();
    backend.PumpEvents();
    Drain(q);
    if (!q.local.empty() || timeoutMs == 0)
        return;
    std::int64_t deadline = -1;
    if (!backend.HasVirtualClock()) {
        deadline = NextTimerDue(q);
        if (timeoutMs >= 0) {
            const std::int64_t limit = backend.NowMs() + timeoutMs;
            // The earlier limit wins: at 1000 with a timeout of 50, a timer due at 1020 gives
            // 1020; without timers it is 1050.
            deadline = deadline < 0 ? limit : std::min(deadline, limit);
        }
    }
    q.sleeping.store(true, std::memory_order_seq_cst);
    if (!q.ring.HasMessage())
        backend.Wait(q, deadline);
    q.sleeping.store(false, std::memory_order_relaxed);
}

// Thread messages have no procedure to go to and are dropped here with 0. Paints go through
// UpdateWindow instead of straight to the procedure.
std::intptr_t DispatchMessage(const Message& msg) {
    if (msg.window == 0)
        return 0;
    if (msg.message == WM_PAINT)
        return UpdateWindow(msg.window) ? 1 : 0;
    return SendMessage(msg.window, msg.message, msg.wParam, msg.lParam);
}

std::intptr_t SendMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                          std::intptr_t lParam) {
    ThreadQueue& q = CurrentQueue();
    WindowProc proc = nullptr;
    void* context = nullptr;
    {
        std::lock_guard lock(TheRuntime().mutex);
        const WindowData* w = FindWindow(window);
        if (w != nullptr && w->foreign && IsKeyMessage(message)) {
            TheBackend().ForwardToForeign(*w, {window, message, wParam, lParam});
            return 0;
        }
        if (w == nullptr || w->owner != &q)
            return 0;
        // Copied under the lock because the window's record may not be used after it; the
        // procedure then runs unlocked and may call back into the runtime.
        proc = w->proc;
        context = w->context;
    }
    RunHooks(q, HookKind::CallWindowProc, {window, message, wParam, lParam});
    return proc != nullptr ? proc(context, window, message, wParam, lParam) : 0;
}

// Counts the local list only: a pending quit, paints, timers and anything Drain left in the ring
// are not included.
int QueuedMessageCount() {
    ThreadQueue& q = CurrentQueue();
    Drain(q);
    return static_cast<int>(q.local.size());
}

int CountQueuedMessages(WindowHandle window, std::uint32_t first, std::uint32_t last) {
    ThreadQueue& q = CurrentQueue();
    Drain(q);
    const Filter f{window, first, last};
    return static_cast<int>(std::count_if(q.local.begin(), q.local.end(), [&](const Message& m) {
        return f.Matches(m.window, m.message);
    }));
}

int RunMessageLoop() {
    Message msg;
    while (GetMessage(msg))
        DispatchMessage(msg);
    // The exit code travels in wParam; -1 widens to all ones and narrows back to -1.
    return static_cast<int>(msg.wParam);
}

void PumpMessages() {
    ThreadQueue& q = CurrentQueue();
    // Cleared before the queue is emptied: a message posted from here on raises it again.
    q.waker.Drain();
    Message msg;
    while (PeekMessage(msg, PeekRemove::Yes)) {
        if (msg.message == WM_QUIT) {
            // The peek has cleared the quit flag, so it is set again with the same code.
            PostQuitMessage(static_cast<int>(msg.wParam)); // leave it for the outer loop
            return;
        }
        DispatchMessage(msg);
    }
    if (q.watched) {
        // Back to the host's loop, as if asleep in ours; a message that came in meanwhile wakes
        // it at once.
        q.sleeping.store(true, std::memory_order_seq_cst);
        if (q.ring.HasMessage())
            q.waker.Raise();
    }
}

int EventDescriptor() {
    ThreadQueue& q = CurrentQueue();
    const int descriptor = TheRuntime().backend->EventDescriptor(q);
    // Only the first successful call arms the queue; from then on the thread counts as asleep
    // whenever it is back in the host's loop.
    if (descriptor >= 0 && !q.watched) {
        q.watched = true;
        q.sleeping.store(true, std::memory_order_seq_cst);
    }
    return descriptor;
}

HookHandle SetThreadHook(HookKind kind, HookProc proc, void* context) {
    if (proc == nullptr)
        return 0;
    ThreadQueue& q = CurrentQueue();
    HookHandle handle = 0;
    {
        // The counter is shared by all threads, so it needs the lock; the hook list is the
        // thread's own and does not.
        std::lock_guard lock(TheRuntime().mutex);
        handle = TheRuntime().nextHook++;
    }
    q.hooks.push_back({handle, kind, proc, context});
    return handle;
}

// Searches the calling thread's hooks only, so a handle from another thread gives false.
bool RemoveThreadHook(HookHandle hook) {
    ThreadQueue& q = CurrentQueue();
    return std::erase_if(q.hooks, [&](const ThreadHook& h) { return h.handle == hook; }) > 0;
}

bool AddIdleHandler(IdleProc proc, void* context) {
    if (proc == nullptr)
        return false;
    ThreadQueue& q = CurrentQueue();
    for (const IdleHandler& h : q.idleHandlers) {
        // Proc and context together identify a handler: the same proc may be added again with
        // another context. One added during an idle pass first runs in the next.
        if (h.proc == proc && h.context == context)
            return false;
    }
    q.idleHandlers.push_back({proc, context});
    return true;
}

bool RemoveIdleHandler(IdleProc proc, void* context) {
    ThreadQueue& q = CurrentQueue();
    return std::erase_if(q.idleHandlers, [&](const IdleHandler& h) {
               return h.proc == proc && h.context == context;
           }) > 0;
}

std::int64_t NowMs() {
    return TheBackend().NowMs();
}

} // namespace varnel::platform
