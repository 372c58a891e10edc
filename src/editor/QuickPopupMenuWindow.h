#pragma once

#include "editor/QuickMenuProp.h"
#include "framework/Form.h"
#include "framework/MenuItem.h"

#include <vector>

namespace varnel {

class TQuickPopupMenu;

enum class TMenuEntryKind { Item, Separator, Header };

// Where one visible item of a menu window sits and how it is animated.
struct TMenuEntryLayout {
    TMenuItem* item = nullptr;
    Rect rect; // client coordinates before scrolling
    int column = 0;
    TMenuEntryKind kind = TMenuEntryKind::Item;
    bool selectable = false; // enabled and not a line or header
    double hotLevel = 0;     // 0 .. 1.75 x; the caption shifts right by it
    double flash = 0;        // 1 when chosen, fading
};

// The owner-drawn window that shows the items of one menu level: a borderless popup that
// never takes the focus, painted into its bitmap with the toolkit's fonts. It lays the items
// out, tracks the hot item and animates it; keys and clicks reach it through the menu's loop.
class TQuickPopupMenuWindow : public TForm {
public:
    TQuickPopupMenuWindow(TQuickPopupMenu* menu, TMenuItem& parentItem, const TQuickMenuProp& prop,
                          int level = 0);
    ~TQuickPopupMenuWindow() override;

    TQuickPopupMenu* Menu() const { return menu_; }
    TMenuItem& ParentItem() const { return *parentItem_; }
    int Level() const { return level_; }
    TQuickMenuProp& Prop() { return prop_; }

    // Lays the visible items out in columns no taller than the work area, and sizes the
    // window; a scroll bar takes the bottom when the columns are wider than the work area.
    void ComputeLayout(const Rect& workArea);
    // Puts the top-left corner at `screen`, then moves the window into the work area.
    void PlaceAt(Point screen, const Rect& workArea);

    const std::vector<TMenuEntryLayout>& Entries() const { return entries_; }
    int ColumnCount() const { return columnCount_; }
    bool ScrollBarShown() const { return scrollMax_ > 0; }
    int ScrollX() const { return scrollX_; }
    int ScrollMax() const { return scrollMax_; }
    void SetScrollX(int x);
    // The scroll bar's rectangle in client coordinates; empty when it is hidden.
    Rect ScrollBarRect() const;
    // An entry's rectangle as shown, in client coordinates.
    Rect EntryRect(int index) const;

    int HotIndex() const { return hot_; }
    TMenuItem* HotItem() const;
    // -1 makes no item hot. The old and new rows repaint, and the hot level starts to rise.
    void SetHotIndex(int index);
    // The selectable entry under a client point; -1 when none.
    int SelectableAt(Point client) const;
    // The next selectable entry from `from` in steps of `step` (+1 or -1), wrapping around;
    // from -1 the first (or, stepping back, the last). -1 when there is none.
    int NextSelectable(int from, int step) const;
    // The selectable entry nearest in height in the neighbouring column; -1 when none.
    int InNeighbourColumn(int from, int direction) const;
    // Scrolls the columns so that the entry shows.
    void ScrollIntoView(int index);

    void Flash(int index);
    // One animation frame with this time step; true while anything still moves.
    bool Animate(int elapsedMs);
    bool Animating() const;

    // Draws the whole menu; the target's origin is the window's top-left corner.
    void PaintMenu(TDIB& target);

protected:
    void CreateParams(platform::WindowCreateInfo& info) override;
    void PaintWindow(TDIB& target) override;

private:
    void InvalidateEntry(int index);
    void StartAnimation();
    void PaintEntry(TDIB& target, int index, const Rect& shown);
    double SlideFraction(int index) const;

    TQuickPopupMenu* menu_ = nullptr;
    TMenuItem* parentItem_ = nullptr;
    int level_ = 0;
    TQuickMenuProp prop_;
    std::vector<TMenuEntryLayout> entries_;
    std::vector<int> columnLeft_; // client x of each column before scrolling
    int columnCount_ = 0;
    int gutter_ = 0;
    int arrowColumn_ = 0;
    int contentBottom_ = 0; // where the scroll bar starts
    int scrollX_ = 0;
    int scrollMax_ = 0;
    int hot_ = -1;
    double slide_ = 0;
    bool animating_ = false;
};

} // namespace varnel
