#include "framework/Component.h"

namespace varnel {

TComponent::TComponent(TComponent* owner) : owner_(owner) {}

TComponent::~TComponent() {
    // Owned components go in reverse creation order, so later ones may still refer to earlier.
    while (!components_.empty())
        components_.pop_back();
}

} // namespace varnel
