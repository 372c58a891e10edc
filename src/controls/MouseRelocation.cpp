/*
 * Runs one relative pointer drag at a time for the whole process. StartMouseRelocation hides the
 * cursor and claims the shared state for an owner, ReadMouseRelocation returns the travel since
 * the previous read and carries a mouse cursor near an edge over to the opposite side, and
 * EndMouseRelocation, called with the same owner, shows the cursor again. A second start is
 * refused until then.
 */
#include "controls/MouseRelocation.h"

#include "platform/Cursor.h"
#include "platform/Display.h"

namespace varnel {

namespace {

constexpr int kTravelInset = 32;

struct Relocation {
    const void* owner = nullptr;
    Point start;
    Point end;
    Point previous;
    TShiftState shift = 0;
    int multiplier = 1;
    bool touch = false;
    Rect travel;

    // A drag left running when the process ends still gives the cursor back.
    ~Relocation() {
        if (owner != nullptr)
            EndMouseRelocation(owner);
    }
};

// Process-wide by design: there is one mouse, so there is one drag.
Relocation& State() {
    static Relocation state;
    return state;
}

} // namespace

bool StartMouseRelocation(const void* owner, TShiftState shift) {
    Relocation& r = State();
    if (r.owner != nullptr || owner == nullptr)
        return false;
    platform::ShowCursor(false);
    r.owner = owner;
    r.start = r.end = r.previous = platform::GetCursorPos();
    r.shift = shift;
    r.touch = (shift & (ss::Touch | ss::Pen)) != 0;
    r.multiplier = r.touch ? 3 : 1;
    Rect area = platform::MonitorFromPoint(r.start).bounds;
    // A clipped cursor cannot leave its clip, so the wrap margins have to lie inside that
    // rectangle too.
    if (Rect clip; platform::GetCursorClip(clip))
        area = Intersect(area, clip);
    r.travel = {area.left + kTravelInset, area.top + kTravelInset, area.right - kTravelInset,
                area.bottom - kTravelInset};
    return true;
}

bool MouseRelocationActive() {
    return State().owner != nullptr;
}

const void* MouseRelocationOwner() {
    return State().owner;
}

Point ReadMouseRelocation() {
    Relocation& r = State();
    if (r.owner == nullptr)
        return {};
    const Point current = platform::GetCursorPos();
    // Previous minus current makes up and left positive: from y 300 to 290 gives 10, or 30 for
    // touch and pen.
    const Point delta{(r.previous.x - current.x) * r.multiplier,
                      (r.previous.y - current.y) * r.multiplier};
    r.previous = current;
    // Touch and pen move where the finger is; only a mouse can be put back.
    if (!r.touch && !r.travel.Empty()) {
        Point wrapped = current;
        const int width = r.travel.right - r.travel.left;
        const int height = r.travel.bottom - r.travel.top;
        if (wrapped.x < r.travel.left)
            wrapped.x += width;
        else if (wrapped.x >= r.travel.right)
            wrapped.x -= width;
        if (wrapped.y < r.travel.top)
            wrapped.y += height;
        else if (wrapped.y >= r.travel.bottom)
            wrapped.y -= height;
        // With travel from 32 to 1888, a cursor at 1900 moves to 44, still 12 pixels past an edge.
        if (wrapped != current) {
            platform::SetCursorPos(wrapped);
            // Reading the position back keeps the jump itself out of the next delta.
            r.previous = platform::GetCursorPos();
        }
    }
    return delta;
}

int MouseRelocationMultiplier() {
    return State().multiplier;
}

bool MouseRelocationFromTouch() {
    return State().touch;
}

TShiftState MouseRelocationShift() {
    return State().shift;
}

Point MouseRelocationStartPoint() {
    return State().start;
}

Rect MouseRelocationTravel() {
    return State().travel;
}

void SetMouseRelocationEndPoint(Point screen) {
    State().end = screen;
}

bool EndMouseRelocation(const void* owner) {
    Relocation& r = State();
    if (r.owner == nullptr || r.owner != owner)
        return false;
    // The end point equals the start point unless SetMouseRelocationEndPoint changed it during the
    // drag.
    if (!r.touch)
        platform::SetCursorPos(r.end);
    platform::ShowCursor(true);
    // Only the owner is cleared, so the shift state, multiplier and points keep this drag's values
    // until the next start.
    r.owner = nullptr;
    return true;
}

} // namespace varnel
