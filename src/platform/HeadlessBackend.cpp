/*
 * Simulates a display in memory and lets tests drive it. The backend's overrides keep cursor, clip
 * and rates as plain fields, and the functions in the headless namespace reach those fields
 * through TheHeadless, which is null under another backend, so that they then do nothing or return
 * an empty result. The runtime's mutex guards the fields; the count of blocked loops is atomic.
 */
#include "platform/HeadlessBackend.h"

#include "platform/Headless.h"
#include "platform/RuntimeState.h"

#include <algorithm>
#include <utility>

namespace varnel::platform {

HeadlessBackend::HeadlessBackend() {
    MonitorInfo primary;
    primary.bounds = {0, 0, 1920, 1080};
    // The bottom 40 of the 1080 rows are left out, so the work area differs from the bounds.
    primary.workArea = {0, 0, 1920, 1040};
    primary.pixelsPerInch = 96;
    primary.primary = true;
    monitors_.push_back(primary);
}

// The count goes up before the loop can sleep, so BlockedLoops may include one that is just about
// to.
void HeadlessBackend::Wait(ThreadQueue& queue, std::int64_t) {
    // Virtual time moves only when AdvanceClock wakes every loop, so there is no deadline.
    blockedLoops_.fetch_add(1);
    queue.waker.Wait(-1);
    blockedLoops_.fetch_sub(1);
}

void HeadlessBackend::SetCursorPos(Point p) {
    if (clipped_) {
        // Right and bottom are exclusive: a clip from 0 to 100 holds 0 to 99. The clip must not be
        // empty, because std::clamp needs its low bound no higher than its high one.
        p.x = std::clamp(p.x, clip_.left, clip_.right - 1);
        p.y = std::clamp(p.y, clip_.top, clip_.bottom - 1);
    }
    cursor_ = p;
}

void HeadlessBackend::SetCursorClip(const Rect* clip) {
    clipped_ = clip != nullptr;
    if (clip != nullptr) {
        clip_ = *clip;
        // Pulls the cursor inside the new clip at once; both clip fields must be set by now.
        SetCursorPos(cursor_);
    }
}

bool HeadlessBackend::CompositorRate(std::uint32_t& num, std::uint32_t& den) {
    // A numerator of zero means no rate is set; the outputs stay untouched.
    if (compositorNum_ == 0)
        return false;
    num = compositorNum_;
    den = compositorDen_;
    return true;
}

std::unique_ptr<Backend> MakeHeadlessBackend() {
    return std::make_unique<HeadlessBackend>();
}

HeadlessBackend* TheHeadless() {
    return dynamic_cast<HeadlessBackend*>(&TheBackend());
}

namespace headless {

void SetMonitors(const std::vector<MonitorInfo>& monitors) {
    std::lock_guard lock(TheRuntime().mutex);
    if (HeadlessBackend* b = TheHeadless(); b != nullptr && !monitors.empty())
        b->monitors_ = monitors;
}

void SetDisplayRefreshHz(int hz) {
    std::lock_guard lock(TheRuntime().mutex);
    if (HeadlessBackend* b = TheHeadless())
        b->refreshHz_ = hz;
}

void SetCompositorRate(std::uint32_t num, std::uint32_t den) {
    std::lock_guard lock(TheRuntime().mutex);
    if (HeadlessBackend* b = TheHeadless()) {
        b->compositorNum_ = num;
        b->compositorDen_ = den == 0 ? 1 : den;
    }
}

void SetApplicationActive(bool active) {
    // The qualified name matters: unqualified, the call would find this function and recurse.
    if (TheHeadless() != nullptr)
        platform::SetApplicationActive(active);
}

std::vector<Message> TakeForeignMessages() {
    std::lock_guard lock(TheRuntime().mutex);
    HeadlessBackend* b = TheHeadless();
    if (b == nullptr)
        return {};
    // Empties the log, so each message is handed out once.
    return std::exchange(b->foreignLog_, {});
}

void SetPixelsPerInch(int ppi) {
    std::lock_guard lock(TheRuntime().mutex);
    if (HeadlessBackend* b = TheHeadless()) {
        for (MonitorInfo& m : b->monitors_)
            m.pixelsPerInch = ppi;
    }
}

int BlockedLoops() {
    // Without the lock: a loop counts itself in and out while it holds none.
    HeadlessBackend* b = TheHeadless();
    return b != nullptr ? b->BlockedLoops() : 0;
}

int CursorShapeShown() {
    std::lock_guard lock(TheRuntime().mutex);
    HeadlessBackend* b = TheHeadless();
    return b != nullptr ? b->shape_ : 0;
}

bool CursorHidden() {
    std::lock_guard lock(TheRuntime().mutex);
    HeadlessBackend* b = TheHeadless();
    return b != nullptr && b->hidden_;
}

bool CursorClipped(Rect& clip) {
    std::lock_guard lock(TheRuntime().mutex);
    HeadlessBackend* b = TheHeadless();
    if (b == nullptr || !b->clipped_)
        return false;
    clip = b->clip_;
    return true;
}

} // namespace headless

} // namespace varnel::platform
