#include "controls/PaintBoxSelector.h"

namespace varnel {

TPaintBoxSelector::TPaintBoxSelector(TComponent* owner) : TNoPaintSelector(owner) {}

} // namespace varnel
