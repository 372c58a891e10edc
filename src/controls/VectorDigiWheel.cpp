#include "controls/VectorDigiWheel.h"

#include "platform/Cursor.h"

namespace varnel {

// FIXME: also NoFlicker, bitmap-only and Transparent once the control base has its quick flags.
TVectorDigiWheel::TVectorDigiWheel(TComponent* owner) : TCustomWheel(owner) {
    SetCursor(platform::cursor::SizeNS);
}

} // namespace varnel
