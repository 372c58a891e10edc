#pragma once

namespace varnel {

// The level of a control's fade towards its disabled look: 0 normal, ±1 fully shown disabled.
// A level of 0 or more moves towards shown-disabled (reaching 1 in 600 ms), a negative one
// back towards normal (reaching 0 in 300 ms); the paint alpha follows the magnitude.
class TDisabledFade {
public:
    static constexpr int kToDisabledMs = 600;
    static constexpr int kToNormalMs = 300;

    float Level() const { return level_; }
    // Turns the fade's direction, keeping how far it got; false when already there.
    bool Start(bool towardsDisabled);
    // One frame whose decay factor (support::DecayFactor of the direction's time) is given.
    // True while the fade has further to go.
    bool Step(double decay);
    // 256 - rnd(|level| x 156): 100 when fully shown disabled.
    int PaintAlpha() const;
    bool TowardsDisabled() const { return level_ >= 0; }
    int DurationMs() const { return TowardsDisabled() ? kToDisabledMs : kToNormalMs; }

private:
    float level_ = 0.0f;
};

} // namespace varnel
