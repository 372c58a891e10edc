/*
 * The sign of one float holds the fade's direction, so Start reverses a running fade by negating
 * it: 0.25 becomes -0.25 and Step eases on from there.
 */
#include "controls/DisabledFade.h"

#include <cmath>

namespace varnel {

bool TDisabledFade::Start(bool towardsDisabled) {
    if (towardsDisabled == TowardsDisabled())
        return towardsDisabled ? level_ < 1.0f : true;
    level_ = -level_;
    return level_ != 0.0f;
}

bool TDisabledFade::Step(double decay) {
    if (level_ >= 0) {
        level_ = static_cast<float>((level_ - 1.0) * decay + 1.0);
        // Decay alone only approaches 1, so the last stretch snaps to it and ends the fade.
        if (level_ >= 0.99358974f) {
            level_ = 1.0f;
            return false;
        }
        return true;
    }
    level_ = static_cast<float>(level_ * decay);
    if (level_ >= -0.00641026f) {
        level_ = 0.0f;
        return false;
    }
    return true;
}

int TDisabledFade::PaintAlpha() const {
    return 256 - static_cast<int>(std::nearbyint(std::fabs(level_) * 156.0));
}

} // namespace varnel
