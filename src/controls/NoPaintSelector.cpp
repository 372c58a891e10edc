#include "controls/NoPaintSelector.h"

namespace varnel {

TNoPaintSelector::TNoPaintSelector(TComponent* owner) : TCustomSelector(owner) {
    UpdateCells();
}

void TNoPaintSelector::SetNumCols(std::int32_t v) {
    numCols_ = v;
    UpdateCells();
}

void TNoPaintSelector::SetNumRows(std::int32_t v) {
    numRows_ = v;
    UpdateCells();
}

void TNoPaintSelector::SetOptions(TSelectorOptions options) {
    options_ = options;
    UpdateCells();
}

void TNoPaintSelector::UpdateCells() {
    if (!options_.Contains(TSelectorOption::seNoAutoMax))
        SetMax(numCols_ * numRows_ - 1);
}

} // namespace varnel
