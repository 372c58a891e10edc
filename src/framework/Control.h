#pragma once

#include "framework/Component.h"

#include <string>
#include <vector>

namespace varnel {

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A visible element with bounds inside a parent control. Children are listed in creation
// order, which is also their z order (first = bottom).
class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner = nullptr) : TComponent(owner) {}
    ~TControl() override;

    void SetBounds(int left, int top, int width, int height);
    const Rect& Bounds() const { return bounds_; }

    void SetParent(TControl* parent);
    TControl* Parent() const { return parent_; }
    const std::vector<TControl*>& Children() const { return children_; }

    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool Enabled() const { return enabled_; }

    std::u16string Hint;

private:
    Rect bounds_;
    TControl* parent_ = nullptr;
    std::vector<TControl*> children_;
    bool enabled_ = true;
};

} // namespace varnel
