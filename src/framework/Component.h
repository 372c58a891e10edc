#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace varnel {

// A component operation that breaks the rules of names or ownership.
class EComponentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The root of everything a form resource creates: a name, a tag, and an owner that frees it.
class TComponent {
public:
    enum class Operation { Insert, Remove };

    explicit TComponent(TComponent* owner = nullptr);
    virtual ~TComponent();

    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    // Creates a component owned by `owner`: it lives as long as the owner does.
    template <typename T, typename... Args>
    static T& CreateOwned(TComponent& owner, Args&&... args) {
        auto component = std::make_unique<T>(&owner, std::forward<Args>(args)...);
        T& ref = *component;
        owner.components_.push_back(std::move(component));
        return ref;
    }
    // Frees one of this component's own components now, before the owner goes.
    void FreeComponent(TComponent& component);

    TComponent* Owner() const { return owner_; }
    const std::vector<std::unique_ptr<TComponent>>& Components() const { return components_; }
    // The owned component of that name, or null. An empty name finds nothing.
    TComponent* FindComponent(std::string_view name) const;

    const std::string& Name() const { return name_; }
    // Throws EComponentError when another component of the same owner has that name.
    void SetName(std::string name);
    std::int32_t Tag() const { return tag_; }
    void SetTag(std::int32_t tag) { tag_ = tag; }

    // A component is loading from the moment the form loader creates it until its Loaded().
    bool Loading() const { return loading_; }
    bool Destroying() const { return destroying_; }
    void BeginLoading() { loading_ = true; }
    virtual void Loaded() { loading_ = false; }

    // The component that encloses this one in a form resource; controls take it as parent.
    virtual void SetParentComponent(TComponent* parent);

    // other.Notification(*this, Remove) runs when this component is freed, and the other way
    // round: a component that keeps a reference to this one asks for it so it never dangles.
    void FreeNotification(TComponent& other);
    void RemoveFreeNotification(TComponent& other);
    virtual void Notification(TComponent& component, Operation operation);

private:
    TComponent* owner_ = nullptr;
    std::vector<std::unique_ptr<TComponent>> components_;
    std::vector<TComponent*> freeNotifies_;
    std::string name_;
    std::int32_t tag_ = 0;
    bool loading_ = false;
    bool destroying_ = false;
};

} // namespace varnel
