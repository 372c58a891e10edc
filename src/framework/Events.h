#pragma once

#include "graphics/Rect.h"

#include <cstdint>
#include <functional>

namespace varnel {

class TComponent;

enum class TMouseButton { mbLeft, mbRight, mbMiddle, mbX1, mbX2 };

// Modifier keys and buttons held during an input event, one bit each in this order.
using TShiftState = std::uint16_t;
namespace ss {
constexpr TShiftState Shift = 1 << 0;
constexpr TShiftState Alt = 1 << 1;
constexpr TShiftState Ctrl = 1 << 2;
constexpr TShiftState Left = 1 << 3;
constexpr TShiftState Right = 1 << 4;
constexpr TShiftState Middle = 1 << 5;
constexpr TShiftState Double = 1 << 6;
constexpr TShiftState Touch = 1 << 7;
constexpr TShiftState Pen = 1 << 8;
constexpr TShiftState Command = 1 << 9;
constexpr TShiftState Horizontal = 1 << 10;
} // namespace ss

// Events take their sender first; an unassigned event is skipped.
using TNotifyEvent = std::function<void(TComponent& sender)>;
using TMouseEvent =
    std::function<void(TComponent& sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TComponent& sender, TShiftState shift, int x, int y)>;
// delta: WHEEL_DELTA (120) a notch, positive away from the user. Setting handled stops the
// default wheel handling.
using TMouseWheelEvent = std::function<void(TComponent& sender, TShiftState shift, int delta,
                                            Point mousePos, bool& handled)>;
// mousePos is in the control's client coordinates; setting handled suppresses the popup menu.
using TContextPopupEvent = std::function<void(TComponent& sender, Point mousePos, bool& handled)>;
// A handler that sets key to 0 consumes the key.
using TKeyEvent = std::function<void(TComponent& sender, std::uint16_t& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TComponent& sender, char16_t& key)>;
using TTouchEvent = std::function<void(TComponent& sender, Point position, TShiftState shift)>;

} // namespace varnel
