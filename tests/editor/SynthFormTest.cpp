// The editor form as its resource builds it: the layout, the control table, the shared context
// menu and the handlers bound by name.
#include "editor/SynthForm.h"
#include "controls/PaintBoxSelector.h"
#include "controls/QuickBtn.h"
#include "controls/QuickLabel.h"
#include "controls/VectorBevel.h"
#include "controls/VectorCheckBox.h"
#include "controls/VectorDigiWheel.h"
#include "controls/VectorSlider.h"
#include "controls/VectorWheel.h"
#include "editor/SynthResModule.h"
#include "framework/ClassRegistry.h"
#include "framework/FormResourceParser.h"
#include "framework/GlobalComponents.h"
#include "graphics/DIB.h"
#include "graphics/PngWriter.h"
#include "platform/Cursor.h"
#include "platform/Paint.h"
#include "platform/Window.h"
#include "varnel/plugin.h"

#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace varnel {
namespace {

// Marks a selector without a default value; in the table below only FilterPosBtn expects it.
constexpr std::int32_t kNoDefault = TCustomSelector::kNoDefault;

// Forms made by a test live in forms_ until TearDown, and all of them share one resource module
// whose menu their controls point to. Tests therefore hold plain references and never delete a
// form themselves.
class SynthFormTest : public ::testing::Test {
protected:
    // The order matters: the controls hold pointers to the module's menu, so the forms go first
    // and the module after them. Freeing the module also gives the next test a clean start, which
    // TwoFormsShareOneResourceModuleAndItsMenu checks in its first line.
    void TearDown() override {
        forms_.clear();
        TSynthResModule::FreeShared();
    }

    // The vector holds pointers, so a form stays where it is when a later one is added and earlier
    // references remain valid.
    TSynthEditorForm& NewForm() {
        forms_.push_back(MakeComponent<TSynthEditorForm>());
        return *forms_.back();
    }

    // A missing name and a control of another class both end in the exception, which GoogleTest
    // reports as a failure of the test, instead of a null reference being used.
    template <typename C> static C& Child(const TSynthEditorForm& form, const char* name) {
        auto* control = dynamic_cast<C*>(form.FindComponent(name));
        if (!control)
            throw std::logic_error(std::string("no control ") + name);
        return *control;
    }

    std::vector<std::unique_ptr<TSynthEditorForm>> forms_;
};

// What the form tells its plug-in, in order.
class RecordingPlug : public TEditorPlug {
public:
    // Both notifications go into one list, so their order relative to each other can be checked
    // and not just their contents.
    struct Call {
        std::string what;
        std::int32_t index, value, flags;
        bool operator==(const Call&) const = default;
    };

    // This call has no flags, so 0 is recorded in their place and the expected lists have to say 0
    // as well.
    void NotifyParamEdited(std::int32_t index, std::int32_t value) override {
        calls.push_back({"edited", index, value, 0});
    }
    // Hands the value back unchanged, as an engine would that accepts it without adjusting it.
    std::int32_t HandleParameter(std::int32_t index, std::int32_t value,
                                 std::int32_t flags) override {
        calls.push_back({"handle", index, value, flags});
        return value;
    }
    // Fixed answers that are not recorded; a test that compares the calls sees only the two
    // methods above.
    std::int32_t ParamValue(std::int32_t) const override { return 0; }
    std::intptr_t HostRequest(std::int32_t, std::intptr_t, std::intptr_t) override { return 0; }

    std::vector<Call> calls;
};

// GoogleTest uses this to print the calls when a comparison fails, for example as "handle(6, 1000,
// 7)" for flags of 7, instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const RecordingPlug::Call& c) {
    return out << c.what << "(" << c.index << ", " << c.value << ", " << c.flags << ")";
}

// What one control on the panel should look like after loading. The tag also sorts the rows: value
// controls have 0 to 11, caption buttons -1, while labels and bevels have 0 just like GainSlider.
// The tag alone therefore does not identify a value control.
struct Row {
    const char* name;
    const char* className;
    std::int32_t tag;
    Rect bounds; // left, top, right, bottom
    // Value controls only.
    std::int32_t min = 0, max = 0, value = 0, defaultValue = 0;
    // Doubles as the mark of a value control: where it stays null, the test expects an empty hint
    // and no context menu, and does not look at the range, value and default.
    const char16_t* hint = nullptr;
    std::int32_t moveSpeed = 0; // wheels only
};

