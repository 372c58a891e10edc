// Ownership, names, component state and free notification.
#include "framework/Component.h"
#include "framework/PopupMenu.h"
#include "framework/WinControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnel {
namespace {

// Records the order in which components go.
struct Recorder : TComponent {
    Recorder(TComponent* owner, std::vector<std::string>& log, std::string name)
        : TComponent(owner), log_(log) {
        SetName(std::move(name));
    }
    ~Recorder() override { log_.push_back(Name()); }
    std::vector<std::string>& log_;
};

TEST(Component, NamesAreUniqueAmongTheOwnersComponents) {
    TComponent owner;
    auto& a = TComponent::Create<TComponent>(owner);
    a.SetName("GainSlider");
    auto& b = TComponent::Create<TComponent>(owner);
    try {
        b.SetName("GainSlider");
        FAIL() << "a duplicate name must be refused";
    } catch (const EComponentError& error) {
        EXPECT_NE(std::string(error.what()).find("GainSlider"), std::string::npos);
    }
    EXPECT_EQ(b.Name(), "");
    EXPECT_THROW(b.SetName("2ndSlider"), EComponentError);
    EXPECT_THROW(b.SetName("Gain Slider"), EComponentError);
    b.SetName("DryWetSlider");
    a.SetName("GainSlider"); // renaming to its own name is no conflict

    auto& unnamed1 = TComponent::Create<TComponent>(owner);
    auto& unnamed2 = TComponent::Create<TComponent>(owner);
    EXPECT_EQ(unnamed1.Name(), unnamed2.Name()) << "empty names never clash";

    EXPECT_EQ(owner.FindComponent("GainSlider"), &a);
    EXPECT_EQ(owner.FindComponent("DryWetSlider"), &b);
    EXPECT_EQ(owner.FindComponent("gainslider"), nullptr);
    EXPECT_EQ(owner.FindComponent(""), nullptr);

    // The same name under another owner is fine; moving it into this owner is not.
    TComponent other;
    auto& c = TComponent::Create<TComponent>(other);
    c.SetName("GainSlider");
    EXPECT_THROW(owner.InsertComponent(other.RemoveComponent(c)), EComponentError);
    EXPECT_EQ(owner.ComponentCount(), 4);
}

TEST(Component, OwnerFreesLastFirstAndCanGiveComponentsUp) {
    std::vector<std::string> log;
    auto owner = std::make_unique<TComponent>();
    TComponent::Create<Recorder>(*owner, log, "First");
    auto& second = TComponent::Create<Recorder>(*owner, log, "Second");
    TComponent::Create<Recorder>(*owner, log, "Third");

    std::unique_ptr<TComponent> removed = owner->RemoveComponent(second);
    ASSERT_EQ(removed.get(), &second);
    EXPECT_EQ(second.Owner(), nullptr);
    EXPECT_EQ(owner->FindComponent("Second"), nullptr);

    owner.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"Third", "First"}));
    removed.reset();
    EXPECT_EQ(log.back(), "Second") << "the removed component lived on with its new holder";

    // A registered (not owned) component is let go, not freed, when the owner goes first.
    log.clear();
    auto holder = std::make_unique<TComponent>();
    {
        Recorder onStack(holder.get(), log, "OnStack");
        holder.reset();
        EXPECT_EQ(onStack.Owner(), nullptr);
        EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(log, std::vector<std::string>{"OnStack"});
}

TEST(Component, FreeComponentNotifiesTheOwner) {
    struct Watcher : TComponent {
        void Notification(TComponent& component, Operation operation) override {
            TComponent::Notification(component, operation);
            seen.emplace_back(component.Name(), operation);
        }
        std::vector<std::pair<std::string, Operation>> seen;
    } owner;
    auto& item = TComponent::Create<TComponent>(owner);
    item.SetName("Item");
    owner.FreeComponent(item);
    ASSERT_EQ(owner.seen.size(), 2u);
    EXPECT_EQ(owner.seen[0].second, Operation::Insert);
    EXPECT_EQ(owner.seen[1], (std::pair<std::string, Operation>{"Item", Operation::Remove}));
    EXPECT_EQ(owner.ComponentCount(), 0);
}

// A menu in another module, freed before the controls that name it, leaves no reference
// behind; the other way round the menu forgets the control that opened it.
TEST(Component, FreeNotificationKeepsReferencesFromDangling) {
    TComponent form;
    auto module = std::make_unique<TComponent>();
    auto& menu = TComponent::Create<TPopupMenu>(*module);
    auto& a = TComponent::Create<TControl>(form);
    auto& b = TComponent::Create<TControl>(form);
    a.SetPopupMenu(&menu);
    b.SetPopupMenu(&menu);
    module.reset();
    EXPECT_EQ(a.PopupMenu(), nullptr);
    EXPECT_EQ(b.PopupMenu(), nullptr);

    TPopupMenu shared;
    {
        TControl opener(&form);
        opener.SetPopupMenu(&shared);
        shared.SetPopupComponent(&opener);
    }
    EXPECT_EQ(shared.PopupComponent(), nullptr);
    // Switching menus drops the notification of the old one: freeing it touches nothing.
    auto old = std::make_unique<TPopupMenu>();
    a.SetPopupMenu(old.get());
    a.SetPopupMenu(&shared);
    old.reset();
    EXPECT_EQ(a.PopupMenu(), &shared);
}

TEST(Component, LoadingStateAndTheAfterLoadingStep) {
    TComponent owner;
    auto& child = TComponent::Create<TComponent>(owner);
    EXPECT_FALSE(child.Loading());
    child.BeginLoading();
    EXPECT_TRUE(child.Loading());
    child.Loaded();
    EXPECT_FALSE(child.Loading());

    // Freeing a tree marks every part of it first, so parts can tell while they go.
    struct Probe : TComponent {
        Probe(TComponent* owner, bool& ownerDestroying)
            : TComponent(owner), flag(ownerDestroying) {}
        ~Probe() override { flag = Owner() == nullptr && Destroying(); }
        bool& flag;
    };
    bool marked = false;
    {
        TComponent root;
        TComponent::Create<Probe>(root, marked);
    }
    EXPECT_TRUE(marked);
}

} // namespace
} // namespace varnel
