/*
 * Fills a root component from form resource text: the text is parsed into a tree, then a Loader
 * walks the tree, creates the components and writes their properties through the class registry.
 * Each component is owned by the root, however deeply its parent is nested, so names are unique
 * across the whole form. References to components further down wait in a list until the tree is
 * built, and references into modules not yet registered are left with the global registry. Loaded
 * runs only after all of this succeeds; a failure before that frees the created components and
 * rethrows.
 */
#include "framework/FormResourceLoader.h"

#include "framework/ClassRegistry.h"
#include "framework/DataModule.h"
#include "framework/FormResourceParser.h"
#include "framework/GlobalComponents.h"

#include <cmath>
#include <limits>
#include <new>

namespace varnel {

namespace {

struct NamedColour {
    std::string_view name;
    std::uint32_t value;
};

// Stored colour values: red in the low byte.
constexpr NamedColour kColours[] = {
    {"clNone", 536870911}, {"clBlack", 0x000000}, {"clWhite", 0xFFFFFF}, {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},  {"clBlue", 0xFF0000},  {"clGray", 0x808080},  {"clSilver", 0xC0C0C0},
};

// Takes 64 bits so that a sum of two 32-bit numbers can be tested before it is narrowed.
bool FitsInt32(std::int64_t v) {
    return v >= std::numeric_limits<std::int32_t>::min() &&
           v <= std::numeric_limits<std::int32_t>::max();
}

// Used for error messages only; a type that was never registered gets a general phrase instead of
// failing a second time.
std::string ClassNameOf(std::type_index type) {
    const TClassInfo* info = FindComponentClass(type);
    return info ? info->Name() : std::string("the expected class");
}

// A reference inside this form to a component that comes later in the resource.
struct LocalFixup {
    std::string name;
    int line = 0;
    // Kept with the line so that a name still missing at the end is reported where it was written.
    std::string context;
    std::function<void(TComponent&)> write;
};

// Serves a single load. It holds references to the root and the resource name without owning them,
// so both must outlive it.
class Loader {
public:
    Loader(TComponent& root, std::string_view resource)
        : root_(root), resource_(resource), loadId_(NewLoadId()) {}

    void Load(const FormObject& tree) {
        // Properties and handlers of the root are looked up in the class the resource names, not
        // in the root's dynamic type.
        rootClass_ = FindComponentClass(tree.className);
        if (!rootClass_)
            Fail(tree.line, "unknown class '" + tree.className + "' of " + tree.name);
        if (!rootClass_->IsInstance(root_))
            Fail(tree.line, "the root '" + tree.name + "' is not a " + tree.className);
        // A root that already has a name keeps it, and local references are then matched against
        // that name rather than the one in the resource. Nothing has been created yet, so a
        // failure up to here needs no Undo.
        if (root_.Name().empty()) {
            try {
                root_.SetName(tree.name);
            } catch (const EComponentError&) {
                Fail(tree.line, "duplicate name '" + tree.name + "'");
            }
        }

        root_.BeginLoading();
        try {
            WriteProperties(root_, *rootClass_, tree);
            for (const FormObject& child : tree.children)
                CreateComponent(child, root_);
            // Still inside the try, because an unknown name or a wrong type found here must undo
            // the load as well.
            ResolveLocalFixups();
        } catch (...) {
            Undo();
            throw;
        }
        // Creation order puts a parent before its children, and the root comes last. A data module
        // used as root therefore registers itself only when its components are loaded and their
        // local references are set.
        for (TComponent* component : created_)
            component->Loaded();
        root_.Loaded();
    }

private:
    [[noreturn]] void Fail(int line, const std::string& message) const {
        throw EFormResourceError(resource_, line, message);
    }

    void Undo() {
        // Pending references go first: their callbacks hold references to the components freed
        // below.
        DropPendingReferences(loadId_);
        // Newest first, so children go before their parents. If A holds B and C follows A, the
        // list is A, B, C and the order of freeing is C, B, A.
        for (auto it = created_.rbegin(); it != created_.rend(); ++it)
            root_.FreeComponent(**it);
        created_.clear();
        // Only the flag: the root's own after-loading step is for a completed load.
        root_.TComponent::Loaded();
    }

