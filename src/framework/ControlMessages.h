#pragma once

#include <cstdint>

namespace varnel {

// A message as a control's WndProc sees it. Handlers set result; handled stops the caller's
// default processing.
struct TMessage {
    std::uint32_t msg = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    std::intptr_t result = 0;
};

// The runtime has no context-menu message; the framework sends it to a window after a
// right-button release (wParam: the window, lParam: the screen position).
constexpr std::uint32_t WM_CONTEXTMENU = 0x007B;

// Framework notifications between controls, in their own range above the runtime's messages.
constexpr std::uint32_t CM_BASE = 0xB000;
constexpr std::uint32_t CM_MOUSEENTER = CM_BASE + 19;
constexpr std::uint32_t CM_MOUSELEAVE = CM_BASE + 20;
// The control's own font changed / its parent's font changed.
constexpr std::uint32_t CM_FONTCHANGED = CM_BASE + 8;
constexpr std::uint32_t CM_PARENTFONTCHANGED = CM_BASE + 9;
// A character that no focused control took, offered to the controls of a window in turn
// (wParam: the character, lParam: the key flags of WM_CHAR); a control that takes it sets
// result to 1.
constexpr std::uint32_t CM_DIALOGCHAR = CM_BASE + 6;
// In the key flags: the key was already down (an auto-repeated character).
constexpr std::intptr_t kKeyRepeatFlag = std::intptr_t{1} << 30;

// Control style bits: what a control is, as opposed to what it is set to.
namespace cs {
constexpr std::uint32_t AcceptsControls = 1u << 0;
constexpr std::uint32_t CaptureMouse = 1u << 1;
constexpr std::uint32_t ClickEvents = 1u << 3;
constexpr std::uint32_t Opaque = 1u << 6;
constexpr std::uint32_t DoubleClicks = 1u << 7;
// Takes touch input itself, so mouse events synthesised from touch are not for it.
constexpr std::uint32_t TouchInput = 1u << 24;
} // namespace cs

} // namespace varnel
