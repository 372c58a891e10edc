#pragma once

// How backends hand input to the runtime, which routes it as a window system does. Called
// without the runtime's lock.

#include "platform/Gesture.h"
#include "platform/Types.h"

namespace varnel::platform {

// `under`: the window the window system found under the pointer (0: find it from `screen`).
void DeliverMouseMove(Point screen, WindowHandle under = 0);
void DeliverButton(MouseButton button, bool down, Point screen, WindowHandle under = 0);
// The pointer left the window for one that is not ours.
void DeliverMouseLeft(WindowHandle window);
void DeliverWheel(int delta, bool horizontal, Point screen, WindowHandle under = 0);
// right: the right-hand one of a Ctrl, Shift or Alt pair. `to`: the window of ours that the
// window system gave the key to (0: the focus); a window holding the keyboard gets it instead.
void DeliverKey(int virtualKey, bool right, bool down, WindowHandle to = 0);
void DeliverChar(char32_t ch, WindowHandle to = 0);
// Goes where a mouse event at the gesture's centre would go.
void DeliverGesture(const GestureInfo& gesture, Point screen, WindowHandle under = 0);

} // namespace varnel::platform