// Turns a position and size into edges: Box(245, 10, 22, 138) gives left 245, top 10, right 267,
// bottom 148.
Rect Box(int left, int top, int width, int height) {
    return {left, top, left + width, top + height};
}

// The order of the rows is the expected z order, so a control added to the resource needs its row
// at the same place. The order is not arbitrary, because controls overlap: RelationWheelLabel
// spans x from 9 to 75, while RelationWheel already starts at 69.
const Row kLayout[] = {
    {"VectorBevel1", "TVectorBevel", 0, Box(5, 5, 98, 50)},
    {"VectorBevel2", "TVectorBevel", 0, Box(5, 60, 98, 155)},
    {"VectorBevel3", "TVectorBevel", 0, Box(108, 5, 98, 159)},
    {"VectorBevel4", "TVectorBevel", 0, Box(108, 169, 165, 46)},
    {"VectorBevel5", "TVectorBevel", 0, Box(211, 5, 62, 159)},
    {"GainSlider", "TVectorSlider", 0, Box(245, 10, 22, 138), 0, 160, 127, 127, u"|^b^aGain", 8},
    {"DryWetSlider", "TVectorSlider", 1, Box(216, 10, 22, 138), 0, 128, 64, 64, u"|^b^aDry/Wet", 8},
    {"StepsWheel", "TVectorWheel", 2, Box(69, 23, 30, 30), 1, 32768, 1, 1, u"|^b^aSteps", 2048},
    {"FilterResWheel", "TVectorWheel", 5, Box(160, 81, 40, 40), 0, 65536, 32768, 32768,
     u"|^b^aFilter Resonance", 8192},
    {"FilterCutOffWheel", "TVectorWheel", 6, Box(113, 81, 40, 40), 0, 65536, 32768, 32768,
     u"|^b^aFilter Cutoff", 8192},
    {"ImpactWheel", "TVectorWheel", 9, Box(69, 117, 30, 30), 0, 44100, 0, 0, u"|^b^aImpact", 4096},
    {"PreserveWheel", "TVectorWheel", 10, Box(69, 84, 30, 30), 0, 44100, 7500, 7500,
     u"|^b^aPreserve", 4096},
    {"RelationWheel", "TVectorWheel", 8, Box(69, 150, 30, 30), 0, 3, 0, 0, u"|^b^aRelation", 1},
    {"AmountWheel", "TVectorWheel", 11, Box(69, 183, 30, 30), 0, 65536, 0, 0, u"|^b^aAmount", 8192},
    {"FilterBtn", "TVectorCheckBox", 3, Box(113, 7, 71, 17), 0, 1, 0, 0, u"|^b^aFilter On/Off"},
    {"FilterPosBtn", "TPaintBoxSelector", 7, Box(113, 131, 87, 27), 0, 1, 0, kNoDefault,
     u"|^b^aFilter Position"},
    {"FilterTypeWheel", "TVectorDigiWheel", 4, Box(113, 28, 87, 22), 0, 4, 0, 0,
     u"|^b^aFilter type", 1},
    {"DryWetSliderLabel", "TQuickLabel", 0, Box(213, 152, 27, 9)},
    {"GainSliderLabel", "TQuickLabel", 0, Box(244, 152, 25, 9)},
    {"FilterCutOffWheelLabel", "TQuickLabel", 0, Box(119, 68, 31, 9)},
    {"FilterResWheelLabel", "TQuickLabel", 0, Box(169, 68, 25, 9)},
    {"SquarizeLabel", "TQuickLabel", 0, Box(9, 7, 80, 14)},
    {"PuncherLabel", "TQuickLabel", 0, Box(9, 62, 80, 14)},
    {"VarnelLabel", "TQuickLabel", 0, Box(113, 174, 90, 19)},
    {"QuillonLabel", "TQuickLabel", 0, Box(113, 193, 90, 19)},
    {"RelationWheelLabel", "TQuickBtn", -1, Box(9, 153, 66, 24)},
    {"AmountWheelLabel", "TQuickBtn", -1, Box(9, 186, 66, 24)},
    {"ImpactWheelLabel", "TQuickBtn", -1, Box(9, 120, 66, 24)},
    {"PreserveWheelLabel", "TQuickBtn", -1, Box(9, 87, 66, 24)},
    {"QuickBtn5", "TQuickBtn", -1, Box(9, 26, 66, 24)},
    {"InfoBtn", "TQuickBtn", -1, Box(222, 172, 39, 40)},
};

