#pragma once

#include "editor/WPControl.h"

namespace varnel {

// The panel that fills a plug-in editor form: the composition root of the editor's controls
// and the window that moves into the host's window.
class TWPControlForm : public TWPControl {
public:
    explicit TWPControlForm(TComponent* owner = nullptr);
};

} // namespace varnel
