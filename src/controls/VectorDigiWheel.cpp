#include "controls/VectorDigiWheel.h"

#include "platform/Cursor.h"

namespace varnel {

TVectorDigiWheel::TVectorDigiWheel(TComponent* owner) : TCustomWheel(owner) {
    SetQuickFlags(QuickFlags() | qf::NoFlicker | qf::BitmapOnly | qf::Transparent);
    SetCursor(platform::cursor::SizeNS);
}

} // namespace varnel
