/*
 * Turns the visible children of one menu item into rows and columns, then paints and animates them
 * in a popup window of its own. ComputeLayout has to run first: it fills entries_, whose
 * rectangles are kept unscrolled, and sizes the window. Hit testing and painting then go through
 * EntryRect, which subtracts scrollX_. SetHotIndex and Flash change the state of a row and
 * register a frame callback, and Animate moves the levels on with each frame until nothing changes
 * any more. PaintMenu reads the same levels, so an animation step has nothing to do but change
 * numbers and invalidate rows.
 */
#include "editor/QuickPopupMenuWindow.h"

#include "editor/QuickMenuItem.h"
#include "editor/QuickPopupMenu.h"
#include "framework/ColorMath.h"
#include "graphics/DIB.h"
#include "platform/Window.h"
#include "support/AnimationTimer.h"
#include "support/SharedSettings.h"

#include <algorithm>
#include <cmath>

namespace varnel {

namespace {

// Exponential decay comes ever closer to its target without settling on it, so a level nearer than
// this is set to the exact end value. Without the snap the frame callback would keep running long
// after the movement can be seen.
constexpr double kSnap = 1.0 / 1024;
// The three alphas apply to a row at rest. While the window slides open, PaintEntry multiplies
// them by (1 - f) squared, so f = 0.5 leaves a quarter: 68 of these 272.
constexpr int kCaptionAlpha = 272;
constexpr int kGlyphAlpha = 226;
constexpr int kShortcutAlpha = 188;
constexpr std::uint32_t kCaptionFlags = textflags::kVCentre;
constexpr std::uint32_t kShortcutFlags =
    textflags::kLabelBase | textflags::kVCentre | textflags::kRight; // 32793
constexpr std::uint32_t kGlyphFlags = textflags::kCentre | textflags::kVCentre;

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int Rnd(double x) {
    return static_cast<int>(std::nearbyint(x));
}

// Read afresh on each call, so a changed setting also affects a window that is already open.
int FancyLevel() {
    return support::TheSharedSettings().fancyAnimations;
}

// Drops the leading dash, so the caption must have passed IsHeader; substr(1) throws on an empty
// one.
std::u16string HeaderText(const TMenuItem& item) {
    return TMenuItem::StripHotkey(std::u16string_view(item.Caption()).substr(1));
}

// A caption such as "-Filters" makes a header. A lone "-" is too short for one, and
// qmfNormalCaption lets an ordinary item begin with a dash. The size is tested before the first
// character is read.
bool IsHeader(const TMenuItem& item) {
    return !ItemHasFlag(item, TQuickMenuItemFlag::qmfNormalCaption) && item.Caption().size() > 1 &&
           item.Caption()[0] == u'-';
}

// Returns an index for GlyphFontChar, or -1 for no glyph. The drag mark wins over a check mark, so
// a draggable item does not show that it is checked.
int GutterGlyph(const TMenuItem& item) {
    if (ItemHasFlag(item, TQuickMenuItemFlag::qmfDraggable))
        return 3;
    if (!item.Checked())
        return -1;
    return item.RadioItem() ? 9 : 1;
}

// Unregisters itself once Animate reports rest. The function and object must be the same pair that
// StartAnimation registers. Animate has already cleared animating_ by then, so a later change can
// register the callback again.
void FrameStep(void* object, std::uintptr_t a, std::uintptr_t b, std::uintptr_t c) {
    auto* window = static_cast<TQuickPopupMenuWindow*>(object);
    if (!window->Animate(support::ElapsedMs(a, b, c)))
        support::UnregisterFrameCallback({&FrameStep, object});
}

} // namespace

// The window works on its own copy of the properties, so a change made through Prop() stays within
// this level.
TQuickPopupMenuWindow::TQuickPopupMenuWindow(TQuickPopupMenu* menu, TMenuItem& parentItem,
                                             const TQuickMenuProp& prop, int level)
    : menu_(menu), parentItem_(&parentItem), level_(level), prop_(prop) {
    SetBorderStyle(TFormBorderStyle::bsNone);
    SetColor(prop_.background);
    if (FancyLevel() > 2)
        slide_ = 1;
}

// The frame callback holds a plain pointer to this window, so it has to go before the window does.
TQuickPopupMenuWindow::~TQuickPopupMenuWindow() {
    support::UnregisterFrameCallbacksOf(this);
}

// Makes a top-level popup instead of a child window, which would be clipped to its parent.
void TQuickPopupMenuWindow::CreateParams(platform::WindowCreateInfo& info) {
    info.parent = 0;
    info.popup = true;
}

// Works in passes because each depends on the one before: first the kinds of the entries and
// whether any needs a gutter glyph or submenu arrow, then heights, widths and column breaks, and
// last the x positions, once the widest entry of each column is known. Entry indices may change
// here, so the hot item is dropped.
void TQuickPopupMenuWindow::ComputeLayout(const Rect& workArea) {
    TQuickMenuProp& p = prop_;
    entries_.clear();
    bool anyGlyph = false;
    bool anyChildren = false;
    for (int i = 0; i < parentItem_->Count(); ++i) {
        TMenuItem& item = parentItem_->Items(i);
        if (!item.Visible())
            continue;
        TMenuEntryLayout entry;
        entry.item = &item;
        entry.kind = item.IsLine()    ? TMenuEntryKind::Separator
                     : IsHeader(item) ? TMenuEntryKind::Header
                                      : TMenuEntryKind::Item;
        entry.selectable = entry.kind == TMenuEntryKind::Item && item.Enabled();
        // One glyph or submenu anywhere widens the gutter or arrow column of the whole window,
        // which keeps the captions of a column aligned.
        anyGlyph = anyGlyph || GutterGlyph(item) >= 0;
        anyChildren = anyChildren || item.Count() > 0;
        entries_.push_back(entry);
    }
    gutter_ = anyGlyph ? p.glyphGutter : p.emptyGutter;
    arrowColumn_ = anyChildren ? p.glyphArrowColumn : p.emptyArrowColumn;

    // Heights and content widths; columns start when the work area's height is used up.
    const int inset = p.borderWidth + p.margin;
    // Never less than one item height, so in a very low work area each item simply gets a column
    // of its own.
    const int maxColumnHeight = std::max(workArea.Height() - 2 * inset, p.itemHeight);
    std::vector<int> columnWidth(1, 0);
    int y = 0;
    int tallest = 0;
    for (TMenuEntryLayout& entry : entries_) {
        int height = 0;
        int width = 0;
        switch (entry.kind) {
        case TMenuEntryKind::Separator:
            height = 2 * p.separatorSpacing + p.separatorThickness;
            break;
        case TMenuEntryKind::Header:
            height = p.headerHeight;
            width = p.headerFont.TextExtent(HeaderText(*entry.item)).width + 1;
            break;
        case TMenuEntryKind::Item: {
            height = p.itemHeight;
            TQuickFont& font = entry.item->Default() ? p.defaultFont : p.itemFont;
            width = font.TextExtent(TMenuItem::StripHotkey(entry.item->Caption())).width + 1;
            if (const std::u16string_view shortcut = ItemShortCut(*entry.item); !shortcut.empty())
                width += p.shortcutGap + p.shortcutFont.TextExtent(shortcut).width;
            break;
        }
        }
        // With a limit of 100 and items 30 high, tops fall at 0, 30 and 60; the fourth would end
        // at 120 and so opens a new column at 0. The test for y > 0 lets an entry taller than the
        // limit stay at the top of its column instead of leaving an empty one behind.
        if (y > 0 && y + height > maxColumnHeight) {
            columnWidth.push_back(0);
            y = 0;
        }
        entry.column = static_cast<int>(columnWidth.size()) - 1;
        // Left and right are provisional here, since a later entry can still widen the column; the
        // last loop replaces them. Top and bottom are final.
        entry.rect = {0, inset + y, width, inset + y + height};
        columnWidth.back() = std::max(columnWidth.back(), width);
        y += height;
        tallest = std::max(tallest, y);
    }
    columnCount_ = static_cast<int>(columnWidth.size());
    columnLeft_.assign(columnWidth.size(), 0);
    int x = inset;
    for (std::size_t c = 0; c < columnWidth.size(); ++c) {
        columnLeft_[c] = x;
        // Column widths held just the content so far. Gutter and arrow space are added once per
        // column, and the next column starts where this one ends.
        columnWidth[c] += gutter_ + arrowColumn_;
        x += columnWidth[c];
    }
    for (TMenuEntryLayout& entry : entries_) {
        const auto c = static_cast<std::size_t>(entry.column);
        entry.rect.left = columnLeft_[c];
        entry.rect.right = columnLeft_[c] + columnWidth[c];
    }

    const int fullWidth = x + inset;
    int width = fullWidth;
    // Uses the tallest column, because the last one is often shorter.
    int height = tallest + 2 * inset;
    // Taken before the scroll bar's height is added, so the bar starts here and still leaves the
    // bottom border free below it.
    contentBottom_ = height - p.borderWidth;
    scrollMax_ = 0;
    // Columns 900 wide in a work area of 800 give a window of 800 and a scrollMax_ of 100. A work
    // area without width sets no limit.
    if (fullWidth > workArea.Width() && workArea.Width() > 0) {
        width = workArea.Width();
        scrollMax_ = fullWidth - width;
        contentBottom_ = height - p.borderWidth;
        height += p.scrollBarHeight;
    }
    // A new layout keeps the scroll position as far as the new range allows.
    scrollX_ = std::clamp(scrollX_, 0, scrollMax_);
    hot_ = -1;
    SetBounds(Left(), Top(), width, height);
}

// Needs the size set by ComputeLayout. The right and bottom limits are applied first and the left
// and top ones last, so a window too large for the area still shows its top-left corner. In an
// area from 0 to 1000, x = 900 becomes 700 for a width of 300, and 0 for a width of 1200.
void TQuickPopupMenuWindow::PlaceAt(Point screen, const Rect& workArea) {
    const int x = std::max(workArea.left, std::min(screen.x, workArea.right - Width()));
    const int y = std::max(workArea.top, std::min(screen.y, workArea.bottom - Height()));
    SetBounds(x, y, Width(), Height());
}

void TQuickPopupMenuWindow::SetScrollX(int x) {
    x = std::clamp(x, 0, scrollMax_);
    if (x == scrollX_)
        return;
    scrollX_ = x;
    Invalidate();
}

Rect TQuickPopupMenuWindow::ScrollBarRect() const {
    if (!ScrollBarShown())
        return {};
    const int b = prop_.borderWidth;
    return {b, contentBottom_, Width() - b, contentBottom_ + prop_.scrollBarHeight};
}

// The index must be valid. Scrolling is horizontal, so top and bottom stay as laid out.
Rect TQuickPopupMenuWindow::EntryRect(int index) const {
    return entries_[static_cast<std::size_t>(index)].rect.Offset(-scrollX_, 0);
}

TMenuItem* TQuickPopupMenuWindow::HotItem() const {
    return hot_ >= 0 ? entries_[static_cast<std::size_t>(hot_)].item : nullptr;
}

// An index out of range counts as -1. The old row is invalidated before hot_ changes and the new
// one after it, so both repaint, and the menu is told last, when the window's state has settled.
// Setting the same index again does nothing and sends no second notice.
void TQuickPopupMenuWindow::SetHotIndex(int index) {
    if (index < -1 || index >= static_cast<int>(entries_.size()))
        index = -1;
    if (index == hot_)
        return;
    InvalidateEntry(hot_);
    hot_ = index;
    InvalidateEntry(hot_);
    if (hot_ >= 0)
        ScrollIntoView(hot_);
    StartAnimation();
    if (menu_)
        menu_->HotItemChanged(HotItem());
}

// With a scroll bar shown, a point from the bar's top edge downwards hits no entry. Elsewhere the
// comparison uses scrolled rectangles, so `client` is a plain window point.
int TQuickPopupMenuWindow::SelectableAt(Point client) const {
    if (!ScrollBarRect().Empty() && client.y >= contentBottom_)
        return -1;
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
        if (entries_[static_cast<std::size_t>(i)].selectable && EntryRect(i).Contains(client))
            return i;
    }
    return -1;
}

