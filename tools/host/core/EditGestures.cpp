/*
 * Keeps at most one gesture open, ending it before one for another parameter begins.
 */
#include "EditGestures.h"

namespace varnel::host {

bool EditGestures::Edit(int index, std::int32_t raw) {
    bool sent = false;
    if (open_ && index_ != index)
        sent = End();
    if (!open_) {
        // A refused begin still returns true when the end of the previous gesture was delivered.
        if (!sink_(Step::Begin, index, raw))
            return sent;
        open_ = true;
        index_ = index;
    }
    return sink_(Step::Value, index, raw) || sent;
}

bool EditGestures::Tick(bool mouseHeld) {
    return !mouseHeld && End();
}

bool EditGestures::End() {
    if (!open_)
        return false;
    open_ = false;
    return sink_(Step::End, index_, 0);
}

} // namespace varnel::host