    // Creates one component and, by recursion, those nested in it. The parent passed in only
    // places the component; the owner is the root in every case.
    void CreateComponent(const FormObject& object, TComponent& parent) {
        const TClassInfo* cls = FindComponentClass(object.className);
        if (!cls)
            Fail(object.line, "unknown class '" + object.className + "' of " + object.name);
        if (!cls->CanCreate())
            Fail(object.line, "class " + object.className + " of " + object.name +
                                  " cannot be created from a resource");
        if (object.name == root_.Name() || root_.FindComponent(object.name))
            Fail(object.line, "duplicate name '" + object.name + "'");
        TComponent& component = cls->Create(root_);
        // Recorded before anything else can throw, so that Undo also frees a component that failed
        // halfway.
        created_.push_back(&component);
        component.BeginLoading();
        try {
            component.SetName(object.name);
        } catch (const EComponentError&) {
            Fail(object.line, "duplicate name '" + object.name + "'");
        }
        // The parent is set before the properties are written, so their setters already find it in
        // place. Children follow once the properties are done.
        component.SetParentComponent(&parent);
        WriteProperties(component, *cls, object);
        for (const FormObject& child : object.children)
            CreateComponent(child, component);
    }

    void WriteProperties(TComponent& component, const TClassInfo& cls, const FormObject& object) {
        for (const FormProperty& line : object.properties)
            WriteProperty(component, cls, line);
    }

    void WriteProperty(TComponent& component, const TClassInfo& cls, const FormProperty& line) {
        const std::string owner = component.Name() + " (" + cls.Name() + ")";
        // Walks "QuickFont.Height" down to the record that holds the field.
        std::string_view path = line.path;
        std::size_t dot = path.find('.');
        const TClassInfo::FoundProperty found = cls.FindProperty(path.substr(0, dot));
        if (!found.property)
            Fail(line.line, "unknown property '" + line.path + "' of " + owner);
        const PublishedProperty* property = found.property;
        // The accessors take an untyped pointer, so it must point at the part of the object
        // belonging to the class that declared the property, which need not be the object's own
        // address.
        void* target = found.declaredBy->Cast(component);
        while (dot != std::string_view::npos) {
            if (property->kind != PropertyKind::Record)
                Fail(line.line, "unknown property '" + line.path + "' of " + owner);
            // For "QuickFont.Height" the first lookup finds QuickFont. This step moves the target
            // to that record, the path shrinks to "Height", and the lookup among the record's
            // fields ends the loop because no dot is left.
            target = property->record(target);
            path.remove_prefix(dot + 1);
            dot = path.find('.');
            property = property->fields->Find(path.substr(0, dot));
            if (!property)
                Fail(line.line, "unknown property '" + line.path + "' of " + owner);
        }
        const std::string context = line.path + " of " + owner;
        try {
            WriteValue(component, *property, target, line.value, context);
        } catch (const EFormResourceError&) {
            // Already carries its resource and line; the general handler below would wrap it in a
            // second message.
            throw;
        } catch (const std::bad_alloc&) {
            throw; // out of memory is no fault of the resource
        } catch (const std::exception& e) {
            // Whatever a property's accessor throws is reported with the line of the value that
            // caused it.
            Fail(line.value.line, "bad value for " + context + ": " + e.what());
        }
    }

    [[noreturn]] void BadValue(const FormValue& value, const std::string& context,
                               std::string_view expected) const {
        Fail(value.line, "bad value for " + context + ": expected " + std::string(expected));
    }

    // The position in the member list is the number written, so the order of that list matters.
    // Names must match exactly, including case.
    std::int64_t MemberIndex(const PublishedProperty& property, const FormValue& value,
                             const std::string& context) const {
        for (std::size_t i = 0; i < property.members.size(); ++i) {
            if (property.members[i] == value.text)
                return static_cast<std::int64_t>(i);
        }
        Fail(value.line, "unknown member '" + value.text + "' of " + context);
    }

