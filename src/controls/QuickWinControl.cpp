/*
 * Lets a window paint itself, its windowless children and, as a composition root, its windowed
 * descendants from one paint list. PaintWindow finds out who composes: the window itself, or the
 * nearest root above, which then draws into this window's pixels. Compose rebuilds a stale list
 * and paints it from the bottom up. Flags, bounds and child layout decide what the list holds, so
 * changing them drops it. Metrics, font changes and typed characters are handed down to the
 * children from here.
 */
#include "controls/QuickWinControl.h"

#include "controls/QuickCapture.h"
#include "controls/QuickComposition.h"
#include "graphics/DIB.h"
#include "support/AnimationTimer.h"

namespace varnel {

TQuickWinControl::TQuickWinControl(TComponent* owner) : TWinControl(owner) {
    SetCanvas(std::make_unique<TQuickControlCanvasEx>(*this));
    SetQuickFlags(qf::WindowedDefault);
}

TQuickWinControl::~TQuickWinControl() {
    BeginDestroying();
    support::UnregisterFrameCallbacksOf(this);
    ForgetCaptureOwner(*this);
}

TQuickControlCanvasEx& TQuickWinControl::QuickCanvas() const {
    return static_cast<TQuickControlCanvasEx&>(Canvas());
}

void TQuickWinControl::SetQuickFlags(TQuickFlags flags) {
    flags_ = flags;
    // Opacity in the framework follows the Transparent flag alone; the other style bits are kept.
    const std::uint32_t style = ControlStyle();
    SetControlStyle((flags & qf::Transparent) ? style & ~cs::Opaque : style | cs::Opaque);
    QuickCanvas().SetQuickFlags(flags);
    // Being a root or not decides which list paints this window and its children.
    InvalidatePaintLists(*this);
    // Without a handle there is no window style to refresh; CreateHandle does it later for flags
    // set before then.
    if (HandleAllocated())
        RefreshWindowStyle();
    Invalidate();
}

void TQuickWinControl::SetQuickFlag(TQuickFlags flag, bool on) {
    const TQuickFlags flags = on ? flags_ | flag : flags_ & ~flag;
    if (flags != flags_)
        SetQuickFlags(flags);
}

// Toolkit windows pass the metrics on to their own children, other controls with a toolkit canvas
// just store them, and the rest are skipped. Children added later receive them in SetParent.
void TQuickWinControl::SetDispMetrics(const support::TDispMetrics& metrics) {
    QuickCanvas().SetDispMetrics(metrics);
    for (TControl* child : Controls()) {
        if (auto* windowed = dynamic_cast<TQuickWinControl*>(child))
            windowed->SetDispMetrics(metrics);
        else if (TQuickControlCanvasEx* canvas = TQuickControlCanvasEx::Of(*child))
            canvas->SetDispMetrics(metrics);
    }
}

void TQuickWinControl::SetQuickFont(const TQuickFont& font) {
    font_.Assign(font);
}

void TQuickWinControl::SetParentFont(bool on) {
    font_.SetParentFont(on);
    if (on && !Loading())
        InheritParentFont();
}

void TQuickWinControl::InheritParentFont() {
    const auto* parent = dynamic_cast<const TQuickWinControl*>(Parent());
    // Inherit reports whether anything was taken over. If not, the chain stops here and the
    // children are not told.
    if (!parent || !font_.Inherit(parent->ExistingQuickFont()))
        return;
    Invalidate();
    for (TControl* child : Controls()) {
        TMessage message{CM_PARENTFONTCHANGED};
        child->WndProc(message);
    }
}

void TQuickWinControl::FontChanged() {
    if (Loading())
        return;
    TMessage changed{CM_FONTCHANGED};
    WndProc(changed);
    Invalidate();
    // Each child decides for itself whether to follow; a windowed one that does passes the message
    // on to its own children.
    for (TControl* child : Controls()) {
        TMessage message{CM_PARENTFONTCHANGED};
        child->WndProc(message);
    }
}

// Finds the nearest root above, also across windows that are not toolkit controls. Null means the
// window composes itself, either because it is a root or because there is none above it.
TQuickWinControl* TQuickWinControl::ComposingRoot() const {
    if (CompositionRoot())
        return nullptr;
    for (TWinControl* p = Parent(); p; p = p->Parent()) {
        if (auto* quick = dynamic_cast<TQuickWinControl*>(p); quick && quick->CompositionRoot())
            return quick;
    }
    return nullptr;
}

void TQuickWinControl::PaintWindow(TDIB& target) {
    TQuickWinControl* root = ComposingRoot();
    if (!root || !root->HandleAllocated()) {
        Compose(target, PaintRegion());
        return;
    }
    // The root paints this window: its part of the root's composition lands in our pixels.
    const Point offset = ClientToAncestor({0, 0}, *root);
    Region dirty;
    for (const Rect& r : PaintRegion().Rects())
        dirty.Add(r.Offset(offset.x, offset.y));
    // Shifts the root's coordinates onto this window. For a window at 30,40 in the root, a dirty
    // 0,0 to 10,10 becomes 30,40 to 40,50, and the root's point 30,40 lands on our 0,0. The origin
    // is moved back afterwards.
    target.MoveOrigin(-offset.x, -offset.y);
    root->Compose(target, dirty);
    target.MoveOrigin(offset.x, offset.y);
}

void TQuickWinControl::Compose(TDIB& target, const Region& dirty) {
    TQuickPaintList& list = PaintList();
    // While locked the list may not match the layout, so the window paints itself first and then
    // all its children in plain z order.
    if (list.Locked()) {
        Canvas().SetTarget(&target);
        if (!HasQuickFlag(qf::NoOwnPaint))
            Paint();
        Canvas().SetTarget(nullptr);
        PaintControls(target);
        return;
    }
    if (!list.Valid())
        list.Build(*this, flags_);
    const Rect clip = target.GetClipRect();
    // This is a reference into the list, so painting must not lead to a Build, which clears the
    // entries. An Invalidate merely clears the valid flag and leaves the loop intact.
    const auto& entries = list.Entries();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const TQuickPaintEntry& entry = *it;
        const Region visible = entry.Visible();
        for (const Rect& d : dirty.Rects()) {
            const Rect part = Intersect(d, clip);
            if (part.Empty())
                continue;
            for (const Rect& v : visible.Rects()) {
                // A control is painted once for each overlap of a dirty and a visible rectangle,
                // so one pass can call its Paint several times and it must draw the same picture
                // each time.
                const Rect r = Intersect(part, v);
                if (r.Empty())
                    continue;
                target.MoveOrigin(entry.offset.x, entry.offset.y, VectorSync::Yes);
                // Set after the origin has moved, hence in the entry's own coordinates: for an
                // entry at 50,20 the part 60,30 to 80,40 becomes 10,10 to 30,20.
                target.SetClipRect(r.Offset(-entry.offset.x, -entry.offset.y), VectorSync::Yes);
                PaintEntry(entry, target);
                target.MoveOrigin(-entry.offset.x, -entry.offset.y, VectorSync::Yes);
            }
        }
    }
    // The loop narrows the clip and moves only the origin back, so the caller's clip is restored
    // here, in root coordinates again.
    target.SetClipRect(clip, VectorSync::Yes);
}

