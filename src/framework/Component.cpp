#include "framework/Component.h"

#include <algorithm>

namespace varnel {

TComponent::TComponent(TComponent* owner) : owner_(owner) {}

TComponent::~TComponent() {
    destroying_ = true;
    // Owned components go in reverse creation order, so later ones may still refer to earlier.
    while (!components_.empty()) {
        components_.back()->destroying_ = true;
        components_.pop_back();
    }
    // A notified component may drop its own notification on us while we walk the list.
    const std::vector<TComponent*> notifies = std::move(freeNotifies_);
    freeNotifies_.clear();
    for (TComponent* other : notifies) {
        auto& list = other->freeNotifies_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    for (TComponent* other : notifies)
        other->Notification(*this, Operation::Remove);
}

void TComponent::FreeComponent(TComponent& component) {
    const auto it = std::find_if(components_.begin(), components_.end(),
                                 [&](const auto& owned) { return owned.get() == &component; });
    if (it == components_.end())
        throw EComponentError("component '" + component.Name() + "' is not owned by '" + name_ +
                              "'");
    component.destroying_ = true;
    // Out of the list first, so that nothing finds it while its destructor runs.
    std::unique_ptr<TComponent> doomed = std::move(*it);
    components_.erase(it);
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    if (name.empty())
        return nullptr;
    for (const auto& component : components_) {
        if (component->name_ == name)
            return component.get();
    }
    return nullptr;
}

void TComponent::SetName(std::string name) {
    if (name == name_)
        return;
    if (owner_) {
        const TComponent* existing = owner_->FindComponent(name);
        if (existing && existing != this)
            throw EComponentError("duplicate name '" + name + "'");
    }
    name_ = std::move(name);
}

void TComponent::SetParentComponent(TComponent*) {}

void TComponent::FreeNotification(TComponent& other) {
    if (&other == this)
        return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), &other) == freeNotifies_.end()) {
        freeNotifies_.push_back(&other);
        other.freeNotifies_.push_back(this);
    }
}

void TComponent::RemoveFreeNotification(TComponent& other) {
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), &other),
                        freeNotifies_.end());
    other.freeNotifies_.erase(
        std::remove(other.freeNotifies_.begin(), other.freeNotifies_.end(), this),
        other.freeNotifies_.end());
}

void TComponent::Notification(TComponent&, Operation) {}

} // namespace varnel