TEST_F(SynthFormTest, TheResourceLaysOutAllComponentsInZOrder) {
    const TSynthEditorForm& form = NewForm();
    EXPECT_EQ(form.Name(), "SynthForm");
    EXPECT_EQ(form.Caption(), u"SynthForm");
    EXPECT_EQ(form.ClientWidth(), 279);
    EXPECT_EQ(form.ClientHeight(), 220);
    EXPECT_EQ(form.Color(), clBlack);
    EXPECT_EQ(form.BorderStyle(), TFormBorderStyle::bsNone);

    const TWPControlForm& panel = form.SynthPanel();
    EXPECT_EQ(panel.Parent(), &form);
    EXPECT_EQ(panel.BoundsRect(), Box(0, 0, 279, 220));
    EXPECT_EQ(panel.Color(), 5921369);
    EXPECT_FALSE(panel.NoFlicker());
    EXPECT_FALSE(panel.Transparent());
    EXPECT_FALSE(panel.ShowHint());

    // The address is what counts below: the controls must point to this very menu, not to one with
    // equal items.
    const TPopupMenu* menu = &TSynthResModule::Shared().WheelMenu();
    // The loop takes its count from the table, so with fewer controls on the panel it would read
    // past the end of the list.
    ASSERT_EQ(panel.ControlCount(), static_cast<int>(std::size(kLayout)));
    for (std::size_t i = 0; i < std::size(kLayout); ++i) {
        const Row& row = kLayout[i];
        const TControl& control = *panel.Controls()[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(control.Name(), row.name) << "z order";
        // typeid looks at the object behind the reference and gives its actual class rather than
        // TControl. A class missing from the registry gives null, hence the assertion before its
        // name is read.
        const TClassInfo* cls = FindComponentClass(std::type_index(typeid(control)));
        ASSERT_NE(cls, nullptr);
        EXPECT_EQ(cls->Name(), row.className);
        // The parent is the panel, but the owner is the form. That is why Child can find each
        // control by asking the form.
        EXPECT_EQ(control.Owner(), &form);
        EXPECT_EQ(control.Tag(), row.tag);
        EXPECT_EQ(control.BoundsRect(), row.bounds);

        const bool valueControl = row.hint != nullptr;
        EXPECT_EQ(control.Hint(), valueControl ? row.hint : u"");
        EXPECT_EQ(control.PopupMenu(), valueControl ? menu : nullptr)
            << "only the value controls have the context menu";
        const auto* selector = dynamic_cast<const TCustomSelector*>(&control);
        // Buttons are recognised by their negative tag, since they have no hint but are selectors
        // too.
        EXPECT_EQ(selector != nullptr, valueControl || row.tag < 0)
            << "value controls and buttons are selectors, labels and bevels are not";
        if (valueControl) {
            EXPECT_EQ(selector->Min(), row.min);
            EXPECT_EQ(selector->Max(), row.max);
            EXPECT_EQ(selector->Value(), row.value);
            EXPECT_EQ(selector->DefaultValue(), row.defaultValue);
        }
        // Decided by the control's real class, not by the table, so the speed is compared wherever
        // the control has one.
        if (const auto* wheel = dynamic_cast<const TCustomWheel*>(&control)) {
            EXPECT_EQ(wheel->MoveSpeed(), row.moveSpeed);
        }
    }
}

// A form resource written back from its parsed tree: every object with the lines it ends up
// with, the presets' lines written out where they are used.
std::string Quoted(const std::string& text) {
    // Quotes and backslashes get a backslash in front and then fall through to the last branch,
    // which appends the character itself: a"b becomes "a\"b". Line breaks and tabs turn into
    // two-character escapes, so a string always stays on one line. Other bytes are copied as they
    // are.
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out + "\"";
}

// Gives the text the parser has to read back as the same kind with the same content. Sets and
// tuples call it again for each item, so they may be nested.
std::string Written(const FormValue& v) {
    using K = FormValue::Kind;
    switch (v.kind) {
    case K::Integer:
        return std::to_string(v.integer);
    case K::Float: {
        // The shortest text that reads back as the same double, with the '.' a float needs.
        char buffer[64];
        // Without a precision argument to_chars writes the shortest exact form, for which 64
        // characters are plenty. A value of 15.0 comes out as "15" and would be read back as an
        // integer, so ".0" is added; 0.8 already has its point and stays as it is.
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, v.number).ptr;
        std::string text(buffer, end);
        if (text.find_first_of(".e") == std::string::npos)
            text += ".0";
        return text;
    }
    case K::String:
        return Quoted(v.text);
    case K::Identifier:
        return v.text;
    case K::Set:
    case K::Tuple: {
        std::string out = v.kind == K::Set ? "[" : "(";
        // The separator goes in front of every item but the first: two items give "[1, 2]", none
        // gives "[]".
        for (std::size_t n = 0; n < v.items.size(); ++n)
            out += (n ? ", " : "") + Written(v.items[n]);
        return out + (v.kind == K::Set ? "]" : ")");
    }
    }
    // Reached only when the kind is none of those listed above.
    return {};
}

