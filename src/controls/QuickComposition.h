#pragma once

#include "graphics/Rect.h"

#include <functional>

namespace varnel {

class TControl;
class TDIB;
class TWinControl;

// The window that paints a control: the nearest ancestor (or the control itself) that is a
// composition root, else the control's nearest windowed parent (itself when windowed).
TWinControl* ComposingWindow(const TControl& control);

// Marks a part of the control (client coordinates, clipped to its outside rectangle) for
// repainting in its composing window. Through the window's paint list only what is visible of
// the control is marked; a control the list leaves out (hidden, or covered by opaque controls)
// marks nothing. Without a usable list the rectangle itself is marked.
void InvalidateThroughComposer(TControl& control, const Rect& rect);

// Marks every paint list that may hold the control for rebuilding: those of its windowed
// ancestors (and its own, for a windowed control).
void InvalidatePaintLists(const TControl& control);

// Paints the control onto target (origin at its corner) by its paint alpha: above 255
// directly, 1..255 in a layer blended over what is already there, below 1 not at all. `paint`
// paints the control onto the bitmap it is given.
void PaintThroughAlpha(TControl& control, TDIB& target, const std::function<void(TDIB&)>& paint);

} // namespace varnel
