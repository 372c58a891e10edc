/*
 * Works out what a composing window has to paint by walking its controls from the top down. A
 * region of still uncovered pixels starts as the client area; each control gets an entry for the
 * part of that region it touches, and opaque ones then cut their area out of it. The order of the
 * Add calls is therefore the z order, and a fully covered control gets no entry at all. Painting
 * reads the entries backwards.
 */
#include "controls/QuickPaintList.h"

#include "controls/QuickControlCanvasEx.h"
#include "framework/WinControl.h"

#include <cassert>

namespace varnel {

namespace {

TQuickFlags FlagsOf(const TControl& control) {
    // Controls without a toolkit canvas count as having no flags: not a root, and painting
    // themselves.
    const TQuickControlCanvasEx* canvas = TQuickControlCanvasEx::Of(control);
    return canvas ? canvas->QuickFlags() : 0;
}

// Takes the region by value, so the caller's region is left unchanged.
Region Intersection(Region region, const Rect& rect) {
    region.Intersect(rect);
    return region;
}

} // namespace

void TQuickPaintList::Unlock() {
    assert(lockCount_ > 0);
    // Only the outermost Unlock drops the list, since the layout may have changed meanwhile: after
    // two Locks, the first Unlock leaves the count at 1 and the list still locked.
    if (--lockCount_ == 0)
        valid_ = false;
}

void TQuickPaintList::Build(TWinControl& root, std::uint32_t rootFlags) {
    entries_.clear();
    valid_ = root.Visible();
    if (!valid_)
        return;
    baseClip_ =
        (rootFlags & qf::CompositionRoot) ? root.GetRgn_BaseClip() : Region(root.GetRect_Outside());
    remaining_ = Intersection(baseClip_, root.ClientRect());
    // Added before anything is subtracted, so the foreground sees the whole area; without the flag
    // the root gets no foreground entry.
    if (rootFlags & qf::ForegroundFirst)
        Add(root, {}, root.GetRect_Outside(), TPaintEntryKind::RootForeground);
    if (rootFlags & qf::CompositionRoot) {
        // Windowed children come before the windowless ones because they lie above them, whatever
        // their order in Controls().
        AddWindowed(root, {});
    } else {
        // Windowed children paint themselves, over whatever is beneath.
        for (const TControl* child : root.Controls()) {
            if (child->Visible() && dynamic_cast<const TWinControl*>(child))
                remaining_.Subtract(child->BoundsRect());
        }
    }
    AddWindowless(root, {});
    if (!(rootFlags & qf::NoOwnPaint))
        Add(root, {}, root.GetRect_Outside(), TPaintEntryKind::RootBackground);
    remaining_.Clear();
}

void TQuickPaintList::AddWindowed(TWinControl& parent, Point offset) {
    const auto& children = parent.Controls();
    // Controls() runs from bottom to top, so the reverse order meets the top-most child first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* child = dynamic_cast<TWinControl*>(*it);
        if (!child || !child->Visible())
            continue;
        const Rect inRoot = child->BoundsRect().Offset(offset.x, offset.y);
        // Such a child gets no entries here, nor do its descendants; its rectangle is just cut out
        // of what is left.
        if ((FlagsOf(*child) & qf::CompositionRoot) || !child->HandleAllocated()) {
            remaining_.Subtract(inRoot);
            continue;
        }
        // The child's own painting lies beneath its children, so they come first.
        const Point childOffset{inRoot.left, inRoot.top};
        // Offsets add up on the way down: a child at 10,20 with a grandchild at 5,5 puts the
        // grandchild at 15,25 in the root.
        AddWindowed(*child, childOffset);
        AddWindowless(*child, childOffset);
        if (!(FlagsOf(*child) & qf::NoOwnPaint))
            Add(*child, childOffset, child->GetRect_Outside().Offset(inRoot.left, inRoot.top),
                TPaintEntryKind::WindowedChild);
    }
}

void TQuickPaintList::AddWindowless(TWinControl& parent, Point offset) {
    const auto& children = parent.Controls();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        TControl* child = *it;
        if (!child->Visible() || dynamic_cast<TWinControl*>(child) ||
            (FlagsOf(*child) & qf::NoOwnPaint))
            continue;
        const Point at{offset.x + child->Left(), offset.y + child->Top()};
        Add(*child, at, child->GetRect_Outside().Offset(at.x, at.y),
            TPaintEntryKind::WindowlessChild);
    }
}

void TQuickPaintList::Add(TControl& control, Point offset, const Rect& bounds,
                          TPaintEntryKind kind) {
    if (bounds.Empty())
        return;
    Region visible = Intersection(remaining_, bounds);
    if (visible.Empty())
        return;
    TQuickPaintEntry entry{&control, offset, bounds, std::nullopt, kind};
    // A region is stored only for partly covered controls. At 20 by 10, a visible area of 200
    // needs none, while 150 does. The product is widened to avoid int overflow.
    if (visible.Area() != static_cast<long long>(bounds.Width()) * bounds.Height())
        entry.region = std::move(visible);
    entries_.push_back(std::move(entry));
    // Root entries hide nothing: the foreground must leave the rest to be painted, and the
    // background comes last anyway.
    if (kind == TPaintEntryKind::WindowlessChild || kind == TPaintEntryKind::WindowedChild) {
        const Rect opaque = Intersect(control.GetRect_Opacity().Offset(offset.x, offset.y), bounds);
        if (!opaque.Empty())
            remaining_.Subtract(opaque);
    }
}

// The kind is part of the search because the root can have both a foreground and a background
// entry. The pointer leads into the list and lasts only until the next Build; null means no such
// entry.
const TQuickPaintEntry* TQuickPaintList::Find(const TControl& control, TPaintEntryKind kind) const {
    for (const TQuickPaintEntry& entry : entries_) {
        if (entry.control == &control && entry.kind == kind)
            return &entry;
    }
    return nullptr;
}

const TQuickPaintEntry* TQuickPaintList::EntryOf(const TControl& control) const {
    for (const TQuickPaintEntry& entry : entries_) {
        if (entry.control == &control && entry.kind != TPaintEntryKind::RootForeground)
            return &entry;
    }
    return nullptr;
}

} // namespace varnel