// Appends to out and indents two spaces per level. An object's own properties come before its
// children, and both keep the order of the tree, which SameTree relies on.
void Write(const FormObject& object, const std::string& indent, std::string& out) {
    out += indent + "object " + object.name + ": " + object.className + "\n";
    for (const FormProperty& p : object.properties)
        out += indent + "  " + p.path + " = " + Written(p.value) + "\n";
    for (const FormObject& child : object.children)
        Write(child, indent + "  ", out);
    out += indent + "end\n";
}

// The same tree, line numbers aside.
bool SameTree(const FormValue& a, const FormValue& b) {
    // Every field is compared whatever the kind. The exact comparison of doubles is intended:
    // Written promises a text that reads back as the same number. Comparing the item counts first
    // lets the loop index both lists.
    if (a.kind != b.kind || a.integer != b.integer || a.number != b.number || a.text != b.text ||
        a.items.size() != b.items.size())
        return false;
    for (std::size_t n = 0; n < a.items.size(); ++n)
        if (!SameTree(a.items[n], b.items[n]))
            return false;
    return true;
}

// Properties and children are matched by position, so the same lines in another order count as a
// different tree.
bool SameTree(const FormObject& a, const FormObject& b) {
    if (a.name != b.name || a.className != b.className ||
        a.properties.size() != b.properties.size() || a.children.size() != b.children.size())
        return false;
    for (std::size_t n = 0; n < a.properties.size(); ++n)
        if (a.properties[n].path != b.properties[n].path ||
            !SameTree(a.properties[n].value, b.properties[n].value))
            return false;
    for (std::size_t n = 0; n < a.children.size(); ++n)
        if (!SameTree(a.children[n], b.children[n]))
            return false;
    return true;
}

// The panel on a window of its own, painted, as 32-bit pixels.
std::vector<std::uint32_t> PanelPixels(TSynthEditorForm& form) {
    TWPControlForm& panel = form.SynthPanel();
    // Taking the panel off its form has to come before HandleNeeded, so that the window is created
    // without a parent. The form is changed by this, so a test should finish its checks of the
    // layout before calling here.
    panel.SetParent(nullptr);
    panel.SetBounds(40, 40, 279, 220);
    panel.HandleNeeded();
    panel.SetVisible(true);
    // Has the painting done now, so that the pixels read next show the finished picture.
    platform::UpdateWindow(panel.Handle());
    // Filled in by the read but not passed on; callers check the number of pixels instead.
    int width = 0;
    int height = 0;
    return platform::ReadWindowPixels(panel.Handle(), width, height);
}

