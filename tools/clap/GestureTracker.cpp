#include "GestureTracker.h"

namespace varnel::clap {

bool GestureTracker::Edit(std::int32_t index, std::int32_t value) {
    if (open_ && index_ != index)
        End();
    if (!open_) {
        // Room for a value and the end is kept, so that a begun gesture always ends.
        if (!ring_.Push({EditEvent::Kind::GestureBegin, index, 0}, 2))
            return false;
        open_ = true;
        index_ = index;
    }
    return ring_.Push({EditEvent::Kind::Value, index, value}, 1);
}

bool GestureTracker::Tick(bool mouseHeld) {
    return !mouseHeld && End();
}

bool GestureTracker::End() {
    if (!open_)
        return false;
    open_ = false;
    // The slot kept free by the begin and the values.
    return ring_.Push({EditEvent::Kind::GestureEnd, index_, 0});
}

} // namespace varnel::clap
