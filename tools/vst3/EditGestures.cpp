/*
 * Keeps one host gesture open at a time and closes it before another parameter's edit begins.
 */
#include "EditGestures.h"

#include "ComObject.h"

namespace varnel::vst3 {

void EditGestures::Edit(v3_param_id id, double normalised) {
    if (open_ && id_ != id)
        End();
    if (!handler_)
        return;
    const auto& table = Methods<v3_component_handler>(handler_);
    if (!open_) {
        table.begin_edit(handler_, id);
        open_ = true;
        id_ = id;
    }
    table.perform_edit(handler_, id, normalised);
}

void EditGestures::Tick(bool mouseHeld) {
    if (!mouseHeld)
        End();
}

void EditGestures::End() {
    if (!open_)
        return;
    // Cleared before the host is called, so an End that re-enters from end_edit does not send it
    // twice.
    open_ = false;
    if (handler_)
        Methods<v3_component_handler>(handler_).end_edit(handler_, id_);
}

} // namespace varnel::vst3