// Writing the resource out without presets, every line where it takes effect, gives the same
// tree and a form that matches the compiled-in one control for control and pixel for pixel: the
// shared property sets reach every member that uses them, and nothing else.
TEST_F(SynthFormTest, TheResourceWrittenOutWithoutPresetsGivesTheSameForm) {
    const std::string_view original = TSynthEditorForm::ResourceText();
    const FormObject tree = ParseFormResource(original, "SynthForm.qfr");
    std::string written;
    Write(tree, "", written);
    // A plain text search, so it would also trip over a caption containing "use ". It makes sure
    // that no preset reference survived the writing.
    ASSERT_EQ(written.find("use "), std::string::npos);
    // If the text did not read back as the same tree, differences between the two forms would say
    // nothing about presets, so the test stops and shows the text.
    ASSERT_TRUE(SameTree(ParseFormResource(written, "written"), tree)) << written;

    TSynthEditorForm& compiled = NewForm();
    // Given a text, the form builds itself from that instead of its compiled-in resource. It joins
    // forms_ so that TearDown destroys it before the shared module as well.
    forms_.push_back(MakeComponent<TSynthEditorForm>(written));
    TSynthEditorForm& fromText = *forms_.back();
    const std::vector<TControl*>& a = compiled.SynthPanel().Controls();
    const std::vector<TControl*>& b = fromText.SynthPanel().Controls();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t n = 0; n < a.size(); ++n) {
        SCOPED_TRACE(a[n]->Name());
        EXPECT_EQ(b[n]->Name(), a[n]->Name());
        EXPECT_EQ(b[n]->BoundsRect(), a[n]->BoundsRect());
        EXPECT_EQ(b[n]->Hint(), a[n]->Hint());
        // Equal pointers are expected even across two forms, as both bind to the menu of the one
        // shared module.
        EXPECT_EQ(b[n]->PopupMenu(), a[n]->PopupMenu());
        const auto* sa = dynamic_cast<const TCustomSelector*>(a[n]);
        const auto* sb = dynamic_cast<const TCustomSelector*>(b[n]);
        // Either both are selectors or neither is; after this, testing sa alone is enough to use
        // sb.
        ASSERT_EQ(sa == nullptr, sb == nullptr);
        if (sa) {
            EXPECT_EQ(sb->Min(), sa->Min());
            EXPECT_EQ(sb->Max(), sa->Max());
            EXPECT_EQ(sb->Value(), sa->Value());
            EXPECT_EQ(sb->DefaultValue(), sa->DefaultValue());
        }
    }
    // Left until last because PanelPixels detaches each panel from its form.
    const std::vector<std::uint32_t> expected = PanelPixels(compiled);
    const std::vector<std::uint32_t> actual = PanelPixels(fromText);
    ASSERT_EQ(actual.size(), expected.size());
    // Counting gives one failure with a total; an expectation per pixel could print up to 61380 of
    // them.
    std::size_t differing = 0;
    for (std::size_t n = 0; n < expected.size(); ++n)
        differing += actual[n] != expected[n];
    EXPECT_EQ(differing, 0u) << "pixels that differ";
}

// The rows with settings of their own.
TEST_F(SynthFormTest, TheFilterControlsCarryTheirOwnSettings) {
    const TSynthEditorForm& form = NewForm();

    const auto& filterBtn = Child<TVectorCheckBox>(form, "FilterBtn");
    using BO = TTransBtnOption;
    EXPECT_EQ(filterBtn.Caption(), u"FILTER");
    // Compares the whole set, so an option too many fails just like a missing one.
    EXPECT_EQ(filterBtn.Options(), (TTransBtnOptions{BO::tbDirectClick, BO::tbHasDownGlyph,
                                                     BO::tbTransparent, BO::tbTextCenterGlyph}));
    EXPECT_EQ(filterBtn.Spacing(), 3);
    EXPECT_EQ(filterBtn.TextAlign(), TTextAlign::ttaLeft);
    EXPECT_EQ(filterBtn.FXType(), TFXType::FX_Blend);
    EXPECT_EQ(filterBtn.CheckSize(), 12);
    EXPECT_EQ(filterBtn.Color(), 5921369);
    EXPECT_EQ(filterBtn.ExtraColor(), clNone);
    EXPECT_EQ(filterBtn.Cursor(), platform::cursor::HandPoint);
    EXPECT_EQ(filterBtn.QuickFont().Height(), 15.0f) << "the title font of SquarizeLabel";
    EXPECT_EQ(filterBtn.QuickFont().Aspect(), 0.8f);
    EXPECT_EQ(filterBtn.QuickFont().Italic(), 0.6f);
    EXPECT_EQ(filterBtn.QuickFont().Weight(), 0.5f);
    EXPECT_TRUE(filterBtn.OnClick);
    EXPECT_FALSE(filterBtn.OnChange) << "the check box reports through OnClick";

    const auto& filterPos = Child<TPaintBoxSelector>(form, "FilterPosBtn");
    EXPECT_EQ(filterPos.NumCols(), 2);
    EXPECT_EQ(filterPos.NumRows(), 1);
    EXPECT_TRUE(filterPos.Transparent());
    EXPECT_EQ(filterPos.Cursor(), platform::cursor::HandPoint);
    EXPECT_EQ(filterPos.QuickFont().Color(), clWhite);
    EXPECT_TRUE(filterPos.OnPaint && filterPos.OnPaintCell && filterPos.OnChange);

    const auto& filterType = Child<TVectorDigiWheel>(form, "FilterTypeWheel");
    using WO = TWheelOption;
    EXPECT_EQ(filterType.Options(), (TWheelOptions{WO::wwAutoSize, WO::wwIncMode}));
    EXPECT_EQ(filterType.Height(), 22) << "room enough: auto-sizing keeps the height";
    EXPECT_EQ(filterType.SlowMotionDiv(), 4);
    EXPECT_EQ(filterType.TextAlign(), TTextAlign::ttaCenter);
    // The value is 0 here, and the form's OnGetText handler answers that with the first of its
    // five names.
    EXPECT_EQ(filterType.Caption(), u"LOW PASS") << "the loaded \"0\" gives way to the text";
    EXPECT_EQ(filterType.Cursor(), TVectorDigiWheel::kDigitCursor) << "in place of crSizeNS";
    EXPECT_EQ(filterType.QuickFont().Name(), "Arial");
    EXPECT_EQ(filterType.QuickFont().Height(), 12.0f);
    EXPECT_EQ(filterType.QuickFont().Color(), clWhite);

    EXPECT_EQ(Child<TQuickBtn>(form, "QuickBtn5").Caption(), u"AMOUNT")
        << "the steps knob's caption reads as the amount knob's";
}

