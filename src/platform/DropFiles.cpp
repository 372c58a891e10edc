/*
 * Keeps each drop's paths and point in the runtime's map from the drop until the receiver finishes
 * it. headless::DropFiles picks the window, stores the data and posts WM_DROPFILES with the
 * handle, which the receiver uses to read the data and then passes to FinishDrop; an unfinished
 * drop stays in the map. Each access to the map holds the runtime's lock.
 */
#include "platform/DropFiles.h"

#include "platform/Headless.h"
#include "platform/HeadlessBackend.h"
#include "platform/RuntimeState.h"

namespace varnel::platform {

bool AcceptDroppedFiles(WindowHandle window, bool accept) {
    std::lock_guard lock(TheRuntime().mutex);
    WindowData* w = FindWindow(window);
    if (w == nullptr || w->foreign || w->messageOnly)
        return false;
    w->acceptsFiles = accept;
    return true;
}

bool AcceptsDroppedFiles(WindowHandle window) {
    std::lock_guard lock(TheRuntime().mutex);
    const WindowData* w = FindWindow(window);
    return w != nullptr && w->acceptsFiles;
}

std::vector<std::string> DroppedFilePaths(DropHandle drop) {
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.mutex);
    const auto it = rt.drops.find(drop);
    return it == rt.drops.end() ? std::vector<std::string>{} : it->second.paths;
}

Point DropPoint(DropHandle drop) {
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.mutex);
    const auto it = rt.drops.find(drop);
    return it == rt.drops.end() ? Point{} : it->second.point;
}

void FinishDrop(DropHandle drop) {
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.mutex);
    rt.drops.erase(drop);
}

int PendingDropCount() {
    Runtime& rt = TheRuntime();
    std::lock_guard lock(rt.mutex);
    return static_cast<int>(rt.drops.size());
}

namespace headless {

bool DropFiles(Point screen, const std::vector<std::string>& paths) {
    if (TheHeadless() == nullptr)
        return false;
    Runtime& rt = TheRuntime();
    WindowHandle target = 0;
    std::uintptr_t id = 0;
    {
        std::lock_guard lock(rt.mutex);
        const WindowData* w = FindWindow(WindowFromPointLocked(screen));
        // Climbs to the nearest accepting window; a foreign window ends the search and refuses the
        // drop.
        while (w != nullptr && !w->foreign && !w->acceptsFiles)
            w = FindWindow(w->parent);
        if (w == nullptr || w->foreign)
            return false;
        const Point origin = ScreenOrigin(*w);
        target = w->handle;
        id = rt.nextDrop++;
        // Stored before the message is posted, so the receiver finds the data however soon it
        // runs. A drop at (110, 70) on a window with its origin at (100, 50) is kept as (10, 20).
        rt.drops[id] = {target, {screen.x - origin.x, screen.y - origin.y}, paths};
    }
    if (PostTo(target, {target, WM_DROPFILES, id, 0}))
        return true;
    // No receiver will get the handle, so the entry is removed here.
    FinishDrop(id);
    return false;
}

} // namespace headless

} // namespace varnel::platform