void TQuickWinControl::PaintEntry(const TQuickPaintEntry& entry, TDIB& target) {
    TControl& control = *entry.control;
    switch (entry.kind) {
    case TPaintEntryKind::RootBackground:
        // The canvas borrows the caller's bitmap for this one call and drops it afterwards, so it
        // keeps no pointer to a bitmap that may be gone.
        Canvas().SetTarget(&target);
        Paint();
        Canvas().SetTarget(nullptr);
        return;
    case TPaintEntryKind::RootForeground:
        Canvas().SetTarget(&target);
        PaintForeground();
        Canvas().SetTarget(nullptr);
        return;
    case TPaintEntryKind::WindowlessChild:
        control.PaintInto(target);
        return;
    case TPaintEntryKind::WindowedChild:
        // The qualified call bypasses overrides of PaintInto. Children of this window have entries
        // of their own and are painted from those.
        PaintThroughAlpha(control, target,
                          [&control](TDIB& bitmap) { control.TControl::PaintInto(bitmap); });
        return;
    }
}

void TQuickWinControl::SetParent(TWinControl* parent) {
    TWinControl::SetParent(parent);
    if (const auto* windowed = dynamic_cast<const TQuickWinControl*>(parent)) {
        // Reaches the whole subtree, so controls added before this window had a parent get the
        // metrics too.
        SetDispMetrics(windowed->DispMetrics());
        if (!Loading())
            InheritParentFont();
    }
}

