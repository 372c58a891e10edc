/*
 * Loads form resources from text into test forms and modules, then checks the component tree, the
 * bound handlers and references, and what a failed load leaves behind. The good cases read two
 * resource files; the error cases build small texts in place and compare the whole message. A
 * reference into a module that is not loaded yet waits in a list shared by all loads: loading the
 * module binds it, while freeing the form or failing its load drops it. That list outlives a
 * single test, so the fixture checks after each one that nothing is left waiting.
 */
#include "framework/FormResourceLoader.h"
#include "framework/GlobalComponents.h"

#include "FindTestFormResource.h"
#include "TestClasses.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace varnel {
namespace {

using test::TestStyle;
using test::TTestControl;
using test::TTestForm;
using test::TTestMenu;
using test::TTestModule;

class FormResourceLoader : public ::testing::Test {
protected:
    void SetUp() override { test::RegisterTestClasses(); }
    // Runs after the locals of the test body are gone, so a count above zero means that a freed
    // form left its entry in the list.
    void TearDown() override { EXPECT_EQ(PendingReferenceCount(), 0u); }

    static void LoadTestForm(TTestForm& form) {
        LoadFormResource(form, *FindTestFormResource("TestForm.qfr"), "TestForm.qfr");
    }
    // Returned through a pointer so that a test can free the module at a chosen moment and watch
    // the references to it.
    static std::unique_ptr<TTestModule> LoadTestModule() {
        auto module = std::make_unique<TTestModule>();
        LoadFormResource(*module, *FindTestFormResource("TestModule.qfr"), "TestModule.qfr");
        return module;
    }
    // A missing name and a component of another type end alike, since a dynamic_cast of null is
    // null too. Throwing stops the test there, before it can use a null reference.
    template <typename T> static T& Get(const TComponent& root, std::string_view name) {
        auto* component = dynamic_cast<T*>(root.FindComponent(name));
        if (!component)
            throw std::runtime_error("missing " + std::string(name));
        return *component;
    }
};

TEST_F(FormResourceLoader, CreatesComponentsWithTheirValuesAndHandlers) {
    TTestForm form;
    LoadTestForm(form);

    EXPECT_EQ(form.Name(), "TestForm");
    EXPECT_EQ(form.Tag(), 7);
    EXPECT_EQ(form.caption, "Test");
    // The form owns all three components in a flat list, in the order they were created, even
    // though two of them sit inside Panel. The nesting shows only in Parent and Controls.
    ASSERT_EQ(form.Components().size(), 3u);
    EXPECT_EQ(form.Components()[0]->Name(), "Panel");
    EXPECT_EQ(form.Components()[1]->Name(), "Knob1");
    EXPECT_EQ(form.Components()[2]->Name(), "Label1");
    auto& panel = Get<TTestControl>(form, "Panel");
    auto& knob = Get<TTestControl>(form, "Knob1");
    auto& label = Get<TTestControl>(form, "Label1");
    EXPECT_EQ(panel.Parent(), static_cast<TWinControl*>(&form));
    EXPECT_EQ(panel.Controls(), (std::vector<TControl*>{&knob, &label}));

    EXPECT_EQ(knob.count, 42);
    EXPECT_EQ(knob.speed, 0.25f);
    EXPECT_EQ(knob.colour, 536870911);
    // The last character lies above U+FFFF, so in UTF-16 it takes two units, D83D and DD0A. A
    // reader that decoded one unit per character would fail here.
    EXPECT_EQ(knob.caption, u"Gr\u00FC\u00DFe \U0001F50A");
    // A set is stored as a bit mask; here bits 0 and 2 are set and bit 1 is not.
    EXPECT_EQ(knob.options, 0b101u);
    EXPECT_EQ(knob.style, TestStyle::Fancy);
    EXPECT_EQ(knob.BoundsRect().left, 5);
    EXPECT_EQ(knob.BoundsRect().Height(), 40);
    EXPECT_EQ(knob.font.name, "Arial");
    EXPECT_EQ(knob.font.height, 12.0f);
    EXPECT_EQ(knob.font.italic, 0.6f);
    EXPECT_EQ(knob.font.colour, 15395562);
    // A forward reference: Label1 is created after Knob1, so the name can be bound only once the
    // later component exists.
    EXPECT_EQ(knob.buddy, &label);
    EXPECT_EQ(label.caption, u"Gr\u00F6\u00DFe");
    // Colours are signed 32-bit values, so one with the top bit set reads as negative: -11712449
    // is the bit pattern FF4D483F.
    EXPECT_EQ(label.colour, -11712449);
    EXPECT_FALSE(label.Enabled());
    EXPECT_EQ(label.Hint(), u"|^b^aGain");
    EXPECT_FALSE(label.OnChange);

    // OnChange was bound before Count and Speed were written, yet loading fired nothing.
    EXPECT_TRUE(form.changes.empty());
    // The value was 42, so this is a real change, and the handler bound by the resource now
    // reports the knob as its sender.
    knob.SetCount(5);
    EXPECT_EQ(form.changes, (std::vector<TComponent*>{&knob}));
    std::u16string text;
    ASSERT_TRUE(knob.OnGetText);
    knob.OnGetText(knob, 3, text);
    EXPECT_EQ(text, u"#3");

    // Loaded() in creation order, the root last, each while still flagged as loading.
    EXPECT_EQ(form.loaded, (std::vector<std::string>{"Panel", "Knob1", "Label1", "TestForm"}));
    EXPECT_TRUE(knob.loadingBeforeLoaded);
    EXPECT_TRUE(form.loadingSeenByRoot);
    EXPECT_FALSE(knob.Loading());
    EXPECT_FALSE(form.Loading());
}

TEST_F(FormResourceLoader, ModuleReferenceWaitsForTheModuleAndNeverDangles) {
    TTestForm form;
    LoadTestForm(form);
    auto& knob = Get<TTestControl>(form, "Knob1");
    // TestModule is not loaded yet. That is no error: the property stays null and one entry waits
    // for the module.
    EXPECT_EQ(knob.link, nullptr);
    EXPECT_EQ(PendingReferenceCount(), 1u);

    auto module = LoadTestModule();
    // The creation handler of the module ran once.
    EXPECT_EQ(module->created, 1);
    EXPECT_EQ(knob.link, &Get<TTestMenu>(*module, "Menu"));
    EXPECT_EQ(PendingReferenceCount(), 0u);

    // A second form binds at once.
    TTestForm second;
    // The module is registered now, so nothing has to wait, and both knobs end up with the same
    // menu.
    LoadTestForm(second);
    EXPECT_EQ(Get<TTestControl>(second, "Knob1").link, knob.link);

    // Both forms are still alive here. Freeing the module has to reach every control that refers
    // to its menu, or the links would point at freed memory.
    module.reset();
    EXPECT_EQ(knob.link, nullptr);
    EXPECT_EQ(Get<TTestControl>(second, "Knob1").link, nullptr);
}

TEST_F(FormResourceLoader, FreedFormDropsItsWaitingReference) {
    {
        TTestForm form;
        LoadTestForm(form);
        EXPECT_EQ(PendingReferenceCount(), 1u);
    }
    EXPECT_EQ(PendingReferenceCount(), 0u);
    auto module = LoadTestModule(); // would write into the freed control otherwise
    // Shows that the module really was registered, so the step that binds waiting references did
    // run without the freed form.
    EXPECT_NE(FindModule("TestModule"), nullptr);
}

struct ErrorCase {
    std::string text;
    std::string message;
};

// The load throws the message, naming the resource, and leaves no component, no loaded step,
// no loading flag and no waiting reference behind.
void ExpectTheLoadFailsAndLeavesNothing(const ErrorCase& c) {
    // A new form for each case, so whatever is found in it afterwards comes from this one load.
    TTestForm form;
    try {
        LoadFormResource(form, c.text, "E.qfr");
        // Adds a failure without returning, so the checks for leftovers below run even when the
        // load wrongly succeeds.
        ADD_FAILURE() << "no error for:\n" << c.text;
    } catch (const EFormResourceError& e) {
        // Compares the complete text, which fixes the line number and the wording as well as the
        // kind of error.
        EXPECT_EQ(std::string(e.what()), c.message);
        EXPECT_EQ(e.Resource(), "E.qfr");
    }
    EXPECT_TRUE(form.Components().empty()) << c.message;
    EXPECT_TRUE(form.loaded.empty()) << c.message;
    EXPECT_FALSE(form.Loading()) << c.message;
    EXPECT_EQ(PendingReferenceCount(), 0u) << c.message;
}

// A form with a menu M and a control K whose property lines start at line 5.
std::string FormWith(std::string_view lines) {
    return "object TestForm: TTestForm\n  object M: TTestMenu\n  end\n"
           "  object K: TTestControl\n    " +
           std::string(lines) + "\n  end\nend\n";
}

TEST_F(FormResourceLoader, ErrorsNameResourceLineAndNameAndLeaveNothingBehind) {
    const std::string k = " of K (TTestControl)";
    const ErrorCase cases[] = {
        {"object TestForm: TNope\nend\n", "E.qfr:1: unknown class 'TNope' of TestForm"},
        {"object TestForm: TTestControl\nend\n",
         "E.qfr:1: the root 'TestForm' is not a TTestControl"},
        {"object TestForm: TTestForm\n  object A: TTestMenu\n  end\n  object B: TNope\n  "
         "end\nend\n",
         "E.qfr:4: unknown class 'TNope' of B"},
        {"object TestForm: TTestForm\n  object A: TTestMenu\n  end\n  object A: TTestMenu\n  end\n"
         "end\n",
         "E.qfr:4: duplicate name 'A'"},
        {"object TestForm: TTestForm\n  object TestForm: TTestMenu\n  end\nend\n",
         "E.qfr:2: duplicate name 'TestForm'"},
        {"object TestForm: TTestForm\n  object D: TDataModule\n    Tag = 1\n  end\n"
         "  object X: TTestMenu\n    Colr = 2\n  end\nend\n",
         "E.qfr:6: unknown property 'Colr' of X (TTestMenu)"},
        {FormWith("Colr = 1"), "E.qfr:5: unknown property 'Colr'" + k},
        {FormWith("Font.Heigth = 1.0"), "E.qfr:5: unknown property 'Font.Heigth'" + k},
        {FormWith("Count.Low = 1"), "E.qfr:5: unknown property 'Count.Low'" + k},
        {FormWith("OnChange = Nope"),
         "E.qfr:5: unknown handler 'Nope' of TestForm (TTestForm) for OnChange" + k},
        {FormWith("OnChange = ControlGetText"),
         "E.qfr:5: handler 'ControlGetText' does not fit the parameters of OnChange" + k},
        {FormWith("OnGetText = ControlChange"),
         "E.qfr:5: handler 'ControlChange' does not fit the parameters of OnGetText" + k},
        {FormWith("Style = TS_Nope"), "E.qfr:5: unknown member 'TS_Nope' of Style" + k},
        {FormWith("Options = [toA,\n      toZ]"), "E.qfr:6: unknown member 'toZ' of Options" + k},
        {FormWith("Count = \"1\""), "E.qfr:5: bad value for Count" + k + ": expected an integer"},
        {FormWith("Count = 2147483648"),
         "E.qfr:5: bad value for Count" + k + ": expected a 32-bit integer"},
        {FormWith("Speed = fast"), "E.qfr:5: bad value for Speed" + k + ": expected a number"},
        {FormWith("Enabled = 1"),
         "E.qfr:5: bad value for Enabled" + k + ": expected true or false"},
        {FormWith("Caption = 5"),
         "E.qfr:5: bad value for Caption" + k + ": expected a quoted string"},
        {FormWith("Style = [TS_Fancy]"),
         "E.qfr:5: bad value for Style" + k + ": expected a member name"},
        {FormWith("Options = toA"),
         "E.qfr:5: bad value for Options" + k + ": expected a set such as [a, b]"},
        {FormWith("Bounds = (1, 2, 3)"),
         "E.qfr:5: bad value for Bounds" + k + ": expected (left, top, width, height)"},
        {FormWith("Color = 4294967296"),
         "E.qfr:5: bad value for Color" + k + ": expected a colour value or name"},
        {FormWith("Color = clPurple"), "E.qfr:5: unknown colour 'clPurple' for Color" + k},
        {FormWith("Font = 3"),
         "E.qfr:5: bad value for Font" + k + ": expected its fields, as in Font.Field = value"},
        {FormWith("Buddy = Nobody"), "E.qfr:5: unknown component 'Nobody' for Buddy" + k},
        {FormWith("Buddy = M"), "E.qfr:5: component 'M' for Buddy" + k + " is not a TTestControl"},
        {FormWith("Buddy = TestForm.M.X"),
         "E.qfr:5: bad value for Buddy" + k + ": expected Name or Module.Name"},
        // The waiting references of a failed load go with it, the root's own as well.
        {"object TestForm: TTestForm\n  Menu = Elsewhere.Menu\n  object B: TNope\n  end\nend\n",
         "E.qfr:3: unknown class 'TNope' of B"},
        {FormWith("Link = Elsewhere.Menu\n    Count = x"),
         "E.qfr:6: bad value for Count" + k + ": expected an integer"},
    };
    for (const ErrorCase& c : cases)
        ExpectTheLoadFailsAndLeavesNothing(c);
}

TEST_F(FormResourceLoader, ReferenceIntoARegisteredModuleIsChecked) {
    // Has to stay alive during the loop. With the module registered, a wrong name or type is
    // reported during the load, whereas a reference into an unknown module would just wait.
    auto module = LoadTestModule();
    const std::string k = " of K (TTestControl)";
    const ErrorCase cases[] = {
        {FormWith("Link = TestModule.Nope"),
         "E.qfr:5: unknown component 'TestModule.Nope' for Link" + k},
        {FormWith("Buddy = TestModule.Menu"),
         "E.qfr:5: component 'TestModule.Menu' for Buddy" + k + " is not a TTestControl"},
    };
    for (const ErrorCase& c : cases)
        ExpectTheLoadFailsAndLeavesNothing(c);
}

TEST_F(FormResourceLoader, FailedModuleLoadIsNotRegistered) {
    TTestModule module;
    // The bad Tag comes after OnCreate has been read and Menu has been created, so the load fails
    // with work already done. The count of 0 below shows that the creation handler is not called
    // for a load that fails.
    EXPECT_THROW(LoadFormResource(module,
                                  "object TestModule: TTestModule\n  OnCreate = ModuleCreate\n"
                                  "  object Menu: TTestMenu\n    Tag = x\n  end\nend\n",
                                  "M.qfr"),
                 EFormResourceError);
    EXPECT_EQ(FindModule("TestModule"), nullptr);
    EXPECT_TRUE(module.Components().empty());
    EXPECT_EQ(module.created, 0);
}

// Random mutations of a good resource load, or fail cleanly: the bad values reach the writers.
TEST_F(FormResourceLoader, SurvivesRandomMutations) {
    // A fixed seed makes each run try the same texts, so a failure can be repeated. The standard
    // defines the output of this generator, and plain remainders avoid the distributions, whose
    // results differ between libraries.
    std::mt19937 rng(7);
    const std::string original(*FindTestFormResource("TestForm.qfr"));
    // Mostly punctuation of the format and letters from its keywords and names, so many mutants
    // stay close to valid and get past the first syntax check.
    const std::string alphabet = "=:.,[]()\"\\#$-_ 019eETS_KnobLabelclNoneFontCounttrue\n";
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        // Each round starts from the original again, so a text is never more than three edits away
        // from it.
        std::string text = original;
        for (int e = 0; e < 3; ++e) {
            const std::size_t at = rng() % text.size();
            // Either overwrites one character or inserts one. Nothing is removed, so the text
            // cannot become empty and the remainder by its size stays defined.
            if (rng() % 2)
                text[at] = alphabet[rng() % alphabet.size()];
            else
                text.insert(at, 1, alphabet[rng() % alphabet.size()]);
        }
        TTestForm form;
        try {
            // Only the loader's own error type is caught. Any other exception leaves the loop and
            // fails the test.
            LoadFormResource(form, text, "Fuzz.qfr");
            ++loaded;
        } catch (const EFormResourceError&) {
            EXPECT_TRUE(form.Components().empty());
        }
    }
    // Both outcomes must occur: if every mutant loaded, or none did, one of the two paths would
    // have gone untested.
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, 3000);
}

TEST_F(FormResourceLoader, ResourcesAreFoundByFileName) {
    EXPECT_TRUE(FindTestFormResource("TestModule.qfr"));
    EXPECT_FALSE(FindTestFormResource("TestModule"));
    // The first 30 characters are exactly the header of the root object, which shows that the name
    // led to the right text.
    EXPECT_EQ(FindTestFormResource("TestModule.qfr")->substr(0, 30),
              "object TestModule: TTestModule");
}

} // namespace
} // namespace varnel
