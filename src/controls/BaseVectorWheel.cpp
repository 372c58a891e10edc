#include "controls/BaseVectorWheel.h"

namespace varnel {

TBaseVectorWheel::TBaseVectorWheel(TComponent* owner) : TCustomWheel(owner) {}

} // namespace varnel
