/*
 * Keeps the ownership tree and the links between components consistent. Outside destruction, Link
 * and Unlink make the changes to an owner's component list and to the back pointer, and report
 * them to the owner through Notification. A second list holds the components whose lifetime the
 * owner controls, so a component can be registered without being held. Free notifications are
 * recorded on both sides, so whichever component goes first can strike itself from the other's
 * list.
 */
#include "framework/Component.h"

#include <algorithm>

namespace varnel {

namespace {

template <typename T> void EraseValue(std::vector<T>& list, const T& value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

bool IsIdentifier(const std::string& name) {
    const auto letter = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    if (name.empty() || !letter(name.front()))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

} // namespace

TComponent::TComponent(TComponent* owner) {
    if (owner)
        owner->Link(*this);
}

TComponent::~TComponent() {
    BeginDestroying();
    // Clients first, while the components this one owns still exist.
    const std::vector<TComponent*> clients = std::move(freeNotifies_);
    freeNotifies_.clear();
    // The loop runs over a moved-out copy because the base Notification erases from freeNotifies_,
    // which would otherwise disturb the iteration.
    for (TComponent* client : clients) {
        EraseValue(client->notifiedBy_, this);
        client->Notification(*this, Operation::Remove);
    }
    for (TComponent* server : notifiedBy_)
        EraseValue(server->freeNotifies_, this);
    notifiedBy_.clear();

    // Later components may refer to earlier ones, so they go first.
    while (!components_.empty()) {
        // Taken off the list with its owner cleared before it is freed, so that its destructor
        // does not call Unlink on this half-destroyed owner. A component that is not in owned_
        // stays alive without an owner.
        TComponent* component = components_.back();
        components_.pop_back();
        component->owner_ = nullptr;
        const auto held = std::find_if(owned_.begin(), owned_.end(),
                                       [&](const auto& p) { return p.get() == component; });
        if (held != owned_.end()) {
            std::unique_ptr<TComponent> freed = std::move(*held);
            owned_.erase(held);
            freed.reset();
        }
    }
    if (owner_)
        owner_->Unlink(*this);
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    // Unnamed components are never found, which lets several of them share an owner without a
    // clash in CheckUniqueName.
    if (name.empty())
        return nullptr;
    for (TComponent* component : components_) {
        if (component->name_ == name)
            return component;
    }
    return nullptr;
}

void TComponent::CheckUniqueName(const TComponent& component, const std::string& name) const {
    const TComponent* found = FindComponent(name);
    if (found && found != &component)
        throw EComponentError("A component named " + name + " already exists");
}

void TComponent::SetName(std::string name) {
    if (name == name_)
        return;
    if (!name.empty() && !IsIdentifier(name))
        throw EComponentError("\"" + name + "\" is not a valid component name");
    if (owner_)
        owner_->CheckUniqueName(*this, name);
    name_ = std::move(name);
}

void TComponent::Link(TComponent& component) {
    // Checked before the list changes, so a clash throws with both components as they were.
    CheckUniqueName(component, component.name_);
    components_.push_back(&component);
    component.owner_ = this;
    Notification(component, Operation::Insert);
}

void TComponent::Unlink(TComponent& component) {
    EraseValue(components_, &component);
    const auto held = std::find_if(owned_.begin(), owned_.end(),
                                   [&](const auto& p) { return p.get() == &component; });
    if (held != owned_.end()) {
        // Only reached when the component is already being destroyed by someone else.
        (void)held->release();
        owned_.erase(held);
    }
    component.owner_ = nullptr;
    if (!destroying_)
        Notification(component, Operation::Remove);
}

void TComponent::InsertComponent(std::unique_ptr<TComponent> component) {
    if (!component)
        return;
    TComponent& ref = *component;
    // Create passes the owner to the constructor, so such a component is linked by now and just
    // the ownership is added. Linking it again would list it twice.
    if (ref.owner_ != this) {
        if (ref.owner_)
            ref.owner_->Unlink(ref);
        Link(ref);
    }
    owned_.push_back(std::move(component));
}

void TComponent::InsertComponent(TComponent& component) {
    if (component.owner_ == this)
        return;
    if (component.owner_)
        component.owner_->Unlink(component);
    Link(component);
}

std::unique_ptr<TComponent> TComponent::RemoveComponent(TComponent& component) {
    if (component.owner_ != this)
        return nullptr;
    std::unique_ptr<TComponent> released;
    const auto held = std::find_if(owned_.begin(), owned_.end(),
                                   [&](const auto& p) { return p.get() == &component; });
    // Taken out of owned_ before Unlink, which releases a pointer it still finds there; the caller
    // could then not be handed the ownership.
    if (held != owned_.end()) {
        released = std::move(*held);
        owned_.erase(held);
    }
    Unlink(component);
    return released;
}

void TComponent::FreeComponent(TComponent& component) {
    std::unique_ptr<TComponent> freed = RemoveComponent(component);
    // The whole subtree is marked first; the delete itself comes when freed leaves scope. A
    // component that this owner did not hold is merely unlinked and lives on.
    if (freed)
        freed->BeginDestroying();
}

void TComponent::BeginDestroying() {
    destroying_ = true;
    for (TComponent* component : components_)
        component->BeginDestroying();
}

void TComponent::SetParentComponent(TComponent*) {}

void TComponent::FreeNotification(TComponent& other) {
    if (&other == this ||
        std::find(freeNotifies_.begin(), freeNotifies_.end(), &other) != freeNotifies_.end())
        return;
    // Both lists or neither: a link known to one side only would outlive the other.
    freeNotifies_.push_back(&other);
    try {
        other.notifiedBy_.push_back(this);
    } catch (...) {
        freeNotifies_.pop_back();
        throw;
    }
}

void TComponent::RemoveFreeNotification(TComponent& other) {
    EraseValue(freeNotifies_, &other);
    EraseValue(other.notifiedBy_, this);
}

// Drops the links in both directions, since either component may have asked to hear of the other's
// end. A missing entry does no harm to the erasing.
void TComponent::Notification(TComponent& component, Operation operation) {
    if (operation == Operation::Remove) {
        RemoveFreeNotification(component);
        component.RemoveFreeNotification(*this);
    }
}

} // namespace varnel