TEST_F(SynthFormTest, ControlByTagHoldsTheTwelveValueControls) {
    const TSynthEditorForm& form = NewForm();
    // The position in this list is the tag, which is also the parameter index the control reports
    // to the plug-in.
    const char* const byTag[] = {"GainSlider",        "DryWetSlider",    "StepsWheel",
                                 "FilterBtn",         "FilterTypeWheel", "FilterResWheel",
                                 "FilterCutOffWheel", "FilterPosBtn",    "RelationWheel",
                                 "ImpactWheel",       "PreserveWheel",   "AmountWheel"};
    for (int tag = 0; tag < 12; ++tag) {
        ASSERT_NE(form.ControlByTag(tag), nullptr) << tag;
        EXPECT_EQ(form.ControlByTag(tag)->Name(), byTag[tag]);
    }
    // Tag 12 is a slot without a control, while -1 and 13 lie outside the table; all three give
    // null. The caption buttons carry -1 and so cannot be reached this way, and the labels and
    // bevels with tag 0 do not displace GainSlider.
    EXPECT_EQ(form.ControlByTag(12), nullptr) << "the last slot stays empty";
    EXPECT_EQ(form.ControlByTag(-1), nullptr);
    EXPECT_EQ(form.ControlByTag(13), nullptr);
}

TEST_F(SynthFormTest, TwoFormsShareOneResourceModuleAndItsMenu) {
    // Has to come before the first form. It holds only because each TearDown frees the module.
    EXPECT_EQ(TSynthResModule::SharedIfCreated(), nullptr);
    const TSynthEditorForm& first = NewForm();
    TSynthResModule* module = TSynthResModule::SharedIfCreated();
    ASSERT_NE(module, nullptr) << "the first form creates it";
    EXPECT_EQ(FindModule("SynthResModule"), module);

    const TSynthEditorForm& second = NewForm();
    EXPECT_EQ(TSynthResModule::SharedIfCreated(), module) << "never created twice";
    // A menu reference that could not be resolved by name would still be waiting here.
    EXPECT_EQ(PendingReferenceCount(), 0u) << "every menu reference is bound";
    for (int tag = 0; tag < 12; ++tag) {
        EXPECT_EQ(first.ControlByTag(tag)->PopupMenu(), &module->WheelMenu()) << tag;
        EXPECT_EQ(second.ControlByTag(tag)->PopupMenu(), &module->WheelMenu()) << tag;
    }

    const TMenuItem& items = module->WheelMenu().Items();
    // Checked first, since the two lines below index into the items.
    ASSERT_EQ(items.Count(), 2);
    EXPECT_EQ(items.Items(0).Caption(), u"&Reset");
    EXPECT_TRUE(items.Items(1).IsLine());
}

TEST_F(SynthFormTest, TheFilterTypeWheelAsksTheFormForItsText) {
    const TSynthEditorForm& form = NewForm();
    auto& wheel = Child<TVectorDigiWheel>(form, "FilterTypeWheel");
    ASSERT_TRUE(wheel.OnGetText);
    const char16_t* const names[] = {u"LOW PASS", u"HIGH PASS", u"BAND PASS", u"NOTCH", u"PEAK"};
    for (std::int32_t v = 0; v < 5; ++v) {
        // Starts with a text the form never returns, so a handler that leaves it untouched is
        // noticed.
        std::u16string text = u"?";
        wheel.OnGetText(wheel, v, text);
        EXPECT_EQ(text, names[v]) << v;
    }
}

