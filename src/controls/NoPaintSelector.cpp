/*
 * Maps a grid of cells to the values Min..Max and turns mouse and wheel input into value changes.
 * Changes of grid, options or size run UpdateCells, which rebuilds the cache, where the entry for
 * value v sits at v - Min(). A mouse event finds its cell with CellAt and passes it to HandleCell,
 * which shows the hint and, when selecting, calls ChangeValue. That either switches the levels of
 * two cells at once or registers a frame callback, and StepLevels then moves the cached levels
 * frame by frame until they rest.
 */
#include "controls/NoPaintSelector.h"

#include "controls/AnimationSettings.h"
#include "framework/Application.h"
#include "framework/HintText.h"
#include "support/AnimationTimer.h"

#include <algorithm>
#include <cmath>

namespace varnel {

namespace {

using SO = TSelectorOption;

// A decaying level only creeps up on its end value, so from 1/2048 away it is snapped there;
// without this StepLevels would go on asking for frames.
constexpr float kSettledOn = 0.99951171875f;
constexpr float kSettledOff = 0.00048828125f;

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
int Rnd(double v) {
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

TNoPaintSelector::TNoPaintSelector(TComponent* owner) : TCustomSelector(owner) {
    UpdateCells();
}

void TNoPaintSelector::SetNumCols(std::int32_t v) {
    numCols_ = std::max(v, 1);
    UpdateCells();
}

void TNoPaintSelector::SetNumRows(std::int32_t v) {
    numRows_ = std::max(v, 1);
    UpdateCells();
}

void TNoPaintSelector::SetOptions(TSelectorOptions options) {
    options_ = options;
    UpdateCells();
}

void TNoPaintSelector::SetBounds(int left, int top, int width, int height) {
    const bool resized = width != Width() || height != Height();
    TCustomSelector::SetBounds(left, top, width, height);
    if (resized)
        UpdateCells();
}

void TNoPaintSelector::UpdateCells() {
    // The default 3 x 3 grid gives Max 8. Min stays as it is, so the values match the cells one to
    // one only when Min is 0.
    if (!options_.Contains(SO::seNoAutoMax))
        SetMax(numCols_ * numRows_ - 1);
    // At least 1, because CellAt divides by these. The division drops the remainder: 100 pixels in
    // 3 columns make cells of 33 and leave a strip of 1 pixel at the right.
    cellWidth_ = std::max(1, Width() / numCols_);
    cellHeight_ = std::max(1, Height() / numRows_);
    cache_.clear();
    // A rebuild sets the levels straight to 1 or 0, so a glide under way ends here and its next
    // frame finds nothing left to move.
    if ((options_.Contains(SO::seAnimate) || options_.Contains(SO::seCacheCellRect)) &&
        Count() > 0) {
        cache_.resize(static_cast<std::size_t>(Count()));
        for (std::int32_t v = Min(); v <= Max(); ++v)
            cache_[static_cast<std::size_t>(v - Min())] = {CellRect(v), v == Value() ? 1.0f : 0.0f};
    }
    Invalidate();
}

void TNoPaintSelector::Loaded() {
    TCustomSelector::Loaded();
    // The cache was made before the value arrived.
    UpdateCells();
}

// Works from the value itself, not from its distance to Min. With 3 columns and 2 rows, index 4 is
// column 1, row 1; with seAltOrder, which counts down the columns, it is column 2, row 0.
Rect TNoPaintSelector::CellRect(std::int32_t index) const {
    const bool alt = options_.Contains(SO::seAltOrder);
    const std::int32_t column = alt ? index / numRows_ : index % numCols_;
    const std::int32_t row = alt ? index % numRows_ : index / numCols_;
    // Each edge is rounded from the full size, so neighbours share it and no strip is left: 100
    // pixels in 3 columns put the edges at 0, 33, 67 and 100.
    if (options_.Contains(SO::seMustFit)) {
        const double w = Width();
        const double h = Height();
        return {Rnd(column * w / numCols_), Rnd(row * h / numRows_),
                Rnd((column + 1) * w / numCols_), Rnd((row + 1) * h / numRows_)};
    }
    return {column * cellWidth_, row * cellHeight_, (column + 1) * cellWidth_,
            (row + 1) * cellHeight_};
}

// With a cache the rectangles are searched, and a point in the strip beside the cells yields -1.
// Without one the cell is computed and clamped to the grid, so the same point counts as the last
// column or row.
std::int32_t TNoPaintSelector::CellAt(Point p) const {
    if (!cache_.empty()) {
        const Point inside{std::clamp(p.x, 0, std::max(Width() - 1, 0)),
                           std::clamp(p.y, 0, std::max(Height() - 1, 0))};
        for (std::size_t i = 0; i < cache_.size(); ++i) {
            if (cache_[i].rect.Contains(inside))
                return Min() + static_cast<std::int32_t>(i);
        }
        return -1;
    }
    const bool fit = options_.Contains(SO::seMustFit);
    const auto floorDiv = [](double a) { return static_cast<std::int32_t>(std::floor(a)); };
    // At width 100 with 3 columns, x = 50 gives 1.5 and so column 1.
    std::int32_t column = fit && Width() > 0 ? floorDiv(double(p.x) * numCols_ / Width())
                                             : floorDiv(double(p.x) / cellWidth_);
    std::int32_t row = fit && Height() > 0 ? floorDiv(double(p.y) * numRows_ / Height())
                                           : floorDiv(double(p.y) / cellHeight_);
    column = std::clamp(column, 0, numCols_ - 1);
    row = std::clamp(row, 0, numRows_ - 1);
    return options_.Contains(SO::seAltOrder) ? column * numRows_ + row : row * numCols_ + column;
}

float TNoPaintSelector::CellLevel(std::int32_t index) const {
    if (!cache_.empty() && index >= Min() && index <= Max())
        return cache_[static_cast<std::size_t>(index - Min())].level;
    return index == Value() ? 1.0f : 0.0f;
}

void TNoPaintSelector::InvalidateCell(std::int32_t index) {
    if (options_.Contains(SO::seMultiImage))
        Invalidate();
    else
        InvalidateRect(CellRect(index));
}

// Repaints even without a cache, since CellLevel then follows Value().
void TNoPaintSelector::SetCellLevel(std::int32_t index, float level) {
    if (index >= Min() && index <= Max() && !cache_.empty())
        cache_[static_cast<std::size_t>(index - Min())].level = level;
    InvalidateCell(index);
}

bool TNoPaintSelector::Animates() const {
    return options_.Contains(SO::seAnimate) && !cache_.empty() && AnimationLevel() > 0 && Showing();
}

void TNoPaintSelector::ChangeValue(std::int32_t v, bool notify) {
    if (options_.Contains(SO::seEndless) && Count() > 0) {
        // With Min 0 and Max 8, 9 wraps to 0 and -1 to 8.
        while (v < Min())
            v += Count();
        while (v > Max())
            v -= Count();
    } else {
        // The inner max keeps the bounds in order when Max is below Min, as std::clamp requires.
        v = std::clamp(v, Min(), std::max(Min(), Max()));
    }
    if (v == Value())
        return;
    // Only the value changes here. StepLevels reads Value() on each frame, so a further change in
    // mid-glide just redirects the levels from where they stand.
    if (Animates()) {
        value_ = v;
        if (notify && OnChange)
            OnChange(*this);
        support::RegisterFrameCallback({&TNoPaintSelector::AnimationFrame, this}, false);
        return;
    }
    SetCellLevel(Value(), 0.0f);
    value_ = v;
    if (notify && OnChange)
        OnChange(*this);
    // Value() is read again because OnChange may have picked another value, whose cell must then
    // be the lit one.
    SetCellLevel(Value(), 1.0f);
}

void TNoPaintSelector::AnimationFrame(void* object, std::uintptr_t, std::uintptr_t,
                                      std::uintptr_t) {
    auto& self = *static_cast<TNoPaintSelector*>(object);
    if (!self.StepLevels())
        support::UnregisterFrameCallback({&TNoPaintSelector::AnimationFrame, &self});
}

// With a factor of 0.5 the selected cell goes 0, 0.5, 0.75 and the others 1, 0.5, 0.25; the
// eleventh step comes within 1/2048 and snaps.
bool TNoPaintSelector::StepLevels() {
    const double towardsOn = support::DecayFactor(150);
    const double towardsOff = support::DecayFactor(450);
    bool moving = false;
    for (std::size_t i = 0; i < cache_.size(); ++i) {
        float& level = cache_[i].level;
        const std::int32_t index = Min() + static_cast<std::int32_t>(i);
        const float before = level;
        if (index == Value()) {
            level = static_cast<float>((level - 1.0) * towardsOn + 1.0);
            if (level >= kSettledOn)
                level = 1.0f;
        } else {
            level = static_cast<float>(level * towardsOff);
            if (level <= kSettledOff)
                level = 0.0f;
        }
        if (level != before)
            InvalidateCell(index);
        // The exact comparison works because settled levels are assigned exactly 0 or 1.
        moving = moving || (level != 0.0f && level != 1.0f);
    }
    return moving;
}

void TNoPaintSelector::HandleCell(std::int32_t index, bool select) {
    const std::int32_t line = std::clamp(index, Min(), std::max(Min(), Max())) - Min();
    // A cell index of -1 shows no hint, although the clamp above has made a valid line of it.
    if (index >= 0 && line >= 0 && line < static_cast<std::int32_t>(hints_.size())) {
        std::u16string text = Hint();
        if (!text.empty())
            text += u": ";
        text += hints_[static_cast<std::size_t>(line)];
        TApplication& application = TApplication::Instance();
        application.SetHintControl(this);
        application.SetHint(std::u16string(LongHint(text)));
    }
    if (!select)
        return;
    // The index is ignored, so even a click outside the cells toggles. Sliding selectors are left
    // out: a drag calls this on every move and would flip the value back and forth.
    if (Max() == Min() + 1 && !options_.Contains(SO::seCanSlide)) {
        // Two values: any click goes to the other one.
        ChangeValue(Value() == Min() ? Max() : Min(), true);
        return;
    }
    // Cells beyond Max, possible with seNoAutoMax, are ignored here; ChangeValue would clamp or
    // wrap them.
    if (index >= Min() && index <= Max())
        ChangeValue(index, true);
}

void TNoPaintSelector::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomSelector::MouseDown(button, shift, x, y);
    if (button == TMouseButton::mbRight && PopupMenu())
        return;
    const bool reset = button == TMouseButton::mbMiddle || (shift & ss::Alt) != 0;
    // A reset finishes the click at once, so the release is run here and the capture dropped.
    // Without a default value the click selects a cell as usual.
    if (reset && DefaultValue() != kNoDefault) {
        ResetToDefault();
        MouseUp(button, shift, x, y);
        SetMouseCapture(false);
        return;
    }
    HandleCell(CellAt({x, y}), true);
    // MouseMove selects only while the mouse is captured, so dragging with another button needs
    // this.
    if (button != TMouseButton::mbLeft)
        SetMouseCapture(true);
}

void TNoPaintSelector::MouseMove(TShiftState shift, int x, int y) {
    TCustomSelector::MouseMove(shift, x, y);
    const bool slides = options_.Contains(SO::seCanSlide);
    if (Count() <= 2 && !slides)
        return;
    // A drag with the right button selects even without seCanSlide; other moves just update the
    // hint.
    const bool dragging = MouseCapture() && ((shift & ss::Right) != 0 || slides);
    HandleCell(CellAt({x, y}), dragging);
}

void TNoPaintSelector::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomSelector::MouseUp(button, shift, x, y);
    SetMouseCapture(false);
}

bool TNoPaintSelector::DoMouseWheel(TShiftState shift, int delta, Point mousePos) {
    if (TCustomSelector::DoMouseWheel(shift, delta, mousePos))
        return true;
    // The wheel is swallowed while any control holds the mouse, so it can't change the value
    // during a drag.
    if (CaptureControl() != nullptr)
        return true;
    // Wheel up lowers the value: from 4 to 3, or to 2 with Shift.
    int step = delta > 0 ? -1 : 1;
    if (shift & ss::Shift)
        step *= 2;
    ChangeValue(Value() + step, true);
    if (OnRelease)
        OnRelease(*this);
    return true;
}

} // namespace varnel
