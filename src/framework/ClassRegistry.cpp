/*
 * Keeps the registered component classes, by name and by C++ type, with the properties and
 * handlers they publish. AddClass links each class to its parent's entry, so a base class has to
 * be registered before the classes derived from it. Searches for properties and handlers climb
 * that chain from the class itself, so a derived class's entry hides one of the same name further
 * up. The maps take no lock, so registration must not overlap lookups on other threads.
 */
#include "framework/ClassRegistry.h"

#include "framework/DataModule.h"
#include "framework/Form.h"
#include "framework/MenuItem.h"
#include "framework/PopupMenu.h"
#include "framework/WinControl.h"

#include <map>
#include <mutex>
#include <stdexcept>

namespace varnel {

namespace {

struct Registry {
    // Owns the class infos. Each is a separate heap object, so parent links and returned
    // references stay valid as the map grows. The std::less<> comparison lets a string_view be
    // looked up without building a string.
    std::map<std::string, std::unique_ptr<TClassInfo>, std::less<>> byName;
    std::map<std::type_index, TClassInfo*> byType;
};

Registry& TheRegistry() {
    // Built on first use, so it exists however early a class is registered.
    static Registry registry;
    return registry;
}

} // namespace

const PublishedProperty* PropertyTable::Find(std::string_view name) const {
    for (const PublishedProperty& p : properties_) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

void PropertyTable::Add(PublishedProperty property) {
    // Looks only at this class's own table; publishing a base class's property again is allowed
    // and hides it.
    if (Find(property.name))
        throw std::logic_error("property '" + property.name + "' published twice");
    if (property.members.size() > 63)
        throw std::logic_error("property '" + property.name + "' has too many members");
    properties_.push_back(std::move(property));
}

bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
    for (const TClassInfo* c = this; c; c = c->parent_) {
        // Addresses can be compared because each type has one info. A class counts as inheriting
        // from itself.
        if (c == &other)
            return true;
    }
    return false;
}

// Returns the class that publishes the property along with it: "Hint" asked of TForm passes
// TWinControl and is found in TControl. An unknown name gives an empty result.
TClassInfo::FoundProperty TClassInfo::FindProperty(std::string_view name) const {
    for (const TClassInfo* c = this; c; c = c->parent_) {
        if (const PublishedProperty* p = c->properties_.Find(name))
            return {p, c};
    }
    return {};
}

const PublishedHandler* TClassInfo::FindHandler(std::string_view name) const {
    for (const TClassInfo* c = this; c; c = c->parent_) {
        for (const PublishedHandler& h : c->handlers_) {
            if (h.name == name)
                return &h;
        }
    }
    return nullptr;
}

TClassInfo& detail::AddClass(std::string name, std::type_index type, std::type_index parent) {
    Registry& registry = TheRegistry();
    const TClassInfo* parentInfo = nullptr;
    // A parent type of void marks a root class, such as TComponent.
    if (parent != typeid(void)) {
        const auto it = registry.byType.find(parent);
        if (it == registry.byType.end())
            throw std::logic_error("base class of '" + name + "' is not registered");
        parentInfo = it->second;
    }
    // Both keys are checked before either map changes, so a refused class leaves the registry as
    // it was.
    if (registry.byName.count(name) || registry.byType.count(type))
        throw std::logic_error("class '" + name + "' registered twice");
    auto info = std::make_unique<TClassInfo>(name, parentInfo, type);
    // Taken before info is moved into the map and left null; the object itself does not move.
    TClassInfo& ref = *info;
    registry.byType.emplace(type, &ref);
    registry.byName.emplace(std::move(name), std::move(info));
    return ref;
}

const TClassInfo* FindComponentClass(std::string_view name) {
    const Registry& registry = TheRegistry();
    const auto it = registry.byName.find(name);
    return it == registry.byName.end() ? nullptr : it->second.get();
}

const TClassInfo* FindComponentClass(std::type_index type) {
    const Registry& registry = TheRegistry();
    const auto it = registry.byType.find(type);
    return it == registry.byType.end() ? nullptr : it->second;
}

void RegisterFrameworkClasses() {
    static std::once_flag once;
    // Later calls do nothing; running the registrations again would fail as registered twice.
    std::call_once(once, [] {
        RegisterComponentClass<TComponent, void>("TComponent").Integer("Tag", &TComponent::SetTag);
        RegisterComponentClass<TControl, TComponent>("TControl")
            .Rectangle("Bounds", &TControl::SetBoundsRect)
            .Boolean("Enabled", &TControl::SetEnabled)
            .String("Hint", &TControl::SetHint)
            .Boolean("Visible", &TControl::SetVisible)
            .Colour("Color", &TControl::SetColor)
            .Boolean("ParentColor", &TControl::SetParentColor)
            .Boolean("ShowHint", &TControl::SetShowHint)
            .Boolean("ParentShowHint", &TControl::SetParentShowHint)
            // A shape of platform::cursor, such as -21 for the hand.
            .Integer("Cursor", &TControl::SetCursor)
            .Reference<TPopupMenu>("PopupMenu", &TControl::SetPopupMenu);
        // Publishes nothing of its own, but TForm needs it as a registered parent.
        RegisterComponentClass<TWinControl, TControl>("TWinControl");
        RegisterComponentClass<TForm, TWinControl>("TForm")
            .String("Caption", &TForm::SetCaption)
            .Integer("ClientWidth", &TForm::SetClientWidth)
            .Integer("ClientHeight", &TForm::SetClientHeight)
            .Enumeration<TFormBorderStyle>(
                "BorderStyle", &TForm::SetBorderStyle,
                {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"})
            .Event("OnCreate", &TForm::OnCreate);
        RegisterComponentClass<TPopupMenu, TComponent>("TPopupMenu")
            .Boolean("AutoPopup", &TPopupMenu::SetAutoPopup)
            .Enumeration<TMenuAutoFlag>("AutoHotkeys", &TPopupMenu::SetAutoHotkeys,
                                        {"maAutomatic", "maManual", "maParent"})
            .Enumeration<TMenuAutoFlag>("AutoLineReduction", &TPopupMenu::SetAutoLineReduction,
                                        {"maAutomatic", "maManual", "maParent"})
            .Event("OnPopup", &TPopupMenu::OnPopup);
        RegisterComponentClass<TMenuItem, TComponent>("TMenuItem")
            .String("Caption", &TMenuItem::SetCaption)
            .Boolean("Checked", &TMenuItem::SetChecked)
            .Boolean("Enabled", &TMenuItem::SetEnabled)
            .Boolean("Visible", &TMenuItem::SetVisible)
            .Event("OnClick", &TMenuItem::OnClick);
        // Derives from TComponent directly, so it shares only Tag with the controls and has to
        // publish its own OnCreate, as TForm does.
        RegisterComponentClass<TDataModule, TComponent>("TDataModule")
            .Event("OnCreate", &TDataModule::OnCreate)
            .Event("OnDestroy", &TDataModule::OnDestroy);
    });
}

} // namespace varnel
