#pragma once

#include "controls/CustomSelector.h"
#include "controls/OptionSet.h"
#include "framework/Events.h"

#include <cstdint>
#include <string>
#include <vector>

namespace varnel {

enum class TSelectorOption {
    seCanSlide,
    seNoAutoMax,
    seAnimate,
    seEndless,
    seAltOrder,
    seMustFit,
    seCacheCellRect,
    seMultiImage
};
using TSelectorOptions = TOptionSet<TSelectorOption>;

// A grid of NumCols x NumRows cells, one value each; unless seNoAutoMax the grid decides Max.
// A click selects the cell under the mouse; a selector of exactly two values toggles wherever
// it is clicked. With seAnimate the cells' levels glide towards the selection.
class TNoPaintSelector : public TCustomSelector {
public:
    // A cell of the cache: its rectangle and its level (1 selected .. 0).
    struct TCell {
        Rect rect;
        float level = 0;
    };

    explicit TNoPaintSelector(TComponent* owner = nullptr);

    std::int32_t NumCols() const { return numCols_; }
    void SetNumCols(std::int32_t v);
    std::int32_t NumRows() const { return numRows_; }
    void SetNumRows(std::int32_t v);
    TSelectorOptions Options() const { return options_; }
    virtual void SetOptions(TSelectorOptions options);
    std::int32_t CellWidth() const { return cellWidth_; }
    std::int32_t CellHeight() const { return cellHeight_; }

    // One line per value, from Min; shown as the hint of the cell under the mouse.
    const std::vector<std::u16string>& Hints() const { return hints_; }
    void SetHints(std::vector<std::u16string> hints) { hints_ = std::move(hints); }

    // The rectangle of the cell of a value, client coordinates.
    Rect CellRect(std::int32_t index) const;
    // The value of the cell under a point; -1 when none.
    std::int32_t CellAt(Point p) const;
    // The cell's level: from the cache when there is one, else 1 for the value and 0 others.
    float CellLevel(std::int32_t index) const;
    bool HasCellCache() const { return !cache_.empty(); }

    // Wraps with seEndless, else clamps; animated with seAnimate.
    void ChangeValue(std::int32_t v, bool notify) override;

    void SetBounds(int left, int top, int width, int height) override;

    // Paints the background.
    TNotifyEvent OnPaint;

protected:
    virtual void UpdateCells();

    void Loaded() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool DoMouseWheel(TShiftState shift, int delta, Point mousePos) override;

private:
    static void AnimationFrame(void* object, std::uintptr_t, std::uintptr_t, std::uintptr_t);

    void HandleCell(std::int32_t index, bool select);
    void InvalidateCell(std::int32_t index);
    void SetCellLevel(std::int32_t index, float level);
    bool Animates() const;
    // One frame of the levels' glide; false once all have settled.
    bool StepLevels();
    std::int32_t Count() const { return Max() - Min() + 1; }

    std::int32_t numCols_ = 3;
    std::int32_t numRows_ = 3;
    std::int32_t cellWidth_ = 1;
    std::int32_t cellHeight_ = 1;
    TSelectorOptions options_;
    std::vector<std::u16string> hints_;
    // One entry per value Min..Max with seAnimate or seCacheCellRect; empty otherwise.
    std::vector<TCell> cache_;
};

} // namespace varnel
