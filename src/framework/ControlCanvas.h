#pragma once

namespace varnel {

class TControl;
class TDIB;

// What a control paints on. The bitmap is set only while the control paints, with its origin
// at the control's top-left corner and its clip on what needs painting; a toolkit canvas adds
// its own state on top.
class TControlCanvas {
public:
    explicit TControlCanvas(TControl& control) : control_(control) {}
    virtual ~TControlCanvas() = default;
    TControlCanvas(const TControlCanvas&) = delete;
    TControlCanvas& operator=(const TControlCanvas&) = delete;

    TControl& Control() const { return control_; }
    TDIB* Target() const { return target_; }
    void SetTarget(TDIB* target) { target_ = target; }

private:
    TControl& control_;
    TDIB* target_ = nullptr;
};

} // namespace varnel
