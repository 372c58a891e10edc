#pragma once

#include "controls/ExtraQuickCustomControl.h"
#include "controls/OptionSet.h"

#include <cstdint>

namespace varnel {

enum class TWPControlOption {
    wpPlainBackground,
    wpNoFlickerSizing,
    wpWheelOnCapture,
    wpSnapChildren,
    wpNoBorderAnimOnShow,
    wpNoFocusAnim,
    wpNoGlass,
    wpNoBlur,
    wpNoMaximizedBorder,
    wpSnapHResize,
    wpSnapVResize,
    wpMovable,
    wpNoMoveFromClient
};
using TWPControlOptions = TOptionSet<TWPControlOption>;

// A windowed panel that holds toolkit controls and paints their background.
// FIXME: no background fill, wallpaper, window frame, display-metrics scaling or key and wheel
// forwarding yet (the editor window issue).
class TWPControl : public TExtraQuickCustomControl {
public:
    static constexpr std::int32_t kOpaqueFill = 256;

    explicit TWPControl(TComponent* owner = nullptr);

    TWPControlOptions Options() const { return options_; }
    void SetOptions(TWPControlOptions v) { options_ = v; }
    // Opacity of the background fill, kOpaqueFill = opaque.
    std::int32_t FillAlpha() const { return fillAlpha_; }
    void SetFillAlpha(std::int32_t v) { fillAlpha_ = v; }

private:
    TWPControlOptions options_;
    std::int32_t fillAlpha_ = kOpaqueFill;
};

} // namespace varnel
