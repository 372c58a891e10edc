#pragma once

#include "controls/CustomSelector.h"
#include "controls/OptionSet.h"
#include "framework/Events.h"

#include <cstdint>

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
// FIXME: no cell rectangles, cell cache, selection by mouse or animation yet (the paint-box
// selector issue).
class TNoPaintSelector : public TCustomSelector {
public:
    explicit TNoPaintSelector(TComponent* owner = nullptr);

    std::int32_t NumCols() const { return numCols_; }
    void SetNumCols(std::int32_t v);
    std::int32_t NumRows() const { return numRows_; }
    void SetNumRows(std::int32_t v);
    TSelectorOptions Options() const { return options_; }
    virtual void SetOptions(TSelectorOptions options);

    // Paints the background.
    TNotifyEvent OnPaint;

protected:
    virtual void UpdateCells();

private:
    std::int32_t numCols_ = 3;
    std::int32_t numRows_ = 3;
    TSelectorOptions options_;
};

} // namespace varnel
