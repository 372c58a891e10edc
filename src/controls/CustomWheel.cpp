#include "controls/CustomWheel.h"

namespace varnel {

TCustomWheel::TCustomWheel(TComponent* owner) : TCustomSelector(owner) {
    SetBounds(0, 0, 29, 29);
    SetMax(65536);
    SetParentColor(true);
}

} // namespace varnel