void TQuickWinControl::SetBounds(int left, int top, int width, int height) {
    const Rect next{left, top, left + width, top + height};
    // Kept from before the move, because the parent has to repaint the place the window leaves.
    const Rect old = BoundsRect();
    if (next == old)
        return;
    TWinControl* parent = Parent();
    const bool shown = parent && Visible() && HandleAllocated();
    // Where the window was, its parent shows again.
    if (shown)
        parent->InvalidateRect(old);
    TWinControl::SetBounds(left, top, width, height);
    InvalidatePaintLists(*this);
    // An opaque window covers its new place itself. The parent must paint there only if it shows
    // through or if the window draws beyond its client area.
    if (shown && (Transparent() || GetRect_Outside() != ClientRect()))
        parent->InvalidateRect(next);
    // The pixels of a composed window depend on its place in the root, so a move makes all of them
    // stale. The qualified call marks just this window, without going through the composer as
    // well.
    if (ComposingRoot() && HandleAllocated())
        TWinControl::InvalidateRect(ClientRect());
}

void TQuickWinControl::InvalidateRect(const Rect& rect) {
    TWinControl::InvalidateRect(rect);
    // Other windows may show part of the same composition, so a composed window also reports the
    // change to its root.
    if (ComposingRoot())
        InvalidateThroughComposer(*this, rect);
}

bool TQuickWinControl::HitTest(Point) const {
    return Solid();
}

void TQuickWinControl::ChangeScale(int m, int d) {
    if (m == d || d == 0)
        return;
    // Scaling moves the children one by one; the lock keeps a half-scaled layout from being used,
    // and Unlock drops the list so that the next painting builds it anew.
    PaintList().Lock();
    font_.Scale(m, d);
    TWinControl::ChangeScale(m, d);
    PaintList().Unlock();
    Invalidate();
}

void TQuickWinControl::WndProc(TMessage& message) {
    switch (message.msg) {
    case CM_PARENTFONTCHANGED:
        if (!Loading())
            InheritParentFont();
        return;
    case CM_FONTCHANGED:
        return;
    case platform::WM_CHAR:
        TWinControl::WndProc(message);
        // The control has the first say; only a character it leaves unhandled, with result 0, is
        // offered to the children.
        if (message.result == 0)
            OfferDialogChar(message);
        return;
    case CM_DIALOGCHAR:
        OfferDialogChar(message);
        return;
    default:
        TWinControl::WndProc(message);
        return;
    }
}

void TQuickWinControl::OfferDialogChar(TMessage& message) {
    // The windowless children take no keyboard focus: accelerators and typed digits reach them
    // this way, top-most first.
    const std::vector<TControl*> children = Controls();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // Each child gets a fresh message with result 0, so an answer can only be its own. The
        // first child that takes the character ends the round, and the caller sees 1 whatever
        // value the child returned.
        TMessage offer{CM_DIALOGCHAR, message.wParam, message.lParam, 0};
        (*it)->WndProc(offer);
        if (offer.result != 0) {
            message.result = 1;
            return;
        }
    }
}

void TQuickWinControl::CreateHandle() {
    TWinControl::CreateHandle();
    // Flags set before the window existed could not reach its style, so they are applied now.
    if (HandleAllocated())
        RefreshWindowStyle();
}

void TQuickWinControl::ChildLayoutChanged() {
    InvalidatePaintLists(*this);
}

void TQuickWinControl::Loaded() {
    TWinControl::Loaded();
    // Makes up for the inheritance that SetParent, SetParentFont and the font message skip while
    // loading.
    if (ParentFont())
        InheritParentFont();
}

} // namespace varnel