int TQuickPopupMenuWindow::NextSelectable(int from, int step) const {
    const int count = static_cast<int>(entries_.size());
    if (count == 0)
        return -1;
    // Starts one place outside the list, so that the first step lands on entry 0 going forward or
    // on the last one going back.
    int i = from < 0 ? (step > 0 ? -1 : count) : from;
    // After count steps each entry has been tried once, `from` itself last; a lone selectable
    // entry is therefore its own successor.
    for (int n = 0; n < count; ++n) {
        // The remainder of a negative number is negative in C++, hence the added count: with 5
        // entries, stepping back from 0 gives (-1 + 5) % 5 = 4.
        i = ((i + step) % count + count) % count;
        if (entries_[static_cast<std::size_t>(i)].selectable)
            return i;
    }
    return -1;
}

// Compares the vertical middles of the rows. On a tie the earlier entry stays: from a middle of
// 50, neighbours at 40 and 60 are equally far and the one at 40 is taken. Beyond the first or last
// column no entry matches, which gives -1.
int TQuickPopupMenuWindow::InNeighbourColumn(int from, int direction) const {
    if (from < 0)
        return -1;
    const TMenuEntryLayout& current = entries_[static_cast<std::size_t>(from)];
    const int column = current.column + direction;
    const int middle = (current.rect.top + current.rect.bottom) / 2;
    int best = -1;
    int bestDistance = 0;
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
        const TMenuEntryLayout& e = entries_[static_cast<std::size_t>(i)];
        if (e.column != column || !e.selectable)
            continue;
        const int distance = std::abs((e.rect.top + e.rect.bottom) / 2 - middle);
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void TQuickPopupMenuWindow::ScrollIntoView(int index) {
    if (!ScrollBarShown() || index < 0)
        return;
    const Rect r = entries_[static_cast<std::size_t>(index)].rect;
    const int inset = prop_.borderWidth + prop_.margin;
    // With a width of 800 and an inset of 4, 792 pixels show. A column ending at 1000 scrolls to
    // 996 - 792 = 204, which puts its right edge at 796, just inside the inset. The left edge is
    // tested first.
    const int visible = Width() - 2 * inset;
    if (r.left - inset < scrollX_)
        SetScrollX(r.left - inset);
    else if (r.right - inset > scrollX_ + visible)
        SetScrollX(r.right - inset - visible);
}

// Needs a valid index unless it is negative. Animate then fades the 1 away.
void TQuickPopupMenuWindow::Flash(int index) {
    if (index < 0 || FancyLevel() <= 0)
        return;
    entries_[static_cast<std::size_t>(index)].flash = 1;
    InvalidateEntry(index);
    StartAnimation();
}

bool TQuickPopupMenuWindow::Animating() const {
    if (slide_ > 0)
        return true;
    // The exact comparisons below work because Animate snaps to the value of this same expression;
    // the two must be changed together.
    const double top = 1.75 * prop_.Scale();
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
        const TMenuEntryLayout& e = entries_[static_cast<std::size_t>(i)];
        const bool rising = i == hot_ && e.item->Enabled();
        if (e.flash > 0 || (rising ? e.hotLevel != top : e.hotLevel != 0))
            return true;
    }
    return false;
}

