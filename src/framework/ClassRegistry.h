#pragma once

#include "framework/PublishedProperties.h"

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace varnel {

template <typename T, typename Base> PropertyBuilder<T> RegisterComponentClass(std::string name);

// What form resources know of a component class: its name, its base, a factory, its published
// properties and (for forms and modules) its published handlers.
class TClassInfo {
public:
    struct FoundProperty {
        const PublishedProperty* property = nullptr;
        const TClassInfo* declaredBy = nullptr;
    };

    TClassInfo(std::string name, const TClassInfo* parent, std::type_index type)
        : name_(std::move(name)), parent_(parent), type_(type) {}

    const std::string& Name() const { return name_; }
    const TClassInfo* Parent() const { return parent_; }
    std::type_index Type() const { return type_; }
    bool InheritsFrom(const TClassInfo& other) const;

    // Abstract classes and classes without a TComponent* constructor cannot be created.
    bool CanCreate() const { return static_cast<bool>(create_); }
    TComponent& Create(TComponent& owner) const { return create_(owner); }
    bool IsInstance(const TComponent& component) const { return isInstance_(component); }
    // The component as a pointer to this class, for the writers of this class's own table.
    void* Cast(TComponent& component) const { return cast_(component); }

    // Looked up in this class, then along its bases.
    FoundProperty FindProperty(std::string_view name) const;
    const PublishedHandler* FindHandler(std::string_view name) const;

private:
    template <typename T, typename Base>
    friend PropertyBuilder<T> RegisterComponentClass(std::string name);

    std::string name_;
    const TClassInfo* parent_ = nullptr;
    std::type_index type_;
    std::function<TComponent&(TComponent& owner)> create_;
    std::function<bool(const TComponent&)> isInstance_;
    std::function<void*(TComponent&)> cast_;
    PropertyTable properties_;
    std::vector<PublishedHandler> handlers_;
};

namespace detail {
TClassInfo& AddClass(std::string name, std::type_index type, std::type_index parent);
}

// The description of a class T: its properties and handlers, see PropertyBuilder.
template <typename T> using PublishedClass = PropertyBuilder<T>;

// Registers T under `name` with base class Base, which must be registered already (void for
// the root of the hierarchy). Registering a name twice is a programming error (logic_error),
// so each layer guards its registration function to run once.
template <typename T, typename Base> PropertyBuilder<T> RegisterComponentClass(std::string name) {
    static_assert(std::is_void_v<Base> || std::is_base_of_v<Base, T>);
    static_assert(std::is_base_of_v<TComponent, T>);
    TClassInfo& info = detail::AddClass(std::move(name), typeid(T), typeid(Base));
    info.isInstance_ = &detail::IsA<T>;
    info.cast_ = [](TComponent& c) -> void* { return dynamic_cast<T*>(&c); };
    if constexpr (!std::is_abstract_v<T> && std::is_constructible_v<T, TComponent*>)
        info.create_ = [](TComponent& owner) -> TComponent& {
            return TComponent::Create<T>(owner);
        };
    return PublishedClass<T>(info.properties_, &info.handlers_);
}

const TClassInfo* FindComponentClass(std::string_view name);
const TClassInfo* FindComponentClass(std::type_index type);

// TComponent, TControl, TWinControl, TForm, TDataModule, TPopupMenu and TMenuItem with the
// properties their resources write. Safe to call more than once.
void RegisterFrameworkClasses();

} // namespace varnel
