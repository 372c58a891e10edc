#include "platform/Paint.h"

#include "platform/Messages.h"
#include "platform/RuntimeState.h"

#include <algorithm>

namespace varnel::platform {

namespace {

// The caller must hold the runtime mutex, and the window must have an owner. w.invalid is a bare
// list, so it is rebuilt through Region to stay free of overlaps.
void MarkDirty(WindowData& w, const Region& region) {
    const Rect client{0, 0, w.bounds.Width(), w.bounds.Height()};
    Region add = region;
    add.Intersect(client);
    if (add.Empty())
        return;
    Region current;
    for (const Rect& r : w.invalid)
        current.Add(r);
    for (const Rect& r : add.Rects())
        current.Add(r);
    w.invalid = current.Rects();
    auto& dirty = w.owner->dirtyWindows;
    if (std::find(dirty.begin(), dirty.end(), w.handle) == dirty.end())
        dirty.push_back(w.handle);
}

bool Invalidate(WindowHandle window, const Region& region) {
    Runtime& rt = TheRuntime();
    ThreadQueue* owner = nullptr;
    {
        std::lock_guard lock(rt.mutex);
        WindowData* w = FindWindow(window);
        if (w == nullptr || w->foreign || w->messageOnly)
            return false;
        MarkDirty(*w, region);
        owner = w->owner;
    }
    // A paint request from another thread must wake the owner, which may be asleep.
    if (owner != &CurrentQueue() && owner->sleeping.exchange(false))
        owner->waker.Raise();
    return true;
}

} // namespace

bool InvalidateRect(WindowHandle window, const Rect* rect) {
    // Stands for the whole client area; MarkDirty cuts it down under the lock, to {0,0,640,480}
    // for a window of that size.
    const Rect all{-(1 << 30), -(1 << 30), 1 << 30, 1 << 30};
    return Invalidate(window, Region(rect != nullptr ? *rect : all));
}

bool InvalidateRegion(WindowHandle window, const Region& region) {
    return Invalidate(window, region);
}

bool ValidateRect(WindowHandle window, const Rect* rect) {
    std::lock_guard lock(TheRuntime().mutex);
    WindowData* w = FindWindow(window);
    if (w == nullptr)
        return false;
    if (rect == nullptr) {
        w->invalid.clear();
    } else {
        Region current;
        for (const Rect& r : w->invalid)
            current.Add(r);
        current.Subtract(*rect);
        w->invalid = current.Rects();
    }
    // A window left in dirtyWindows with nothing invalid would make TakePaint report it again and
    // again, as UpdateWindow returns early for it.
    if (w->invalid.empty() && w->owner != nullptr)
        std::erase(w->owner->dirtyWindows, window);
    return true;
}

bool GetUpdateRegion(WindowHandle window, Region& region) {
    std::lock_guard lock(TheRuntime().mutex);
    region.Clear();
    const WindowData* w = FindWindow(window);
    if (w == nullptr)
        return false;
    for (const Rect& r : w->invalid)
        region.Add(r);
    return !region.Empty();
}

bool UpdateWindow(WindowHandle window) {
    Runtime& rt = TheRuntime();
    ThreadQueue& q = CurrentQueue();
    PaintRequest request;
    std::vector<Rect> rects;
    WindowProc proc = nullptr;
    void* context = nullptr;
    {
        std::lock_guard lock(rt.mutex);
        WindowData* w = FindWindow(window);
        if (w == nullptr || w->owner != &q || w->invalid.empty())
            return false;
        // Taken before the procedure runs, so an invalidation made during the paint starts a new
        // list and leads to another WM_PAINT instead of being lost.
        rects = std::move(w->invalid);
        w->invalid.clear();
        std::erase(q.dirtyWindows, window);
        // A hidden window keeps nothing to paint: it is painted in full when shown.
        if (!IsShownTree(*w))
            return false;
        const int width = w->bounds.Width();
        const int height = w->bounds.Height();
        if (width <= 0 || height <= 0)
            return false;
        // While the pixel count stays the same the old content is kept, which lets a procedure
        // repaint the dirty part alone; otherwise the buffer starts again from zeros.
        if (w->pixels.size() != static_cast<std::size_t>(width) * height)
            w->pixels.assign(static_cast<std::size_t>(width) * height, 0);
        request.pixels = w->pixels.data();
        request.width = width;
        request.height = height;
        request.stride = width * 4;
        proc = w->proc;
        context = w->context;
    }
    for (const Rect& r : rects)
        request.bounds = Union(request.bounds, r);
    request.rects = rects.data();
    request.rectCount = static_cast<int>(rects.size());
    // Only the owner thread resizes the buffer, and only here, so it stays valid during the call.
    if (proc != nullptr)
        proc(context, window, WM_PAINT, 0, reinterpret_cast<std::intptr_t>(&request));
    std::lock_guard lock(rt.mutex);
    // The procedure may have destroyed the window or caused its buffer to be replaced, so both are
    // checked anew before the copy.
    if (WindowData* w = FindWindow(window); w != nullptr && w->pixels.data() == request.pixels)
        rt.backend->Present(*w, request.bounds);
    return true;
}

std::vector<std::uint32_t> ReadWindowPixels(WindowHandle window, int& width, int& height) {
    std::lock_guard lock(TheRuntime().mutex);
    width = height = 0;
    const WindowData* w = FindWindow(window);
    if (w == nullptr || w->pixels.empty())
        return {};
    width = w->bounds.Width();
    height = w->bounds.Height();
    // The bounds may have changed since the last paint; a buffer that no longer fits them is not
    // handed out.
    if (w->pixels.size() != static_cast<std::size_t>(width) * height)
        return {};
    return w->pixels;
}

} // namespace varnel::platform