// decay(T) is the share left after this frame, 1% after T milliseconds. Since the shares multiply,
// two frames of 15 ms give the same result as one of 30 ms, and the speed does not depend on the
// frame rate.
bool TQuickPopupMenuWindow::Animate(int elapsedMs) {
    const auto decay = [elapsedMs](int T) { return std::pow(0.01, double(elapsedMs) / T); };
    const double top = 1.75 * prop_.Scale();
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
        TMenuEntryLayout& e = entries_[static_cast<std::size_t>(i)];
        const double before = e.hotLevel;
        const double flashBefore = e.flash;
        if (i == hot_ && e.item->Enabled()) {
            // Shrinks the distance to the top, not the level itself: from 0 towards 1.75, 375 ms
            // leave a tenth of the way and give 1.575. Falling back is quicker, with 300 ms in
            // place of 750.
            e.hotLevel = top + (e.hotLevel - top) * decay(750);
            if (std::abs(e.hotLevel - top) < kSnap)
                e.hotLevel = top;
        } else {
            e.hotLevel *= decay(300);
            if (e.hotLevel < kSnap)
                e.hotLevel = 0;
        }
        e.flash *= decay(750);
        if (e.flash < kSnap)
            e.flash = 0;
        if (e.hotLevel != before || e.flash != flashBefore)
            InvalidateEntry(i);
    }
    if (slide_ > 0) {
        slide_ *= decay(200);
        // Ends much later than the other levels because the painted shift follows the square root
        // of this value. Stopping at 1/1024 would leave a jump of about 0.4 pixels in the lowest
        // row at scale 1; here it is about 0.05.
        if (slide_ < 1.0 / 65536)
            slide_ = 0;
        Invalidate();
    }
    animating_ = Animating();
    return animating_;
}

