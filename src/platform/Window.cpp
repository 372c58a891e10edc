#include "platform/Window.h"

#include "platform/Paint.h"
#include "platform/RuntimeState.h"

#include <algorithm>

namespace varnel::platform {

namespace {

// Takes over the data and puts it in a free slot, with the runtime's lock held. With no slot left
// it returns 0 and the data dies with the unique_ptr. A null owner marks a foreign window.
WindowHandle AllocateSlot(Runtime& rt, std::unique_ptr<WindowData> data, ThreadQueue* owner) {
    if (rt.freeSlots.empty())
        return 0;
    const std::uint32_t index = rt.freeSlots.back();
    rt.freeSlots.pop_back();
    WindowSlot& slot = rt.slots[index];
    // Raising the generation at each use makes the handles of the slot's earlier windows differ
    // from the new one. It is masked to its bits, so the same handle value can come back only
    // after 2^GenerationBits uses of this slot.
    ++slot.generation;
    const WindowHandle generation =
        slot.generation & ((WindowHandle{1} << Runtime::GenerationBits) - 1);
    const WindowHandle handle = Runtime::HandleTag | (generation << Runtime::IndexBits) | index;
    data->handle = handle;
    data->owner = owner;
    slot.data = std::move(data);
    // The queue is stored before the handle, so a thread that reads the new handle with acquire
    // order is sure to see its queue too.
    slot.queue.store(owner, std::memory_order_release);
    slot.handle.store(handle, std::memory_order_release);
    return handle;
}

// Undoes AllocateSlot under the same lock, withdrawing the handle before its queue and data.
// Pointers to the WindowData dangle afterwards. The generation stays, for the next AllocateSlot to
// raise.
void FreeSlot(Runtime& rt, WindowHandle handle) {
    const auto index = static_cast<std::uint32_t>(handle & (Runtime::SlotCount - 1));
    WindowSlot& slot = rt.slots[index];
    slot.handle.store(0, std::memory_order_release);
    slot.queue.store(nullptr, std::memory_order_release);
    slot.data.reset();
    rt.freeSlots.push_back(index);
}

// Appends the window and then its descendants, so a parent comes before its children.
// DestroyWindow sends WM_DESTROY in this order and tears down in the reverse one.
void CollectTree(WindowHandle handle, std::vector<WindowHandle>& out) {
    WindowData* w = FindWindow(handle);
    if (w == nullptr)
        return;
    out.push_back(handle);
    for (WindowHandle child : w->children)
        CollectTree(child, out);
}

// Climbs from the window itself through its parents, so a window counts as its own ancestor and
// SetParent also refuses to put a window into itself.
bool IsAncestor(WindowHandle ancestor, WindowHandle window) {
    for (WindowData* w = FindWindow(window); w != nullptr; w = FindWindow(w->parent)) {
        if (w->handle == ancestor)
            return true;
    }
    return false;
}

WindowHandle Create(const WindowCreateInfo& info, bool messageOnly) {
    Runtime& rt = TheRuntime();
    ThreadQueue& queue = CurrentQueue();
    WindowHandle handle = 0;
    {
        std::lock_guard lock(rt.mutex);
        auto data = std::make_unique<WindowData>();
        data->proc = info.proc;
        data->context = info.context;
        data->bounds = {info.x, info.y, info.x + std::max(info.width, 0),
                        info.y + std::max(info.height, 0)};
        data->messageOnly = messageOnly;
        // Popup holds only for a top-level window: with a live parent the wish is dropped, while a
        // parent handle that finds nothing leaves the window top-level.
        data->popup = info.popup && !messageOnly && FindWindow(info.parent) == nullptr;
        WindowData* parent = messageOnly ? nullptr : FindWindow(info.parent);
        handle = AllocateSlot(rt, std::move(data), &queue);
        if (handle == 0)
            return 0;
        WindowData& window = *FindWindow(handle);
        if (!messageOnly)
            Link(window, parent != nullptr ? parent->handle : 0);
        if (!messageOnly)
            rt.backend->WindowCreated(window);
    }
    SendMessage(handle, WM_CREATE, 0, 0);
    // The WM_CREATE handler may have destroyed the window, hence the second look.
    if (info.visible && !messageOnly && IsWindow(handle))
        ShowWindow(handle, true);
    return handle;
}

} // namespace

WindowHandle CreateWindow(const WindowCreateInfo& info) {
    return Create(info, false);
}

WindowHandle CreateMessageWindow(WindowProc proc, void* context) {
    WindowCreateInfo info;
    info.proc = proc;
    info.context = context;
    return Create(info, true);
}

// Works in three passes: mark the tree under the lock, send WM_DESTROY without it, then lock again
// and remove the windows. The data lives until the last pass, so a handler can still query its
// window.
bool DestroyWindow(WindowHandle handle) {
    Runtime& rt = TheRuntime();
    ThreadQueue& queue = CurrentQueue();
    std::vector<WindowHandle> tree;
    {
        std::lock_guard lock(rt.mutex);
        WindowData* w = FindWindow(handle);
        // The destroying flag makes a DestroyWindow called from a WM_DESTROY handler on a window
        // of the same tree return false instead of starting a second teardown.
        if (w == nullptr || w->foreign || w->owner != &queue || w->destroying)
            return false;
        CollectTree(handle, tree);
        for (WindowHandle h : tree)
            FindWindow(h)->destroying = true;
    }
    for (WindowHandle h : tree)
        SendMessage(h, WM_DESTROY, 0, 0);
    {
        std::lock_guard lock(rt.mutex);
        // Children go before their parents, because a native system may destroy them along with
        // the parent. X11 does, and a later request on the child's id would fail.
        for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
            WindowData* w = FindWindow(*it);
            if (w == nullptr)
                continue;
            // Children of another thread stay alive but lose their parent.
            for (WindowHandle child : std::vector<WindowHandle>(w->children)) {
                // Windows of the collected tree carry the destroying flag, so this moves children
                // linked in since then, for example by a WM_DESTROY handler. The loop walks a copy
                // because the moves change the child list.
                if (WindowData* c = FindWindow(child); c != nullptr && !c->destroying) {
                    Unlink(*c);
                    Link(*c, 0);
                    rt.backend->WindowReparented(*c);
                }
            }
            rt.backend->WindowDestroyed(*w);
            Unlink(*w);
            ThreadQueue* owner = w->owner;
            std::erase(owner->dirtyWindows, *it);
            if (rt.focus == *it)
                rt.focus = 0;
            if (rt.keyboardGrab == *it) {
                rt.keyboardGrab = 0;
                rt.backend->GrabKeyboard(nullptr);
            }
            if (rt.capture == *it) {
                rt.capture = 0;
                rt.backend->SetCapture(nullptr);
            }
            if (rt.mouseWindow == *it)
                rt.mouseWindow = 0;
            FreeSlot(rt, *it);
        }
    }
    // Only this thread reads its local queue, so purging needs no lock.
    std::erase_if(queue.local, [&](const Message& m) {
        return std::find(tree.begin(), tree.end(), m.window) != tree.end();
    });
    std::erase_if(queue.timers, [&](const UiTimer& t) {
        return std::find(tree.begin(), tree.end(), t.window) != tree.end();
    });
    return true;
}

