#pragma once

#include "controls/DisabledFade.h"
#include "controls/QuickWinControl.h"

namespace varnel {

// A windowed toolkit control with the disabled fade of the windowless ones.
class TQuickCustomControl : public TQuickWinControl {
public:
    explicit TQuickCustomControl(TComponent* owner = nullptr) : TQuickWinControl(owner) {}
    ~TQuickCustomControl() override;

    float FadeLevel() const { return fade_.Level(); }
    void StartDisabledFade(bool towardsDisabled);
    virtual void FadeStep();

private:
    static void FadeFrame(void* object, std::uintptr_t, std::uintptr_t, std::uintptr_t);

    TDisabledFade fade_;
};

} // namespace varnel