// Every value change of the user goes to the host first, then to the engine.
TEST_F(SynthFormTest, ValueControlsReportChangesToTheHostThenTheEngine) {
    TSynthEditorForm& form = NewForm();
    RecordingPlug plug;
    // Set only after the form has loaded, so whatever loading does to the values is not in the
    // recorded calls.
    form.Plug = &plug;
    // The flags expected with every change made by the user; a change of this set in the form has
    // to be repeated here.
    constexpr std::int32_t kUserFlags =
        VARNEL_PF_STORE | VARNEL_PF_SHOW_TEXT | VARNEL_PF_UPDATE_CONTROL;

    // The second argument tells a change by the user from one by the program. Every value differs
    // from the one loaded, GainSlider's 40 against 127 included, so its silence comes from the
    // false and not from an unchanged value.
    form.ControlByTag(6)->ChangeValue(1000, true); // the cutoff knob's OnChange
    form.ControlByTag(4)->ChangeValue(3, true);    // the filter type's OnChange
    form.ControlByTag(3)->ChangeValue(1, true);    // the filter switch's OnClick
    form.ControlByTag(7)->ChangeValue(1, true);    // through FilterPosBtnChange
    form.ControlByTag(0)->ChangeValue(40, false);  // a program change reports nothing
    // Comparing the whole list checks the order within each pair and also that nothing was
    // reported beyond these four changes.
    EXPECT_EQ(plug.calls, (std::vector<RecordingPlug::Call>{{"edited", 6, 1000, 0},
                                                            {"handle", 6, 1000, kUserFlags},
                                                            {"edited", 4, 3, 0},
                                                            {"handle", 4, 3, kUserFlags},
                                                            {"edited", 3, 1, 0},
                                                            {"handle", 3, 1, kUserFlags},
                                                            {"edited", 7, 1, 0},
                                                            {"handle", 7, 1, kUserFlags}}));
}

// The panel on its own window, painted: the plates, labels, caption buttons, the filter switch,
// the position selector and the type wheel as the resource sets them up.
TEST_F(SynthFormTest, ThePanelPaintsItsPlatesCaptionsAndSwitches) {
    TSynthEditorForm& form = NewForm();
    std::vector<std::uint32_t> pixels = PanelPixels(form);
    const int width = 279;
    const int height = 220;
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(width * height));
    // Pixels lie row by row from the top, so row y starts at y * 279.
    const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; };
    {
        TDIB dib(width, height, 32, DIBMemory::MemoryOnly);
        // The bitmap works directly on the vector's memory without owning it. It is detached again
        // before the block ends, and the vector stays in use for the checks below.
        dib.UseExternalBits(reinterpret_cast<std::uint8_t*>(pixels.data()));
        const std::filesystem::path dir = VARNEL_TEST_OUTPUT_DIR;
        std::filesystem::create_directories(dir);
        EXPECT_EQ(WritePng(dib, (dir / "editor-panel.png").string()), "");
        dib.UseExternalBits(nullptr);
    }
    // Colours are converted to the pixel format first, as the two number their channels
    // differently or not is no concern of the checks.
    const std::uint32_t panelGrey = ColorToPixel(5921369);
    const std::uint32_t plate = ColorToPixel(7894902);
    EXPECT_EQ(at(5, 5), plate) << "a plate's corner";
    // The first plate is 98 x 50 at 5, 5, so its last pixel is 102, 54 and the first one outside
    // is 103, 55.
    EXPECT_EQ(at(102, 54), plate);
    EXPECT_NE(at(103, 55), plate) << "the plate ends";
    // The caption button of the relation knob: grey with a rounded corner on the plate.
    EXPECT_EQ(at(9 + 2, 153 + 12), panelGrey);
    EXPECT_EQ(at(9, 153), plate);
    // The filter switch's lamp (off) sits at 56..68 of its 71 x 17.
    EXPECT_NE(at(113 + 62, 7 + 8), plate);
    EXPECT_EQ(at(113 + 69, 7 + 8), plate);
}

} // namespace
} // namespace varnel
