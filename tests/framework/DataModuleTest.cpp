/*
 * Checks how data modules become known by name and how references in form resources wait for them.
 * A module is registered by Loaded(), not by SetName, and unregistered when destroyed. Registering
 * also binds waiting references whose component name and class both fit.
 */
#include "framework/DataModule.h"
#include "framework/FormResourceLoader.h"
#include "framework/GlobalComponents.h"

#include "TestClasses.h"

#include <gtest/gtest.h>

namespace varnel {
namespace {

using test::TTestControl;
using test::TTestForm;
using test::TTestMenu;

TEST(DataModule, IsFoundByNameFromLoadedUntilDestroyed) {
    test::RegisterTestClasses();
    EXPECT_EQ(FindModule("Menus"), nullptr);
    {
        TDataModule first;
        first.SetName("Menus");
        EXPECT_EQ(FindModule("Menus"), nullptr) << "registered before its components exist";
        first.Loaded();
        EXPECT_EQ(FindModule("Menus"), &first);
        {
            // A later module of the same name does not displace the first, and its destruction
            // must not take the first one's entry along.
            TDataModule second;
            second.SetName("Menus");
            second.Loaded();
            EXPECT_EQ(FindModule("Menus"), &first);
        }
        EXPECT_EQ(FindModule("Menus"), &first);
    }
    EXPECT_EQ(FindModule("Menus"), nullptr);
}

TEST(DataModule, RegisteringBindsWaitingReferencesOfFittingClass) {
    test::RegisterTestClasses();
    TTestForm form;
    // No module called Menus is registered yet, so the load succeeds and Link is left waiting.
    LoadFormResource(form,
                     "object F: TTestForm\n  object K: TTestControl\n    Link = Menus.Main\n"
                     "  end\nend\n",
                     "F.qfr");
    auto& knob = dynamic_cast<TTestControl&>(*form.FindComponent("K"));

    // A module of that name without the component, or with one of another class, does not do.
    {
        TDataModule wrong;
        wrong.SetName("Menus");
        TComponent::Create<TTestControl>(wrong).SetName("Main");
        wrong.Loaded();
        EXPECT_EQ(knob.link, nullptr);
    }
    // A misfit neither binds the reference nor uses it up; it keeps waiting for the next module of
    // that name.
    EXPECT_EQ(PendingReferenceCount(), 1u);

    TDataModule menus;
    menus.SetName("Menus");
    TTestMenu& main = TComponent::Create<TTestMenu>(menus);
    main.SetName("Main");
    menus.Loaded();
    EXPECT_EQ(knob.link, &main);
    EXPECT_EQ(PendingReferenceCount(), 0u);
    // Freeing the menu clears the link, although knob belongs to another owner.
    menus.FreeComponent(main);
    EXPECT_EQ(knob.link, nullptr);
}

} // namespace
} // namespace varnel
