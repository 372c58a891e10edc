#include "controls/VectorBevel.h"

namespace varnel {

TVectorBevel::TVectorBevel(TComponent* owner) : TControl(owner) {}

} // namespace varnel
