#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace varnel {

// The root of everything a form resource creates: a name, a tag, and an owner that frees it.
class TComponent {
public:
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

    TComponent* Owner() const { return owner_; }
    const std::vector<std::unique_ptr<TComponent>>& Components() const { return components_; }

    std::string Name;
    std::int32_t Tag = 0;

private:
    TComponent* owner_ = nullptr;
    std::vector<std::unique_ptr<TComponent>> components_;
};

} // namespace varnel
