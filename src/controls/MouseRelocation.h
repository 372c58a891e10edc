#pragma once

#include "framework/Events.h"
#include "graphics/Rect.h"

namespace varnel {

// The one relative mouse drag of the process: the cursor is hidden, every read reports how far
// it moved since the last one and, for mouse input, puts it back inside a travel rectangle well
// away from the screen's edges, so that a drag never runs into one; at the end the cursor shows
// again where the drag began.

// False when a drag is running already. shift tells touch and pen input (ss::Touch, ss::Pen)
// apart from the mouse.
bool StartMouseRelocation(const void* owner, TShiftState shift);
bool MouseRelocationActive();
const void* MouseRelocationOwner();
// (previous - current) × multiplier: positive x is leftwards, positive y upwards.
Point ReadMouseRelocation();
// 3 for touch and pen input, else 1.
int MouseRelocationMultiplier();
bool MouseRelocationFromTouch();
TShiftState MouseRelocationShift();
// Screen coordinates.
Point MouseRelocationStartPoint();
Rect MouseRelocationTravel();
// Where the cursor reappears when the drag ends (the start point unless moved).
void SetMouseRelocationEndPoint(Point screen);
// Only the owner ends its drag; false otherwise.
bool EndMouseRelocation(const void* owner);

} // namespace varnel
