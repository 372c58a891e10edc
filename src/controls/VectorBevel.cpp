#include "controls/VectorBevel.h"

namespace varnel {

TVectorBevel::TVectorBevel(TComponent* owner) : TQuickGraphicControl(owner) {}

} // namespace varnel
