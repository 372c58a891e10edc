#pragma once

#include "Travesty.h"

namespace varnel::vst3 {

// Turns the editor's edits, which carry no gesture of their own, into the host's
// beginEdit/performEdit/endEdit: the first edit of a parameter begins a gesture, which ends when
// the user lets go (no window holds the mouse any more, seen on the view's timer) or moves on to
// another parameter. A wheel step or a menu choice, which holds no mouse, is a gesture of its
// own that ends at the next tick. [ui thread]
class EditGestures {
public:
    void SetHandler(v3_component_handler** handler) { handler_ = handler; }

    void Edit(v3_param_id id, double normalised);
    void Tick(bool mouseHeld);
    // Ends an open gesture, as when the editor goes away.
    void End();

private:
    v3_component_handler** handler_ = nullptr;
    bool open_ = false;
    v3_param_id id_ = 0;
};

} // namespace varnel::vst3
