#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace varnel {

// Raised for a component name that is not unique among its owner's components.
class EComponentError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

enum class Operation { Insert, Remove };

// The root of everything a form resource creates: a name unique among its owner's components,
// a tag, the components it owns, and notifications that keep references between components
// from dangling.
//
// Constructing with an owner registers the component with it. The owner frees the components
// it holds ownership of (those made with Create or handed over with InsertComponent) in
// reverse order, and lets go of the others (one on a caller's stack, say) when it goes first.
class TComponent {
public:
    explicit TComponent(TComponent* owner = nullptr);
    virtual ~TComponent();

    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    // A component of type T owned by `owner`; it lives until the owner frees it.
    template <typename T, typename... Args> static T& Create(TComponent& owner, Args&&... args) {
        auto component = std::make_unique<T>(&owner, std::forward<Args>(args)...);
        T& ref = *component;
        owner.InsertComponent(std::move(component));
        ref.AfterConstruction();
        return ref;
    }

    TComponent* Owner() const { return owner_; }
    const std::vector<TComponent*>& Components() const { return components_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    // An owned component by name (names compare exactly); nullptr when there is none.
    TComponent* FindComponent(std::string_view name) const;

    // The owner takes `component` over, from a previous owner if it had one.
    void InsertComponent(std::unique_ptr<TComponent> component);
    // Registers without taking ownership.
    void InsertComponent(TComponent& component);
    // Lets go of an owned component; the caller gets ownership back when this owner held it.
    std::unique_ptr<TComponent> RemoveComponent(TComponent& component);
    // Frees an owned component now.
    void FreeComponent(TComponent& component);

    const std::string& Name() const { return name_; }
    // Throws EComponentError when another component of the owner has the name. An empty name
    // is never a duplicate.
    virtual void SetName(std::string name);
    std::int32_t Tag() const { return tag_; }
    void SetTag(std::int32_t tag) { tag_ = tag; }

    // Component state. A loader calls BeginLoading on each component it creates, sets the
    // properties, and then Loaded on each, in creation order; values that depend on each
    // other are reconciled there rather than in the order the properties arrive.
    bool Loading() const { return loading_; }
    bool Destroying() const { return destroying_; }
    void BeginLoading() { loading_ = true; }
    // The after-loading step; overrides call the base first.
    virtual void Loaded() { loading_ = false; }
    // Marks this component and everything it owns as going away; the destructor does it at
    // the latest, but callers that free a tree can do it first so that no part of it reacts
    // to the others leaving.
    void BeginDestroying();

    // The component a loader nests this one in. Default: nothing (a control takes a windowed
    // control as its parent).
    virtual void SetParentComponent(TComponent* parent);

    // When `other` asks for it, this component tells `other` (Notification with Remove) when
    // it is freed. Each side forgets the other when either goes.
    void FreeNotification(TComponent& other);
    void RemoveFreeNotification(TComponent& other);

    // Tells the owner about components inserted and removed, and free-notification clients
    // about a component being freed. Overrides drop their references to a removed component
    // and call the base.
    virtual void Notification(TComponent& component, Operation operation);

    // Runs once the object is fully constructed (see MakeComponent); forms raise OnCreate here.
    virtual void AfterConstruction() {}

private:
    void Link(TComponent& component);
    void Unlink(TComponent& component);
    void CheckUniqueName(const TComponent& component, const std::string& name) const;

    TComponent* owner_ = nullptr;
    std::string name_;
    std::int32_t tag_ = 0;
    bool loading_ = false;
    bool destroying_ = false;
    // Every registered component in insertion order, and the subset whose lifetime is ours.
    std::vector<TComponent*> components_;
    std::vector<std::unique_ptr<TComponent>> owned_;
    // Who is told when this one is freed, and whose notification lists name this one.
    std::vector<TComponent*> freeNotifies_;
    std::vector<TComponent*> notifiedBy_;
};

// Builds a component without owner and runs its AfterConstruction step.
template <typename T, typename... Args> std::unique_ptr<T> MakeComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    component->AfterConstruction();
    return component;
}

} // namespace varnel
