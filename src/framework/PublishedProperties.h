#pragma once

#include "framework/Component.h"
#include "framework/Control.h"
#include "framework/TextConversion.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace varnel {

enum class PropertyKind {
    Integer,
    Boolean,
    Float,
    Colour,
    String,
    Set,
    Enumeration,
    Rect,
    Record,
    Reference,
    Event
};

class PropertyTable;

// One property a class publishes to form resources. Writers take the object as an erased
// pointer to exactly the type whose table holds the property (see PropertyBuilder).
struct PublishedProperty {
    std::string name;
    PropertyKind kind = PropertyKind::Integer;
    // Integer, Boolean (0/1), Colour, Set (bit i = member i) and Enumeration (ordinal).
    std::function<void(void*, std::int64_t)> writeInteger;
    std::vector<std::string> members;
    std::function<void(void*, double)> writeFloat;
    std::function<void(void*, const std::string& utf8)> writeString;
    std::function<void(void*, const Rect&)> writeRect;
    // Record: the sub-object inside the object and the table of its fields.
    std::function<void*(void*)> record;
    std::shared_ptr<const PropertyTable> fields;
    // Reference: the writer, and what the referenced component must be.
    std::function<void(void*, TComponent*)> writeReference;
    std::function<bool(const TComponent&)> accepts;
    std::type_index referenceType = typeid(void);
    // Event: the std::function type it holds and a writer taking that std::function in an any.
    std::type_index eventType = typeid(void);
    std::function<void(void*, const std::any&)> writeEvent;
};

// A handler published by a form or module class, bound by name to events of its components.
struct PublishedHandler {
    std::string name;
    std::type_index eventType = typeid(void);
    // Makes the std::function that calls the handler on `root`.
    std::function<std::any(TComponent& root)> bind;
};

class PropertyTable {
public:
    const PublishedProperty* Find(std::string_view name) const;
    void Add(PublishedProperty property);

private:
    std::vector<PublishedProperty> properties_;
};

namespace detail {

template <typename C> bool IsA(const TComponent& component) {
    if constexpr (std::is_base_of_v<C, TComponent>)
        return true;
    else
        return dynamic_cast<const C*>(&component) != nullptr;
}

template <typename Member> struct HandlerTraits;
template <typename C, typename... Args> struct HandlerTraits<void (C::*)(Args...)> {
    using Class = C;
    using Event = std::function<void(Args...)>;
};

} // namespace detail

