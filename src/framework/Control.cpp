#include "framework/Control.h"

#include "framework/Application.h"

#include <algorithm>

namespace varnel {

TControl::~TControl() {
    TApplication::Instance().ControlDestroyed(this);
    SetParent(nullptr);
    for (TControl* child : children_)
        child->parent_ = nullptr;
}

void TControl::SetBounds(int left, int top, int width, int height) {
    bounds_ = {left, top, width, height};
}

void TControl::SetParent(TControl* parent) {
    if (parent == parent_)
        return;
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_)
        parent_->children_.push_back(this);
}

} // namespace varnel
