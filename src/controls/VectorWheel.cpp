#include "controls/VectorWheel.h"

namespace varnel {

// FIXME: also NoFlicker and Transparent once the control base has its quick flags.
TVectorWheel::TVectorWheel(TComponent* owner) : TBaseVectorWheel(owner) {}

} // namespace varnel
