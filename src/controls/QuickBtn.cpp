#include "controls/QuickBtn.h"

namespace varnel {

TQuickBtn::TQuickBtn(TComponent* owner) : TCustomQuickBtn(owner) {}

} // namespace varnel