bool IsWindow(WindowHandle handle) {
    std::lock_guard lock(TheRuntime().mutex);
    return FindWindow(handle) != nullptr;
}

bool IsWindowOfCurrentThread(WindowHandle handle) {
    ThreadQueue* queue = &CurrentQueue();
    std::lock_guard lock(TheRuntime().mutex);
    const WindowData* w = FindWindow(handle);
    return w != nullptr && w->owner == queue;
}

// Gives a foreign window a slot so that it can serve as a parent. It has no owner thread and is
// not linked among the top-level windows, so hit testing reaches its children through
// foreignWindows.
WindowHandle AttachForeignWindow(std::uint64_t nativeId) {
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.mutex);
    if (auto it = rt.foreignWindows.find(nativeId); it != rt.foreignWindows.end())
        return it->second;
    auto data = std::make_unique<WindowData>();
    data->foreign = true;
    data->foreignId = nativeId;
    data->shown = true;
    const WindowHandle handle = AllocateSlot(rt, std::move(data), nullptr);
    if (handle != 0)
        rt.foreignWindows[nativeId] = handle;
    return handle;
}

void ForgetForeignWindow(WindowHandle handle) {
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.mutex);
    WindowData* w = FindWindow(handle);
    if (w == nullptr || !w->foreign)
        return;
    for (WindowHandle child : std::vector<WindowHandle>(w->children)) {
        if (WindowData* c = FindWindow(child)) {
            Unlink(*c);
            Link(*c, 0);
            rt.backend->WindowReparented(*c);
        }
    }
    // The map entry goes while w can still be read for its id; FreeSlot destroys the data.
    rt.foreignWindows.erase(w->foreignId);
    FreeSlot(rt, handle);
}

std::uint64_t NativeWindowId(WindowHandle handle) {
    std::lock_guard lock(TheRuntime().mutex);
    const WindowData* w = FindWindow(handle);
    if (w == nullptr)
        return 0;
    return w->foreign ? w->foreignId : w->nativeId;
}

