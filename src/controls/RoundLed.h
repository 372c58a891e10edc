#pragma once

#include "framework/Color.h"

namespace varnel {

class TDIB;

// The colours of the round lamp.
struct TRoundLedColours {
    TColor off = 4933697;
    TColor on = 2642152;
    TColor gloss = 14745599;
    // The dark ring around the lamp; clNone derives it from the lamp's colour.
    TColor ring = clNone;
};

// A glowing round lamp centred on (cx, cy) with the given diameter; amount 0 is off, 256 fully
// lit. lineWidth is the display's line width. The check of the vector check box and the lamps
// of the editor's filter-position selector.
void PaintRoundLed(TDIB& target, float cx, float cy, float diameter, int amount,
                   const TRoundLedColours& colours, int lineWidth);

} // namespace varnel