    void WriteValue(TComponent& component, const PublishedProperty& property, void* target,
                    const FormValue& value, const std::string& context) {
        using Kind = FormValue::Kind;
        switch (property.kind) {
        case PropertyKind::Integer:
            if (value.kind != Kind::Integer)
                BadValue(value, context, "an integer");
            // The parser delivers 64 bits, so the range is checked before the accessor gets the
            // number.
            if (!FitsInt32(value.integer))
                BadValue(value, context, "a 32-bit integer");
            property.writeInteger(target, value.integer);
            return;
        case PropertyKind::Boolean:
            if (value.kind != Kind::Identifier || (value.text != "true" && value.text != "false"))
                BadValue(value, context, "true or false");
            property.writeInteger(target, value.text == "true" ? 1 : 0);
            return;
        case PropertyKind::Float:
            // A whole number is accepted for a float property, so 3 is written as 3.0. Infinity
            // and NaN are refused.
            if (value.kind == Kind::Integer)
                property.writeFloat(target, static_cast<double>(value.integer));
            else if (value.kind == Kind::Float && std::isfinite(value.number))
                property.writeFloat(target, value.number);
            else
                BadValue(value, context, "a number");
            return;
        case PropertyKind::Colour:
            WriteColour(property, target, value, context);
            return;
        case PropertyKind::String:
            if (value.kind != Kind::String)
                BadValue(value, context, "a quoted string");
            property.writeString(target, value.text);
            return;
        case PropertyKind::Set: {
            if (value.kind != Kind::Set)
                BadValue(value, context, "a set such as [a, b]");
            std::int64_t bits = 0;
            // Each member sets the bit of its position: with members a, b, c the value [a, c]
            // gives 1 | 4 = 5. A repeated member changes nothing, and an empty set writes 0.
            for (const FormValue& member : value.items)
                bits |= std::int64_t{1} << MemberIndex(property, member, context);
            property.writeInteger(target, bits);
            return;
        }
        case PropertyKind::Enumeration:
            if (value.kind != Kind::Identifier)
                BadValue(value, context, "a member name");
            property.writeInteger(target, MemberIndex(property, value, context));
            return;
        case PropertyKind::Rect: {
            if (value.kind != Kind::Tuple || value.items.size() != 4)
                BadValue(value, context, "(left, top, width, height)");
            std::int32_t v[4] = {};
            for (std::size_t i = 0; i < 4; ++i) {
                const FormValue& item = value.items[i];
                if (item.kind != Kind::Integer || !FitsInt32(item.integer))
                    BadValue(item, context, "32-bit integers in (left, top, width, height)");
                v[i] = static_cast<std::int32_t>(item.integer);
            }
            // Written as an origin and a size, held as the half-open rectangle they span.
            if (!FitsInt32(std::int64_t{v[0]} + v[2]) || !FitsInt32(std::int64_t{v[1]} + v[3]))
                BadValue(value, context, "a rectangle within the 32-bit range");
            // (10, 20, 100, 50) becomes left 10, top 20, right 110, bottom 70. The 64-bit check
            // above keeps these 32-bit additions from overflowing.
            property.writeRect(target, Rect{v[0], v[1], v[0] + v[2], v[1] + v[3]});
            return;
        }
        case PropertyKind::Record:
            // A record has no value of its own to assign. BadValue never returns, so control does
            // not run on into the next case.
            BadValue(value, context, "its fields, as in " + property.name + ".Field = value");
        case PropertyKind::Reference:
            WriteReference(component, property, target, value, context);
            return;
        case PropertyKind::Event:
            BindHandler(property, target, value, context);
            return;
        }
    }

    void WriteColour(const PublishedProperty& property, void* target, const FormValue& value,
                     const std::string& context) {
        if (value.kind == FormValue::Kind::Identifier) {
            for (const NamedColour& colour : kColours) {
                if (colour.name == value.text) {
                    property.writeInteger(target, colour.value);
                    return;
                }
            }
            Fail(value.line, "unknown colour '" + value.text + "' for " + context);
        }
        // A negative value is the same 32 bits written with the top bit as sign.
        if (value.kind != FormValue::Kind::Integer ||
            value.integer < std::numeric_limits<std::int32_t>::min() ||
            value.integer > std::numeric_limits<std::uint32_t>::max())
            BadValue(value, context, "a colour value or name");
        // Passed on with its sign. The check lets through -2147483648 to 4294967295, so 4278190085
        // and -16777211, which are the same 32 bits, both reach the accessor as written.
        property.writeInteger(target, value.integer);
    }

    void BindHandler(const PublishedProperty& property, void* target, const FormValue& value,
                     const std::string& context) {
        if (value.kind != FormValue::Kind::Identifier)
            BadValue(value, context, "a handler name");
        // Handlers belong to the root's class even when the event is that of a nested component,
        // and they are bound to the root object.
        const PublishedHandler* handler = rootClass_->FindHandler(value.text);
        if (!handler)
            Fail(value.line, "unknown handler '" + value.text + "' of " + root_.Name() + " (" +
                                 rootClass_->Name() + ") for " + context);
        // Types must be identical, since the event is written through an untyped pointer.
        if (handler->eventType != property.eventType)
            Fail(value.line,
                 "handler '" + value.text + "' does not fit the parameters of " + context);
        property.writeEvent(target, handler->bind(root_));
    }

