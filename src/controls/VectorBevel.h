#pragma once

#include "controls/QuickGraphicControl.h"

namespace varnel {

enum class TVectorBevelStyle {
    VB_Single,
    VB_OpaqueSingle,
    VB_Plain,
    VB_ShadowSplit_Up,
    VB_ShadowSplit_Down,
    VB_PlainRounded,
    VB_OpaqueDouble,
    VB_OpaqueDoubleRounded,
    VB_OpaqueSingleRounded,
    VB_PlainRoundedTop,
    VB_PlainRoundedBottom,
    VB_PlainRoundedGradient
};

// A background plate behind a group of controls, in Color. Clicks pass through it to what lies
// beneath; only VB_Plain covers its rectangle completely and is opaque.
class TVectorBevel : public TQuickGraphicControl {
public:
    explicit TVectorBevel(TComponent* owner = nullptr);

    TVectorBevelStyle Style() const { return style_; }
    void SetStyle(TVectorBevelStyle v);

    void Paint() override;

private:
    TVectorBevelStyle style_ = TVectorBevelStyle::VB_OpaqueSingle;
};

} // namespace varnel