// animating_ guards against a second registration while the callback is running. If registering
// returns false, the flag stays clear and the next change tries again.
void TQuickPopupMenuWindow::StartAnimation() {
    if (animating_ || !Animating())
        return;
    animating_ = support::RegisterFrameCallback({&FrameStep, this}, false);
}

// Accepts -1, so SetHotIndex can pass hot_ without a test.
void TQuickPopupMenuWindow::InvalidateEntry(int index) {
    if (index >= 0 && index < static_cast<int>(entries_.size()))
        InvalidateRect(EntryRect(index));
}

void TQuickPopupMenuWindow::PaintWindow(TDIB& target) {
    PaintMenu(target);
}

double TQuickPopupMenuWindow::SlideFraction(int index) const {
    if (slide_ <= 0)
        return 0;
    const double bottom = entries_[static_cast<std::size_t>(index)].rect.bottom;
    const double q = 4 * bottom / std::max<double>(Height(), 256 * prop_.Scale());
    return std::clamp(slide_ * 0.4 * q * q, 0.0, 1.0);
}

void TQuickPopupMenuWindow::PaintMenu(TDIB& target) {
    TQuickMenuProp& p = prop_;
    const Rect client = ClientRect();
    const Rect saved = target.GetClipRect();
    target.RoundedFrame(client, 0, p.borderWidth, ColorToPixel(p.border), 256);
    const Rect inner{p.borderWidth, p.borderWidth, client.right - p.borderWidth,
                     ScrollBarShown() ? contentBottom_ : client.bottom - p.borderWidth};
    target.FillRect(inner, ColorToPixel(p.background));

    if (ScrollBarShown()) {
        // The track in a tone between header and background, the thumb as wide as the part
        // of the columns that shows.
        const Rect bar = ScrollBarRect();
        target.FillRect(bar, ColorToPixel(Blend(p.headerBackground, p.background, 128)));
        const int track = bar.Width() - 2 * p.scrollArrowWidth;
        const int total = scrollMax_ + Width();
        // The thumb takes the visible share of the track, but at least an arrow's width: 760 * 800
        // / 900 = 675 for a window of 800 with scrollMax_ 100. At scrollX_ 50 it has moved (760 -
        // 675) * 50 / 100 = 42 pixels. The division by scrollMax_ relies on the bar being shown,
        // which means it is above zero.
        const int thumb = std::max(p.scrollArrowWidth, track * Width() / total);
        const int at = bar.left + p.scrollArrowWidth + (track - thumb) * scrollX_ / scrollMax_;
        const int pad = std::max(2, p.scrollBarHeight / 5);
        target.FillRect({at, bar.top + pad, at + thumb, bar.bottom - pad},
                        ColorToPixel(p.headerBackground));
        TRectD left{double(bar.left), double(bar.top), double(bar.left + p.scrollArrowWidth),
                    double(bar.bottom)};
        TRectD right{double(bar.right - p.scrollArrowWidth), double(bar.top), double(bar.right),
                     double(bar.bottom)};
        const std::uint32_t arrow = ColorToPixel(p.headerText);
        target.DrawText(p.arrowFont, u"\u25C2", left, kGlyphFlags, arrow, 256);
        target.DrawText(p.arrowFont, std::u16string(1, GlyphFontChar(0)), right, kGlyphFlags, arrow,
                        256);
    }

    // The clip ends above the scroll bar and inside the border, so columns that are partly
    // scrolled out cannot paint over either.
    if (target.IntersectClip(inner)) {
        for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
            const Rect shown = EntryRect(i);
            if (target.RectVisible(shown))
                PaintEntry(target, i, shown);
        }
    }
    target.SetClipRect(saved);

    // Has to come last, because it scales the finished pixels in place: opacity 128 turns a
    // channel of 200 into 100.
    if (p.opacity < 255) {
        // Premultiplied pixels: every channel scales with the opacity.
        Rect r = client;
        if (target.ClipToRect(r)) {
            for (int y = r.top; y < r.bottom; ++y) {
                std::uint8_t* px = target.PixelAddress(r.left, y);
                for (int x = r.left; x < r.right; ++x, px += 4) {
                    for (int k = 0; k < 4; ++k)
                        px[k] = static_cast<std::uint8_t>(px[k] * p.opacity / 255);
                }
            }
        }
    }
}