    // Writes the reference and asks the target for a free notification, so it never dangles.
    static bool Bind(TComponent& referrer, const PublishedProperty& property, void* target,
                     TComponent& referenced) {
        // Tested before anything changes, so a refused component leaves both the property and the
        // notifications as they were.
        if (!property.accepts(referenced))
            return false;
        referenced.FreeNotification(referrer);
        property.writeReference(target, &referenced);
        return true;
    }

    // Resolves "Name" within this form and "Module.Name" in another module. Either kind is written
    // at once if its target exists; otherwise a local name waits for the end of this load and a
    // module name for that module's registration.
    void WriteReference(TComponent& component, const PublishedProperty& property, void* target,
                        const FormValue& value, const std::string& context) {
        if (value.kind != FormValue::Kind::Identifier)
            BadValue(value, context, "a component name");
        std::string_view name = value.text;
        const std::size_t dot = name.find('.');
        if (dot != std::string_view::npos) {
            const std::string_view module = name.substr(0, dot);
            const std::string_view inner = name.substr(dot + 1);
            if (inner.find('.') != std::string_view::npos)
                BadValue(value, context, "Name or Module.Name");
            // The root's own name counts as local: a data module is not registered until its
            // Loaded, so FindModule could not be relied on to find it here.
            if (module != root_.Name()) {
                if (TDataModule* found = FindModule(module)) {
                    TComponent* referenced = found->FindComponent(inner);
                    // A module registers once its components exist, so a name missing from it is
                    // an error and not something to wait for.
                    if (!referenced)
                        Fail(value.line, "unknown component '" + value.text + "' for " + context);
                    CheckedBind(component, property, target, *referenced, value, context);
                } else {
                    AddPendingReference(std::string(module), std::string(inner), component, loadId_,
                                        [&component, &property, target](TComponent& referenced) {
                                            // May run long after this Loader is gone, so it
                                            // captures no this and uses the static Bind, which
                                            // returns false on a wrong type instead of throwing.
                                            // The property description must live as long as the
                                            // callback.
                                            return Bind(component, property, target, referenced);
                                        });
                }
                return;
            }
            name = inner;
        }
        if (TComponent* referenced = LocalComponent(name)) {
            CheckedBind(component, property, target, *referenced, value, context);
            return;
        }
        // Runs before Load returns, so capturing this is fine here. The value and context are
        // copied for the error message. A forward reference is written later than the properties
        // that follow it in the resource.
        localFixups_.push_back(
            {std::string(name), value.line, context,
             [this, &component, &property, target, value, context](TComponent& referenced) {
                 CheckedBind(component, property, target, referenced, value, context);
             }});
    }

    void CheckedBind(TComponent& component, const PublishedProperty& property, void* target,
                     TComponent& referenced, const FormValue& value, const std::string& context) {
        if (!Bind(component, property, target, referenced))
            Fail(value.line, "component '" + value.text + "' for " + context + " is not a " +
                                 ClassNameOf(property.referenceType));
    }

    TComponent* LocalComponent(std::string_view name) const {
        // Lets a component refer to the form or module it is on, by that root's name.
        if (name == root_.Name())
            return &root_;
        return root_.FindComponent(name);
    }

    void ResolveLocalFixups() {
        for (const LocalFixup& fixup : localFixups_) {
            TComponent* referenced = LocalComponent(fixup.name);
            // The whole tree exists by now, so a name still not found cannot turn up later.
            if (!referenced)
                Fail(fixup.line, "unknown component '" + fixup.name + "' for " + fixup.context);
            fixup.write(*referenced);
        }
    }

    TComponent& root_;
    std::string_view resource_;
    // Marks the references this load leaves pending, so that Undo drops those and no others.
    std::uint64_t loadId_;
    const TClassInfo* rootClass_ = nullptr;
    // In creation order, which both Loaded and Undo depend on. The root owns the components; these
    // pointers do not.
    std::vector<TComponent*> created_;
    std::vector<LocalFixup> localFixups_;
};

} // namespace

void LoadFormResource(TComponent& root, std::string_view resourceText,
                      std::string_view resourceName) {
    // Parsing finishes before the root is touched, so a syntax error leaves it unchanged. The tree
    // stays alive for the whole load because names and paths are read as views into it.
    const FormObject tree = ParseFormResource(resourceText, resourceName);
    Loader(root, resourceName).Load(tree);
}

} // namespace varnel
