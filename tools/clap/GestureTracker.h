#pragma once

#include "EditRing.h"

#include <cstdint>

namespace varnel::clap {

// Turns the module's edits, which carry no gesture of their own, into CLAP's gestures: an edit
// of another parameter than the one being adjusted begins a gesture, and a gesture ends when
// the user lets go (no window holds the mouse any more, checked on each timer tick) or moves on
// to another parameter. A wheel step or a menu choice, which hold no mouse, is a gesture of its
// own that ends at the next tick. [main thread]
class GestureTracker {
public:
    explicit GestureTracker(EditRing& ring) : ring_(ring) {}

    // Returns whether anything was queued for the host.
    bool Edit(std::int32_t index, std::int32_t value);
    bool Tick(bool mouseHeld);
    // Ends an open gesture, as when the editor goes away.
    bool End();

private:
    EditRing& ring_;
    bool open_ = false;
    std::int32_t index_ = 0;
};

} // namespace varnel::clap
