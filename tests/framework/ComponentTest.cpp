#include "framework/Component.h"

#include <gtest/gtest.h>

namespace varnel {
namespace {

// Keeps a reference to another component and forgets it when told of its removal.
class TReferrer : public TComponent {
public:
    using TComponent::TComponent;
    void Notification(TComponent& component, Operation operation) override {
        if (operation == Operation::Remove && &component == target)
            target = nullptr;
        ++notifications;
    }
    TComponent* target = nullptr;
    int notifications = 0;
};

TEST(Component, NamesAreUniqueAmongTheOwnersComponents) {
    TComponent owner;
    TComponent& a = TComponent::CreateOwned<TComponent>(owner);
    TComponent& b = TComponent::CreateOwned<TComponent>(owner);
    a.SetName("A");
    EXPECT_THROW(b.SetName("A"), EComponentError);
    EXPECT_EQ(b.Name(), "");
    b.SetName("B");
    a.SetName("A"); // its own name again is no duplicate
    EXPECT_EQ(owner.FindComponent("A"), &a);
    EXPECT_EQ(owner.FindComponent("B"), &b);
    EXPECT_EQ(owner.FindComponent(""), nullptr);

    owner.FreeComponent(a);
    EXPECT_EQ(owner.FindComponent("A"), nullptr);
    EXPECT_EQ(owner.Components().size(), 1u);
    TComponent stranger;
    EXPECT_THROW(owner.FreeComponent(stranger), EComponentError);
}

TEST(Component, FreeNotificationReachesTheReferrerOnlyWhileBothLive) {
    TReferrer referrer;
    {
        TComponent target;
        referrer.target = &target;
        target.FreeNotification(referrer);
    }
    EXPECT_EQ(referrer.target, nullptr);
    EXPECT_EQ(referrer.notifications, 1);

    // A referrer that goes first is forgotten: the target's later destruction tells nobody.
    TComponent target;
    {
        TReferrer early;
        target.FreeNotification(early);
    }
    auto owner = std::make_unique<TComponent>();
    TReferrer& owned = TComponent::CreateOwned<TReferrer>(*owner);
    target.FreeNotification(owned);
    owned.target = &target;
    target.RemoveFreeNotification(owned);
    owner.reset();
}

TEST(Component, OwnedComponentsAreDestroyingWhenFreed) {
    struct Probe : TComponent {
        using TComponent::TComponent;
        ~Probe() override { *seen = Destroying(); }
        bool* seen = nullptr;
    };
    bool seen = false;
    {
        TComponent owner;
        TComponent::CreateOwned<Probe>(owner).seen = &seen;
    }
    EXPECT_TRUE(seen);
}

} // namespace
} // namespace varnel
