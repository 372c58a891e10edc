/*
 * Component classes that record what is done to them, so that a test can afterwards look at plain
 * fields. When a control's Loaded() runs, it notes whether loading was still on and appends its
 * name to the list of the form that owns it; the form adds its own name to the same list, which
 * thus gives the order of the calls. A control borrows the components it points to and forgets
 * them through Notification().
 */
#pragma once

// Small component classes with one published property of each kind, for the resource tests.

#include "framework/ClassRegistry.h"
#include "framework/Control.h"
#include "framework/DataModule.h"
#include "framework/WinControl.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace varnel::test {

// Registered as TS_Plain, TS_Fancy and TS_Sober in this same order; keep the two lists in step.
enum class TestStyle { Plain, Fancy, Sober };

struct TestFont {
    std::string name;
    float height = 0.0f;
    float italic = 0.0f;
    std::int32_t colour = -1;
};

// Records which of the root's components ran Loaded(), and in which order.
class TTestForm : public TWinControl {
public:
    using GetTextEvent = std::function<void(TComponent&, std::int32_t, std::u16string&)>;

    using TWinControl::TWinControl;

    void ControlChange(TComponent& sender) { changes.push_back(&sender); }
    // Gives one character after the '#', so only 0 to 9 show as digits: 3 becomes "#3", but 10
    // becomes "#:".
    void ControlGetText(TComponent&, std::int32_t value, std::u16string& text) {
        text = u"#" + std::u16string(1, static_cast<char16_t>(u'0' + value));
    }
    void Loaded() override {
        loaded.push_back(Name());
        loadingSeenByRoot = Loading();
        TWinControl::Loaded();
    }

    std::vector<TComponent*> changes;
    std::vector<std::string> loaded;
    TComponent* menu = nullptr;
    bool loadingSeenByRoot = false;
    std::string caption;
};

// Windowed, so that it can hold the others in a resource.
class TTestControl : public TWinControl {
public:
    using NotifyEvent = std::function<void(TComponent&)>;

    using TWinControl::TWinControl;

    // As the toolkit's value writers: outside loading a change is announced.
    void SetCount(std::int32_t v) {
        // Stored first, so that a handler reading count sees the new value. Setting an equal value
        // is announced as well.
        count = v;
        Changed();
    }
    void SetSpeed(float v) {
        speed = v;
        Changed();
    }
    void SetColour(std::int32_t v) { colour = v; }
    void SetCaption(std::u16string v) { caption = std::move(v); }
    void SetOptions(std::uint32_t v) { options = v; }
    void SetStyle(TestStyle v) { style = v; }
    void SetBuddy(TTestControl* v) { buddy = v; }
    void SetLink(TComponent* v) { link = v; }

    // Two separate tests, because link and buddy may point to the same component.
    void Notification(TComponent& component, Operation operation) override {
        if (operation == Operation::Remove && &component == link)
            link = nullptr;
        if (operation == Operation::Remove && &component == buddy)
            buddy = nullptr;
        TWinControl::Notification(component, operation);
    }
    void Loaded() override {
        loadingBeforeLoaded = Loading();
        // With no owner, or one of another class, the cast gives null and the name is not
        // recorded.
        if (auto* form = dynamic_cast<TTestForm*>(Owner()))
            form->loaded.push_back(Name());
        TWinControl::Loaded();
    }

    std::int32_t count = 0;
    float speed = 0.0f;
    std::int32_t colour = 0;
    std::u16string caption;
    std::uint32_t options = 0;
    TestStyle style = TestStyle::Plain;
    TestFont font;
    TTestControl* buddy = nullptr;
    TComponent* link = nullptr;
    bool loadingBeforeLoaded = false;
    NotifyEvent OnChange;
    TTestForm::GetTextEvent OnGetText;

private:
    // Calling an empty std::function would throw, hence the test for a handler.
    void Changed() {
        if (!Loading() && OnChange)
            OnChange(*this);
    }
};

class TTestMenu : public TComponent {
public:
    using TComponent::TComponent;
};

class TTestModule : public TDataModule {
public:
    using TDataModule::TDataModule;
    void ModuleCreate(TComponent&) { ++created; }
    int created = 0;
};

void RegisterTestClasses();

} // namespace varnel::test
