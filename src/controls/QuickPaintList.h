#pragma once

#include "graphics/Rect.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace varnel {

class TControl;
class TWinControl;

enum class TPaintEntryKind : std::int32_t {
    WindowlessChild = 0,
    WindowedChild = 1,
    RootBackground = 2,
    RootForeground = 14
};

// One thing a composing window paints, in its own (root) coordinates.
struct TQuickPaintEntry {
    TControl* control = nullptr;
    Point offset;                 // the control's client origin
    Rect bounds;                  // its outside rectangle
    std::optional<Region> region; // what of bounds shows; none when all of it does
    TPaintEntryKind kind = TPaintEntryKind::WindowlessChild;

    Region Visible() const { return region ? *region : Region(bounds); }
};

// What a composing window paints, top-most first, each entry confined to what the entries
// above it leave visible. Built lazily; any change of the children's layout invalidates it.
class TQuickPaintList {
public:
    bool Valid() const { return valid_; }
    void Invalidate() { valid_ = false; }
    // While locked (alignment, scaling) the list is not used: invalidation falls back to
    // rectangles and painting to plain z order.
    void Lock() { ++lockCount_; }
    void Unlock();
    bool Locked() const { return lockCount_ > 0; }

    // rootFlags are the root's quick flags. An invisible root leaves the list invalid.
    void Build(TWinControl& root, std::uint32_t rootFlags);
    const std::vector<TQuickPaintEntry>& Entries() const { return entries_; }
    const TQuickPaintEntry* Find(const TControl& control, TPaintEntryKind kind) const;
    // The entry of a child control, or the root's background for the root itself.
    const TQuickPaintEntry* EntryOf(const TControl& control) const;

private:
    void AddWindowed(TWinControl& parent, Point offset);
    void AddWindowless(TWinControl& parent, Point offset);
    void Add(TControl& control, Point offset, const Rect& bounds, TPaintEntryKind kind);

    std::vector<TQuickPaintEntry> entries_;
    bool valid_ = false;
    int lockCount_ = 0;
    Region baseClip_;
    Region remaining_; // while building: what no opaque entry covers yet
};

} // namespace varnel
