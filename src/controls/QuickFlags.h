#pragma once

#include <cstdint>

namespace varnel {

// How a toolkit control paints and takes input; a copy lives in its canvas, which reads it
// while painting.
using TQuickFlags = std::uint32_t;

namespace qf {
// Paint into an off-screen bitmap, then copy to the screen.
constexpr TQuickFlags NoFlicker = 1u << 0;
// Paint once per rectangle of the region being painted.
constexpr TQuickFlags PerClipRect = 1u << 1;
// The canvas is not bound to the bitmap's device.
constexpr TQuickFlags BitmapOnly = 1u << 2;
// What lies beneath shows through; the control is not opaque to the framework.
constexpr TQuickFlags Transparent = 1u << 3;
// Windowed: paints all its windowed descendants that are not roots themselves.
constexpr TQuickFlags CompositionRoot = 1u << 4;
// Windowed: no own painting (no Paint, no background entry); windowless: left out of the
// paint list.
constexpr TQuickFlags NoOwnPaint = 1u << 5;
// Canvas: the root's own foreground entry comes first (top-most) in its paint list.
constexpr TQuickFlags ForegroundFirst = 1u << 6;
// Windowed: let the framework erase the background.
constexpr TQuickFlags EraseBackground = 1u << 7;
constexpr TQuickFlags DesignHitTest = 1u << 8;
// Takes mouse hits; without it hits fall through to what lies beneath.
constexpr TQuickFlags Solid = 1u << 9;
constexpr TQuickFlags TouchTarget = 1u << 10;
// Hit test on the exact shape.
constexpr TQuickFlags PreciseHitTest = 1u << 11;
// Keeps its place when the parent scrolls its content.
constexpr TQuickFlags NoScroll = 1u << 12;
// The hot rectangle includes the control's margins.
constexpr TQuickFlags HotMargins = 1u << 13;

constexpr TQuickFlags WindowlessDefault = Solid | TouchTarget; // 1536
constexpr TQuickFlags WindowedDefault = Solid;                 // 512
} // namespace qf

} // namespace varnel
