#pragma once

#include "framework/Control.h"

namespace varnel {

// Base of plug-in editor forms: a borderless form that is never shown itself and only owns the
// editor's controls; its panel is what moves into the host's window.
class TPluginSupportForm : public TControl {
public:
    TPluginSupportForm() : TControl(nullptr) {}
};

} // namespace varnel
