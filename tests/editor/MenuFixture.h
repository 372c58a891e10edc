#pragma once

#include "editor/QuickMenuItem.h"
#include "editor/QuickPopupMenu.h"
#include "editor/QuickPopupMenuWindow.h"
#include "framework/Form.h"
#include "platform/Headless.h"
#include "platform/Input.h"
#include "platform/Messages.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace varnel::test {

// Steps that run one at a time while a menu's modal loop is idle, as a user acting on the
// open menu (only while it is the menu that is open). Each step is followed by a null message so
// that the loop always wakes for the next one; a menu still open when the steps run out is closed,
// so that a test never hangs.
class MenuScript {
public:
    using Step = std::function<void()>;

    MenuScript(const TQuickPopupMenu& menu, platform::WindowHandle wake, std::vector<Step> steps)
        : menu_(&menu), wake_(wake), steps_(std::move(steps)) {
        platform::AddIdleHandler(&Idle, this);
    }
    ~MenuScript() { platform::RemoveIdleHandler(&Idle, this); }
    MenuScript(const MenuScript&) = delete;
    MenuScript& operator=(const MenuScript&) = delete;

    // Whether the menu was still open after the last step.
    bool RanOut() const { return ranOut_; }
    std::size_t StepsRun() const { return next_; }

private:
    static void Idle(void* context) {
        auto* self = static_cast<MenuScript*>(context);
        if (TQuickPopupMenu::OpenMenu() != self->menu_)
            return;
        if (self->next_ < self->steps_.size()) {
            self->steps_[self->next_++]();
            platform::PostMessage(self->wake_, platform::WM_NULL, 0, 0);
            return;
        }
        self->ranOut_ = true;
        TQuickPopupMenu::CloseAllMenus();
    }

    const TQuickPopupMenu* menu_;
    platform::WindowHandle wake_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool ranOut_ = false;
};

// A form standing for the editor, with a control beside the one that opens the menu, and a
// menu of the context menu's shape: "&Reset", a separator and host entries.
class MenuFixture : public ::testing::Test {
protected:
    static constexpr Rect kMonitor{0, 0, 1024, 768};
    static constexpr Rect kWorkArea{0, 0, 1024, 740};

    void SetUp() override {
        platform::headless::SetMonitors({{kMonitor, kWorkArea, 96, true}});
        form = MakeComponent<TForm>();
        form->SetBounds(100, 100, 400, 300);
        knob = &TComponent::Create<TControl>(*form);
        knob->SetParent(form.get());
        knob->SetBounds(20, 20, 40, 40);
        other = &TComponent::Create<TControl>(*form);
        other->SetParent(form.get());
        other->SetBounds(300, 200, 60, 60);
        other->OnMouseDown = [this](TComponent&, TMouseButton, TShiftState, int, int) {
            ++otherPresses;
        };
        form->HandleNeeded();
        form->Show();
        platform::SetFocus(form->Handle());

        menu = MakeComponent<TQuickPopupMenu>();
        menu->SetPopupComponent(knob);
        reset = AddItem(u"&Reset");
        line = AddItem(u"-");
        menu->OnCloseMenu = [this](TComponent&) { closedAt = events.size(); };
        platform::PumpMessages();
    }

    void TearDown() override {
        TQuickPopupMenu::CloseAllMenus();
        menu.reset();
        form.reset();
        platform::PumpMessages();
        platform::headless::MoveMouse({0, 0});
    }

    // An item whose OnClick writes its caption into the event list.
    TMenuItem* AddItem(std::u16string caption, bool enabled = true) {
        auto& item = TComponent::Create<TQuickMenuItem>(menu->Items());
        item.SetCaption(caption);
        item.SetEnabled(enabled);
        item.OnClick = [this, caption](TComponent&) {
            events.push_back(caption);
            clickWhileOpen = clickWhileOpen || menu->Active() || TQuickPopupMenu::OpenMenu();
        };
        menu->Items().Add(item);
        return &item;
    }

    // Opens the menu at a screen point and runs the steps inside its loop.
    bool RunMenu(Point at, std::vector<MenuScript::Step> steps) {
        MenuScript script(*menu, form->Handle(), std::move(steps));
        menu->Popup(at.x, at.y);
        platform::PumpMessages();
        return !script.RanOut();
    }

    static void Key(int vk) {
        platform::headless::PressKey(vk);
        platform::headless::ReleaseKey(vk);
    }

    std::u16string HotCaption() const {
        const TQuickPopupMenuWindow* window = menu->Window();
        const TMenuItem* hot = window ? window->HotItem() : nullptr;
        return hot ? hot->Caption() : u"(none)";
    }

    std::unique_ptr<TForm> form;
    TControl* knob = nullptr;
    TControl* other = nullptr;
    int otherPresses = 0;
    std::unique_ptr<TQuickPopupMenu> menu;
    TMenuItem* reset = nullptr;
    TMenuItem* line = nullptr;
    std::vector<std::u16string> events;
    std::size_t closedAt = 0;
    bool clickWhileOpen = false;
};

} // namespace varnel::test