void SetParent(WindowHandle child, WindowHandle parent) {
    Runtime& rt = TheRuntime();
    bool shown = false;
    {
        std::lock_guard lock(rt.mutex);
        WindowData* c = FindWindow(child);
        if (c == nullptr || c->foreign || c->messageOnly)
            return;
        WindowData* p = FindWindow(parent);
        // Parent 0 asks for a top-level window. Any other handle must find a window that takes
        // children and does not lie within the child.
        if (parent != 0 && (p == nullptr || p->messageOnly || IsAncestor(child, parent)))
            return;
        if (c->parent == parent)
            return;
        Unlink(*c);
        Link(*c, parent);
        rt.backend->WindowReparented(*c);
        shown = IsShownTree(*c);
    }
    if (shown)
        InvalidateRect(child, nullptr);
}

WindowHandle GetParent(WindowHandle window) {
    std::lock_guard lock(TheRuntime().mutex);
    const WindowData* w = FindWindow(window);
    return w != nullptr ? w->parent : 0;
}

std::vector<WindowHandle> GetChildren(WindowHandle window) {
    std::lock_guard lock(TheRuntime().mutex);
    const WindowData* w = FindWindow(window);
    return w != nullptr ? w->children : std::vector<WindowHandle>{};
}

bool SetZOrder(WindowHandle window, ZOrder order) {
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.mutex);
    WindowData* w = FindWindow(window);
    if (w == nullptr || w->foreign)
        return false;
    WindowData* p = FindWindow(w->parent);
    // Without a parent the siblings are the runtime's top-level windows. The back of the list is
    // the top: raising A in A, B, C gives B, C, A.
    std::vector<WindowHandle>& siblings = p != nullptr ? p->children : rt.topLevels;
    std::erase(siblings, window);
    if (order == ZOrder::Top)
        siblings.push_back(window);
    else
        siblings.insert(siblings.begin(), window);
    rt.backend->WindowZOrderChanged(*w);
    return true;
}

bool PlaceAbove(WindowHandle window, WindowHandle below) {
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.mutex);
    WindowData* w = FindWindow(window);
    WindowData* b = FindWindow(below);
    if (w == nullptr || b == nullptr || w == b || w->parent != b->parent || w->parent == 0)
        return false;
    WindowData* p = FindWindow(w->parent);
    std::erase(p->children, window);
    // Looked up after the erase, which shifts the list: to place A above B in A, B, C, the list
    // becomes B, C and then B, A, C.
    const auto at = std::find(p->children.begin(), p->children.end(), below);
    p->children.insert(at + 1, window);
    rt.backend->WindowZOrderChanged(*w);
    return true;
}

bool ShowWindow(WindowHandle window, bool visible) {
    Runtime& rt = TheRuntime();
    {
        std::lock_guard lock(rt.mutex);
        WindowData* w = FindWindow(window);
        if (w == nullptr || w->foreign || w->messageOnly)
            return false;
        if (w->shown == visible)
            return true;
        w->shown = visible;
        // A popup is linked anew as a top-level window each time it is shown, so that the
        // runtime's stacking goes along with a backend that raises it.
        if (visible && w->popup) {
            Unlink(*w);
            Link(*w, 0);
        }
        rt.backend->WindowShownChanged(*w);
    }
    SendMessage(window, WM_SHOWWINDOW, visible ? 1 : 0, 0);
    if (visible)
        InvalidateRect(window, nullptr);
    return true;
}

bool IsWindowVisible(WindowHandle window) {
    std::lock_guard lock(TheRuntime().mutex);
    const WindowData* w = FindWindow(window);
    return w != nullptr && IsShownTree(*w);
}

bool IsWindowShown(WindowHandle window) {
    std::lock_guard lock(TheRuntime().mutex);
    const WindowData* w = FindWindow(window);
    return w != nullptr && w->shown;
}

bool EnableWindow(WindowHandle window, bool enabled) {
    std::lock_guard lock(TheRuntime().mutex);
    WindowData* w = FindWindow(window);
    if (w == nullptr)
        return false;
    w->enabled = enabled;
    return true;
}

bool IsWindowEnabled(WindowHandle window) {
    std::lock_guard lock(TheRuntime().mutex);
    const WindowData* w = FindWindow(window);
    return w != nullptr && w->enabled;
}

