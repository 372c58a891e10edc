#pragma once

#include "controls/OptionSet.h"
#include "framework/WinControl.h"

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
// FIXME: derives from TExtraQuickCustomControl once the control base lands.
// FIXME: no background fill, wallpaper, window frame, display-metrics scaling or key and wheel
// forwarding yet (the editor window issue).
class TWPControl : public TWinControl {
public:
    static constexpr std::int32_t kOpaqueFill = 256;

    explicit TWPControl(TComponent* owner = nullptr);

    TWPControlOptions Options() const { return options_; }
    void SetOptions(TWPControlOptions v) { options_ = v; }
    // Opacity of the background fill, kOpaqueFill = opaque.
    std::int32_t FillAlpha() const { return fillAlpha_; }
    void SetFillAlpha(std::int32_t v) { fillAlpha_ = v; }

    // FIXME: NoFlicker and Transparent become the quick flags of the control base once it
    // lands.
    bool NoFlicker() const { return noFlicker_; }
    void SetNoFlicker(bool on) { noFlicker_ = on; }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on) { transparent_ = on; }

private:
    TWPControlOptions options_;
    std::int32_t fillAlpha_ = kOpaqueFill;
    bool noFlicker_ = false;
    bool transparent_ = false;
};

} // namespace varnel
