// The menu model: items inserted and deleted at run time, accelerators, radio groups.
#include "framework/PopupMenu.h"

#include <gtest/gtest.h>

#include <string>

namespace varnel {
namespace {

TEST(Menu, ItemsAreInsertedAndDeletedAtRunTime) {
    // Owner and list are separate things: Create's argument becomes the owner, while Add only
    // places the item in the menu. The module owns two items, the root item owns the entries made
    // later.
    TComponent module;
    auto& menu = TComponent::Create<TPopupMenu>(module);
    TMenuItem& root = menu.Items();
    auto& reset = TComponent::Create<TMenuItem>(module);
    reset.SetCaption(u"&Reset");
    auto& line = TComponent::Create<TMenuItem>(module);
    line.SetCaption(u"-");
    root.Add(reset);
    root.Add(line);
    EXPECT_TRUE(line.IsLine());
    EXPECT_EQ(reset.ParentMenu(), &menu);

    // Host entries, owned by the root item: deleting one frees it.
    for (int n = 0; n < 3; ++n) {
        auto& entry = TComponent::Create<TMenuItem>(root);
        entry.SetTag(n);
        root.Add(entry);
    }
    // The list is now reset, line and three entries, so index 2 is the first entry; the insertion
    // moves it to 3 and brings the count to 6.
    auto& first = root.Items(2);
    root.Insert(2, TComponent::Create<TMenuItem>(root));
    EXPECT_EQ(root.IndexOf(first), 3);
    EXPECT_EQ(root.Count(), 6);
    while (root.Count() > 2)
        root.Delete(root.Count() - 1);
    EXPECT_EQ(root.ComponentCount(), 0) << "deleted entries owned by the root are freed";
    EXPECT_EQ(root.Count(), 2);

    // An item that the module owns only leaves the list.
    root.Delete(1);
    EXPECT_EQ(line.Parent(), nullptr);
    EXPECT_EQ(line.Owner(), &module);

    EXPECT_THROW(root.Insert(0, reset), EMenuError) << "inserted twice";
    EXPECT_THROW(reset.Add(root), EMenuError) << "into its own child";
    // One item is left, so index 5 lies past the end. The item itself could go in, as Delete has
    // taken it out of the list.
    EXPECT_THROW(root.Insert(5, line), EMenuError);
    EXPECT_THROW(root.Delete(3), EMenuError);

    // An item freed while in a list leaves the list.
    module.FreeComponent(reset);
    EXPECT_EQ(root.Count(), 0);
}

TEST(Menu, Accelerators) {
    struct Case {
        std::u16string caption;
        char16_t accelerator;
        std::u16string shown;
    };
    // A single '&' marks the next character, reported in upper case: 'Save &as' gives A. '&&'
    // stands for a plain ampersand, so '&&Not &this' passes over it and gives T. An '&' at the
    // very end marks nothing and stays visible.
    const Case cases[] = {
        {u"&Reset", u'R', u"Reset"},
        {u"Save &as", u'A', u"Save as"},
        {u"Fish && Chips", 0, u"Fish & Chips"},
        {u"&&Not &this", u'T', u"&Not this"},
        {u"Plain", 0, u"Plain"},
        {u"Trailing&", 0, u"Trailing&"},
    };
    for (const Case& c : cases) {
        TMenuItem item;
        item.SetCaption(c.caption);
        EXPECT_EQ(item.Accelerator(), c.accelerator);
        EXPECT_EQ(TMenuItem::StripHotkey(c.caption), c.shown);
    }

    TPopupMenu menu;
    // The menu is their owner and is declared first, so these are destroyed before it.
    TMenuItem reset(&menu), hidden(&menu), disabled(&menu);
    reset.SetCaption(u"&Reset");
    hidden.SetCaption(u"&Hidden");
    hidden.SetVisible(false);
    disabled.SetCaption(u"&Disabled");
    disabled.SetEnabled(false);
    for (TMenuItem* item : {&reset, &hidden, &disabled})
        menu.Items().Add(*item);
    int clicks = 0;
    reset.OnClick = [&](TComponent& sender) {
        EXPECT_EQ(&sender, &reset);
        ++clicks;
    };
    // Case does not matter for the key: 'r' finds the accelerator R.
    EXPECT_TRUE(menu.DispatchAccelerator(u'r'));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(menu.DispatchAccelerator(u'h'));
    EXPECT_FALSE(menu.DispatchAccelerator(u'd'));
    EXPECT_FALSE(menu.DispatchAccelerator(u'x'));
}

TEST(Menu, RadioItemsOfAGroupExcludeEachOther) {
    TMenuItem root;
    TMenuItem a, b, c, other;
    for (TMenuItem* item : {&a, &b, &c, &other}) {
        item->SetRadioItem(true);
        root.Add(*item);
    }
    // Only this item changes its group; a, b and c stay together in the one they start in.
    other.SetGroupIndex(1);
    other.SetChecked(true);
    a.SetChecked(true);
    b.SetChecked(true);
    EXPECT_FALSE(a.Checked());
    EXPECT_TRUE(b.Checked());
    EXPECT_TRUE(other.Checked()) << "another group";
    c.SetRadioItem(false);
    c.SetChecked(true);
    EXPECT_TRUE(b.Checked()) << "a plain check item leaves the group alone";

    int clicks = 0;
    a.OnClick = [&](TComponent&) { ++clicks; };
    // The handler is set, so only the disabled state keeps the count at 0.
    a.SetEnabled(false);
    a.Click();
    EXPECT_EQ(clicks, 0);
}

} // namespace
} // namespace varnel