bool SetWindowBounds(WindowHandle window, const Rect& requested) {
    Runtime& rt = TheRuntime();
    Rect old;
    Rect now;
    {
        std::lock_guard lock(rt.mutex);
        WindowData* w = FindWindow(window);
        if (w == nullptr || w->foreign)
            return false;
        // An inverted rectangle collapses to zero size at its left or top edge: left 10 with right
        // 5 becomes left 10, right 10.
        now = {requested.left, requested.top, std::max(requested.right, requested.left),
               std::max(requested.bottom, requested.top)};
        old = w->bounds;
        if (old == now)
            return true;
        w->bounds = now;
        rt.backend->WindowBoundsChanged(*w);
    }
    // The new bounds are already stored, so a handler that asks for them sees them. A pure move
    // sends no WM_SIZE and asks for no repaint.
    if (old.left != now.left || old.top != now.top)
        SendMessage(window, WM_MOVE, 0, MakePointParam(now.left, now.top));
    if (old.Width() != now.Width() || old.Height() != now.Height()) {
        SendMessage(window, WM_SIZE, 0, MakePointParam(now.Width(), now.Height()));
        InvalidateRect(window, nullptr);
    }
    return true;
}

Rect GetWindowBounds(WindowHandle window) {
    std::lock_guard lock(TheRuntime().mutex);
    const WindowData* w = FindWindow(window);
    return w != nullptr ? w->bounds : Rect{};
}

Rect GetClientRect(WindowHandle window) {
    const Rect b = GetWindowBounds(window);
    return {0, 0, b.Width(), b.Height()};
}

Point ClientToScreen(WindowHandle window, Point p) {
    std::lock_guard lock(TheRuntime().mutex);
    const WindowData* w = FindWindow(window);
    if (w == nullptr)
        return p;
    const Point origin = ScreenOrigin(*w);
    return {p.x + origin.x, p.y + origin.y};
}

Point ScreenToClient(WindowHandle window, Point p) {
    std::lock_guard lock(TheRuntime().mutex);
    const WindowData* w = FindWindow(window);
    if (w == nullptr)
        return p;
    const Point origin = ScreenOrigin(*w);
    return {p.x - origin.x, p.y - origin.y};
}

namespace {

// Needs the lock and a point in w's client coordinates. The topmost shown child that contains the
// point takes it for good: the search goes down into that child and does not come back to the
// siblings below it.
WindowHandle HitTest(const WindowData& w, Point local) {
    for (auto it = w.children.rbegin(); it != w.children.rend(); ++it) {
        const WindowData* c = FindWindow(*it);
        if (c == nullptr || !c->shown || !c->bounds.Contains(local))
            continue;
        // Each level subtracts the child's origin: (50, 40) over a child at (30, 10) becomes (20,
        // 30).
        return HitTest(*c, {local.x - c->bounds.left, local.y - c->bounds.top});
    }
    return w.handle;
}

WindowHandle HitTestRoots(const std::vector<WindowHandle>& roots, Point screen) {
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        const WindowData* w = FindWindow(*it);
        if (w == nullptr || !IsShownTree(*w))
            continue;
        const Point origin = ScreenOrigin(*w);
        // A root's bounds may be relative to a foreign parent, so its size is placed at its screen
        // origin instead.
        const Rect onScreen =
            Rect{0, 0, w->bounds.Width(), w->bounds.Height()}.Offset(origin.x, origin.y);
        if (onScreen.Contains(screen))
            return HitTest(*w, {screen.x - origin.x, screen.y - origin.y});
    }
    return 0;
}

} // namespace

// For callers that already hold the runtime's lock. Foreign parents are tried in the map's order,
// and the first hit ends the search.
WindowHandle WindowFromPointLocked(Point screen) {
    Runtime& rt = TheRuntime();
    // Windows inside another program's window lie above that window, and so above our own
    // top-level windows as far as we can tell.
    for (const auto& [id, foreign] : rt.foreignWindows) {
        if (const WindowData* f = FindWindow(foreign)) {
            if (const WindowHandle hit = HitTestRoots(f->children, screen))
                return hit;
        }
    }
    return HitTestRoots(rt.topLevels, screen);
}

WindowHandle WindowFromPoint(Point screen) {
    std::lock_guard lock(TheRuntime().mutex);
    return WindowFromPointLocked(screen);
}

void* GetWindowContext(WindowHandle window) {
    std::lock_guard lock(TheRuntime().mutex);
    const WindowData* w = FindWindow(window);
    return w != nullptr ? w->context : nullptr;
}

WindowProc GetWindowProc(WindowHandle window) {
    std::lock_guard lock(TheRuntime().mutex);
    const WindowData* w = FindWindow(window);
    return w != nullptr ? w->proc : nullptr;
}

} // namespace varnel::platform