// Fills the property table of T: a component class, or a record such as a font that a
// component publishes as a property. Each writer is anything callable as write(T&, value).
template <typename T> class PropertyBuilder {
public:
    explicit PropertyBuilder(PropertyTable& table,
                             std::vector<PublishedHandler>* handlers = nullptr)
        : table_(table), handlers_(handlers) {}

    template <typename F> PropertyBuilder& Integer(std::string name, F write) {
        return AddInteger(std::move(name), PropertyKind::Integer, [write](void* t, std::int64_t v) {
            std::invoke(write, Self(t), static_cast<std::int32_t>(v));
        });
    }

    template <typename F> PropertyBuilder& Boolean(std::string name, F write) {
        return AddInteger(std::move(name), PropertyKind::Boolean, [write](void* t, std::int64_t v) {
            std::invoke(write, Self(t), v != 0);
        });
    }

    // A stored colour value, red in the low byte; also written by name (clNone, clWhite, ...).
    template <typename F> PropertyBuilder& Colour(std::string name, F write) {
        return AddInteger(std::move(name), PropertyKind::Colour, [write](void* t, std::int64_t v) {
            std::invoke(write, Self(t), static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
        });
    }

    template <typename F> PropertyBuilder& Float(std::string name, F write) {
        PublishedProperty p = Named(std::move(name), PropertyKind::Float);
        p.writeFloat = [write](void* t, double v) { std::invoke(write, Self(t), v); };
        table_.Add(std::move(p));
        return *this;
    }

    // Written as std::u16string when the writer takes one (captions), else as UTF-8.
    template <typename F> PropertyBuilder& String(std::string name, F write);

    // Members in bit order; the writer gets S made from the bits (bit i = member i).
    template <typename S = std::uint32_t, typename F>
    PropertyBuilder& Set(std::string name, F write, std::vector<std::string> members) {
        PublishedProperty p = Named(std::move(name), PropertyKind::Set);
        p.members = std::move(members);
        p.writeInteger = [write](void* t, std::int64_t bits) {
            std::invoke(write, Self(t), static_cast<S>(bits));
        };
        table_.Add(std::move(p));
        return *this;
    }

    // Members in ordinal order; the writer gets E made from the ordinal.
    template <typename E, typename F>
    PropertyBuilder& Enumeration(std::string name, F write, std::vector<std::string> members) {
        PublishedProperty p = Named(std::move(name), PropertyKind::Enumeration);
        p.members = std::move(members);
        p.writeInteger = [write](void* t, std::int64_t ordinal) {
            std::invoke(write, Self(t), static_cast<E>(ordinal));
        };
        table_.Add(std::move(p));
        return *this;
    }

    template <typename F> PropertyBuilder& Rectangle(std::string name, F write) {
        PublishedProperty p = Named(std::move(name), PropertyKind::Rect);
        p.writeRect = [write](void* t, const Rect& r) { std::invoke(write, Self(t), r); };
        table_.Add(std::move(p));
        return *this;
    }

    // `access(T&)` gives the record (R&) inside the object; `describe` publishes R's fields,
    // which resources write as "Name.Field = value".
    template <typename R, typename Access, typename Describe>
    PropertyBuilder& Record(std::string name, Access access, Describe describe) {
        auto fields = std::make_shared<PropertyTable>();
        PropertyBuilder<R> builder(*fields);
        describe(builder);
        PublishedProperty p = Named(std::move(name), PropertyKind::Record);
        p.record = [access](void* t) -> void* {
            R& r = std::invoke(access, Self(t));
            return &r;
        };
        p.fields = std::move(fields);
        table_.Add(std::move(p));
        return *this;
    }

    // A reference to a component of class C (or derived). The loader also asks the referenced
    // component for a free notification; T's Notification must then clear the reference.
    template <typename C, typename F> PropertyBuilder& Reference(std::string name, F write) {
        PublishedProperty p = Named(std::move(name), PropertyKind::Reference);
        p.writeReference = [write](void* t, TComponent* c) {
            std::invoke(write, Self(t), dynamic_cast<C*>(c));
        };
        p.accepts = &detail::IsA<C>;
        p.referenceType = typeid(C);
        table_.Add(std::move(p));
        return *this;
    }

    // An event member, a std::function; handlers bind to it only with the same signature.
    template <typename Signature>
    PropertyBuilder& Event(std::string name, std::function<Signature> T::*member) {
        using Fn = std::function<Signature>;
        PublishedProperty p = Named(std::move(name), PropertyKind::Event);
        p.eventType = typeid(Fn);
        p.writeEvent = [member](void* t, const std::any& fn) {
            Self(t).*member = std::any_cast<const Fn&>(fn);
        };
        table_.Add(std::move(p));
        return *this;
    }

    // For a form or module class: a member function of T (or a base) such as
    // `void CutoffWheelChange(TComponent& sender)`, which its components' resources bind by
    // name to events whose std::function has the same parameters.
    template <typename Member> PropertyBuilder& Handler(std::string name, Member member) {
        using Traits = detail::HandlerTraits<Member>;
        static_assert(std::is_base_of_v<typename Traits::Class, T>);
        static_assert(std::is_base_of_v<TComponent, T>);
        PublishedHandler handler;
        handler.name = std::move(name);
        handler.eventType = typeid(typename Traits::Event);
        handler.bind = [member](TComponent& root) -> std::any {
            auto& self = dynamic_cast<typename Traits::Class&>(root);
            return typename Traits::Event([&self, member](auto&&... args) {
                (self.*member)(std::forward<decltype(args)>(args)...);
            });
        };
        if (!handlers_)
            throw std::logic_error("handler '" + handler.name + "' published outside a class");
        handlers_->push_back(std::move(handler));
        return *this;
    }

private:
    static T& Self(void* t) { return *static_cast<T*>(t); }

    static PublishedProperty Named(std::string name, PropertyKind kind) {
        PublishedProperty p;
        p.name = std::move(name);
        p.kind = kind;
        return p;
    }

    PropertyBuilder& AddInteger(std::string name, PropertyKind kind,
                                std::function<void(void*, std::int64_t)> write) {
        PublishedProperty p = Named(std::move(name), kind);
        p.writeInteger = std::move(write);
        table_.Add(std::move(p));
        return *this;
    }

    PropertyTable& table_;
    std::vector<PublishedHandler>* handlers_;
};

template <typename T>
template <typename F>
PropertyBuilder<T>& PropertyBuilder<T>::String(std::string name, F write) {
    PublishedProperty p = Named(std::move(name), PropertyKind::String);
    if constexpr (std::is_invocable_v<F, T&, std::u16string>) {
        p.writeString = [write](void* t, const std::string& utf8) {
            std::invoke(write, Self(t), Utf8ToUtf16(utf8));
        };
    } else {
        p.writeString = [write](void* t, const std::string& utf8) {
            std::invoke(write, Self(t), utf8);
        };
    }
    table_.Add(std::move(p));
    return *this;
}

} // namespace varnel
