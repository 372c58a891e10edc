#include "controls/QuickComposition.h"

#include "controls/QuickWinControl.h"
#include "graphics/DIB.h"
#include "platform/Paint.h"

namespace varnel {

namespace {

// Windowed children that their root paints keep their own pixels too: what the root marks
// dirty under them is marked in their windows as well.
void InvalidateChildWindows(const TQuickPaintList& list, const Region& dirty) {
    for (const TQuickPaintEntry& entry : list.Entries()) {
        if (entry.kind != TPaintEntryKind::WindowedChild)
            continue;
        auto& child = static_cast<TWinControl&>(*entry.control);
        if (!child.HandleAllocated())
            continue;
        const Rect area = child.ClientRect().Offset(entry.offset.x, entry.offset.y);
        Region inChild;
        // Clips in the root's coordinates, then shifts to the child's: with the child at x = 20, a
        // dirty span of 10..50 becomes 20..50 and then 0..30.
        for (const Rect& r : dirty.Rects())
            inChild.Add(Intersect(r, area).Offset(-entry.offset.x, -entry.offset.y));
        if (!inChild.Empty())
            platform::InvalidateRegion(child.Handle(), inChild);
    }
}

// Holds a temporary bitmap for one scope and gives it back on every way out, exceptions included;
// copying is barred because it would release the bitmap twice.
class TempLayer {
public:
    TempLayer(int width, int height) : dib_(AcquireTempDIB(width, height)) {}
    ~TempLayer() { ReleaseTempDIB(dib_); }
    TempLayer(const TempLayer&) = delete;
    TempLayer& operator=(const TempLayer&) = delete;
    TDIB& Get() { return dib_; }

private:
    TDIB& dib_;
};

} // namespace

TWinControl* ComposingWindow(const TControl& control) {
    // Starts at the control itself, so a composition root composes itself, and the nearest root
    // wins over outer ones.
    for (const TControl* c = &control; c; c = c->Parent()) {
        if (const auto* quick = dynamic_cast<const TQuickWinControl*>(c);
            quick && quick->CompositionRoot())
            return const_cast<TQuickWinControl*>(quick);
    }
    if (const auto* windowed = dynamic_cast<const TWinControl*>(&control))
        return const_cast<TWinControl*>(windowed);
    return control.Parent();
}

void InvalidateThroughComposer(TControl& control, const Rect& rect) {
    const Rect part = Intersect(rect, control.GetRect_Outside());
    if (part.Empty() || control.Destroying())
        return;
    TWinControl* composer = ComposingWindow(control);
    if (!composer || composer->Destroying() || !composer->HandleAllocated())
        return;
    const Point offset =
        &control == composer ? Point{} : control.ClientToAncestor({0, 0}, *composer);
    const Rect inComposer = part.Offset(offset.x, offset.y);
    auto* quick = dynamic_cast<TQuickWinControl*>(composer);
    // A locked list can't be rebuilt here, so the plain rectangle at the end is marked instead.
    if (quick && quick->Showing() && !quick->PaintList().Locked()) {
        TQuickPaintList& list = quick->PaintList();
        if (!list.Valid())
            list.Build(*quick, quick->QuickFlags());
        if (list.Valid()) {
            const TQuickPaintEntry* entry = list.EntryOf(control);
            if (!entry)
                return;
            // The visible region is in the composer's coordinates, hence the shift of the part
            // before the two are intersected.
            Region dirty = entry->Visible();
            dirty.Intersect(inComposer);
            if (dirty.Empty())
                return;
            platform::InvalidateRegion(composer->Handle(), dirty);
            InvalidateChildWindows(list, dirty);
            return;
        }
    }
    platform::InvalidateRect(composer->Handle(), &inComposer);
}

void InvalidatePaintLists(const TControl& control) {
    for (const TControl* c = &control; c; c = c->Parent()) {
        // Asks HasPaintList first because PaintList() would create a list just to invalidate it.
        if (TQuickControlCanvasEx* canvas = TQuickControlCanvasEx::Of(*c);
            canvas && canvas->HasPaintList())
            canvas->PaintList().Invalidate();
    }
}

void PaintThroughAlpha(TControl& control, TDIB& target, const std::function<void(TDIB&)>& paint) {
    const int alpha = control.PaintAlpha();
    if (alpha > 255) {
        paint(target);
        return;
    }
    if (alpha < 1)
        return;
    const Rect area = Intersect(control.GetRect_Outside(), target.GetClipRect());
    if (area.Empty())
        return;
    // The layer starts as a copy of what lies beneath, so that the control may paint
    // partially (or blend itself) and the blend still shows the background unchanged there.
    TempLayer layer(area.Width(), area.Height());
    TDIB& dib = layer.Get();
    target.CopyRect(dib, 0, 0, area);
    dib.MoveOrigin(-area.left, -area.top, VectorSync::Yes);
    paint(dib);
    dib.MoveOrigin(area.left, area.top, VectorSync::Yes);
    // A negative alpha mixes the colours straight, alpha/256 of the layer.
    dib.BlendRect(target, area.left, area.top, {0, 0, area.Width(), area.Height()}, -alpha);
}

} // namespace varnel
