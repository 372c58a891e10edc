/*
 * Keeps a wheel's ruler ticks, the pauses derived from them and the layout in step with property
 * changes. A new step count rebuilds the ticks and then the pauses, and SetPauses passes the
 * values to the base wheel and reruns the layout. Loading repeats that chain in the same order,
 * because UpdatePauses reads the ticks and may move them.
 */
#include "controls/BaseVectorWheel.h"

#include "graphics/DIB.h"
#include "graphics/VectorContext.h"

#include <cmath>

namespace varnel {

TBaseVectorWheel::TBaseVectorWheel(TComponent* owner) : TCustomWheel(owner) {
    RebuildRuler();
}

void TBaseVectorWheel::SetVectorOptions(TVectorWheelOptions v) {
    vectorOptions_ = v;
    UpdateLayout();
    Invalidate();
}

void TBaseVectorWheel::SetRulerBigSteps(std::int32_t v) {
    rulerBigSteps_ = v;
    RebuildRuler();
    UpdatePauses();
}

void TBaseVectorWheel::SetRulerSmallSteps(std::int32_t v) {
    rulerSmallSteps_ = v;
    RebuildRuler();
    UpdatePauses();
}

void TBaseVectorWheel::RebuildRuler() {
    ticks_.clear();
    const int big = rulerBigSteps_;
    if (big < 1 && rulerSmallSteps_ < 1)
        return;
    const int small = std::max(rulerSmallSteps_, 1);
    // With 8 big and 4 small steps n is 32: 33 ticks, both ends included, every fourth one big.
    // Without big steps the small count alone divides the travel.
    const int n = small * (big >= 1 ? big : 1);
    for (int i = 0; i <= n; ++i) {
        const bool isBig = big >= 1 && i % small == 0;
        ticks_.push_back({static_cast<float>(static_cast<double>(i) / n), isBig ? -1.0f : 1.0f});
    }
}

void TBaseVectorWheel::UpdatePauses() {
    using WO = TWheelOption;
    const bool all = HasOption(WO::wwRulerPauses_Small);
    if (!all && !HasOption(WO::wwRulerPauses)) {
        Invalidate();
        return;
    }
    const bool endless = HasOption(WO::wwEndless);
    // An endless wheel has one more step, from Max back to Min: 0..127 spans 128, so eight big
    // steps fall on 16, 32 and so on.
    const double span = static_cast<double>(Max()) + (endless ? 1 : 0) - Min();
    std::vector<std::int32_t> pauses;
    for (TRulerTick& tick : ticks_) {
        if (!all && tick.size >= 0)
            continue;
        const auto v = static_cast<std::int32_t>(Min() + std::nearbyint(tick.position * span));
        if ((v > Min() || endless) && v < Max()) {
            pauses.push_back(v);
            // Moves the tick onto its rounded pause: on 0..100 a tick at 0.125 gives 12 and moves
            // to 0.12.
            if (span > 0)
                tick.position = static_cast<float>((v - Min()) / span);
        }
    }
    SetPauses(std::move(pauses));
}

void TBaseVectorWheel::SetRailColor(TColor v) {
    railColor_ = v;
    Invalidate();
}

void TBaseVectorWheel::SetRailRingColor(TColor v) {
    railRingColor_ = v;
    Invalidate();
}

void TBaseVectorWheel::SetPauses(std::vector<std::int32_t> values) {
    TCustomWheel::SetPauses(std::move(values));
    UpdateLayout();
}

void TBaseVectorWheel::SetPressed(bool pressed) {
    TCustomWheel::SetPressed(pressed);
    Invalidate();
}

void TBaseVectorWheel::Loaded() {
    TCustomWheel::Loaded();
    RebuildRuler();
    UpdatePauses();
    UpdateLayout();
}

void TBaseVectorWheel::Resize() {
    TCustomWheel::Resize();
    UpdateLayout();
}

void TBaseVectorWheel::ChangeScale(int m, int d) {
    TCustomWheel::ChangeScale(m, d);
    UpdateLayout();
}

void TBaseVectorWheel::PrepareVectorContext(TDIB& target, PixelModel model) {
    target.SyncVectorTransform();
    if (model == PixelModel::Centres)
        target.VectorContext().Translate(0.5, 0.5);
    // The clip stays as it was; the call hands it to the vector context.
    target.SetClipRect(target.GetClipRect(), VectorSync::Yes);
}

} // namespace varnel
