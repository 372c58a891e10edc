#pragma once

#include "controls/QuickGraphicControl.h"
#include "framework/Events.h"

#include <cstdint>
#include <limits>

namespace varnel {

enum class THighVisibilityMode { HV_Off, HV_Always, HV_OnDown };

// A control that holds an integer value within Min..Max. The value the control shows is always
// clamped; what the engine stores is not (the engine never tests ranges).
class TCustomSelector : public TQuickGraphicControl {
public:
    // DefaultValue meaning "no default".
    static constexpr std::int32_t kNoDefault = std::numeric_limits<std::int32_t>::max();

    explicit TCustomSelector(TComponent* owner = nullptr) : TQuickGraphicControl(owner) {}

    std::int32_t Min() const { return min_; }
    std::int32_t Max() const { return max_; }
    std::int32_t Value() const { return value_; }
    std::int32_t DefaultValue() const { return defaultValue_; }
    bool HasDefault() const { return defaultValue_ != kNoDefault; }

    virtual void SetDefaultValue(std::int32_t v) { defaultValue_ = v; }
    // Index 0 sets Min, 1 sets Max. Setting a bound never clamps the current value.
    virtual void SetRangeBound(int index, std::int32_t bound);
    void SetMin(std::int32_t v) { SetRangeBound(0, v); }
    void SetMax(std::int32_t v) { SetRangeBound(1, v); }
    // The property writer: never fires OnChange. While loading the value is kept as given,
    // whatever order the bounds arrive in, and clamped once loading is done.
    void SetValue(std::int32_t v);

    // Read only by the buttons' painting.
    THighVisibilityMode HighVisibility() const { return highVisibility_; }
    virtual void SetHighVisibility(THighVisibilityMode mode) { highVisibility_ = mode; }

    // Clamps to Min, then to Max; fires OnChange only for a real change with notify set.
    virtual void ChangeValue(std::int32_t v, bool notify);
    virtual void ResetToDefault();

    void Loaded() override;

    TNotifyEvent OnChange;
    TNotifyEvent OnRelease;

protected:
    std::int32_t value_ = 0;

private:
    std::int32_t min_ = 0;
    std::int32_t max_ = 65536;
    std::int32_t defaultValue_ = kNoDefault;
    THighVisibilityMode highVisibility_ = THighVisibilityMode::HV_OnDown;
};

} // namespace varnel