// Paints from back to front: row fill, flash, clipped caption, then gutter glyph and submenu
// arrow. `shown` is the scrolled rectangle from EntryRect.
void TQuickPopupMenuWindow::PaintEntry(TDIB& target, int index, const Rect& shown) {
    TQuickMenuProp& p = prop_;
    const TMenuEntryLayout& e = entries_[static_cast<std::size_t>(index)];
    const TMenuItem& item = *e.item;
    const bool hot = index == hot_ && e.selectable;
    const double top = 1.75 * p.Scale();

    if (hot) {
        TColor fill = p.hotBackground;
        if (FancyLevel() > 2 && e.hotLevel > 2)
            fill = Blend(p.text, p.background, 176 + Rnd(e.hotLevel * 80 / top));
        target.FillRect(shown, ColorToPixel(fill));
    } else if (e.kind == TMenuEntryKind::Header) {
        target.FillRect(shown, ColorToPixel(p.headerBackground));
    }
    // Covers the row's fill with a mix that moves from the hot text colour back to the base as the
    // flash fades.
    if (e.flash > 0) {
        const TColor base = hot ? p.hotBackground : p.background;
        target.FillRect(shown, ColorToPixel(Blend(p.hotText, base, Rnd(e.flash * 256))));
    }
    // The order decides: a disabled header takes the disabled colour, not the header's.
    TColor colour = p.plainText;
    if (hot)
        colour = p.hotText;
    else if (!item.Enabled())
        colour = p.disabledText;
    else if (e.kind == TMenuEntryKind::Header)
        colour = p.headerText;
    const std::uint32_t pixel = ColorToPixel(colour);

    // Lower items arrive later while the window slides open.
    const double f = SlideFraction(index);
    // The slide holds a row back to the left, by 2.5 pixels for f = 0.25 at scale 1, while the hot
    // level pushes it to the right; both end up in `shift`.
    const double slideShift = std::sqrt(f) * 5 * p.Scale();
    const int captionAlpha = f > 0 ? Rnd((1 - f) * (1 - f) * kCaptionAlpha) : kCaptionAlpha;
    const int glyphAlpha = f > 0 ? Rnd((1 - f) * (1 - f) * kGlyphAlpha) : kGlyphAlpha;
    const double shift = e.hotLevel - slideShift;

    const Rect saved = target.GetClipRect();
    const Rect content{shown.left + gutter_, shown.top, shown.right - arrowColumn_, shown.bottom};
    // Keeps a shifted caption out of the gutter and the arrow column. The old clip returns before
    // the glyphs are drawn, since they lie in just those two strips.
    if (target.IntersectClip(content)) {
        switch (e.kind) {
        case TMenuEntryKind::Separator: {
            const int y = shown.top + p.separatorSpacing;
            target.FillRect({content.left, y, content.right, y + p.separatorThickness},
                            ColorToPixel(p.separator));
            break;
        }
        case TMenuEntryKind::Header: {
            TRectD r{double(content.left), double(shown.top), double(content.right),
                     double(shown.bottom)};
            target.DrawText(p.headerFont, HeaderText(item), r, kCaptionFlags, pixel, captionAlpha);
            break;
        }
        case TMenuEntryKind::Item: {
            TRectD r{content.left + shift, double(shown.top), content.right + shift,
                     double(shown.bottom)};
            TQuickFont& font = item.Default() ? p.defaultFont : p.itemFont;
            target.DrawText(font, TMenuItem::StripHotkey(item.Caption()), r, kCaptionFlags, pixel,
                            captionAlpha);
            if (const std::u16string_view shortcut = ItemShortCut(item); !shortcut.empty()) {
                // Uses the unshifted rectangle, so the shortcut stays in place while the caption
                // moves.
                TRectD s{double(content.left), double(shown.top), double(content.right),
                         double(shown.bottom)};
                target.DrawText(p.shortcutFont, shortcut, s, kShortcutFlags, pixel,
                                f > 0 ? Rnd((1 - f) * (1 - f) * kShortcutAlpha) : kShortcutAlpha);
            }
            break;
        }
        }
    }
    target.SetClipRect(saved);

    // The gutter glyph moves with the caption, whereas the submenu arrow below keeps its place at
    // the right edge.
    if (const int glyph = GutterGlyph(item); glyph >= 0 && gutter_ > 0) {
        TRectD g{shown.left + shift, double(shown.top), shown.left + gutter_ + shift,
                 double(shown.bottom)};
        target.DrawText(p.checkFont, std::u16string(1, GlyphFontChar(glyph)), g, kGlyphFlags, pixel,
                        glyphAlpha);
    }
    if (item.Count() > 0 && arrowColumn_ > 0) {
        TRectD a{double(shown.right - arrowColumn_), double(shown.top), double(shown.right),
                 double(shown.bottom)};
        target.DrawText(p.arrowFont, std::u16string(1, GlyphFontChar(0)), a, kGlyphFlags, pixel,
                        glyphAlpha);
    }
}

} // namespace varnel
