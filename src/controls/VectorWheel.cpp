#include "controls/VectorWheel.h"

namespace varnel {

TVectorWheel::TVectorWheel(TComponent* owner) : TBaseVectorWheel(owner) {
    SetQuickFlags(QuickFlags() | qf::NoFlicker | qf::Transparent);
}

} // namespace varnel
