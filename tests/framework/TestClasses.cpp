/*
 * Ties the names used in resources to the setters, fields and handlers of the test classes. The
 * framework's classes are registered first, since the test classes name TControl, TComponent and
 * TDataModule as their parents. Some published names differ from the C++ ones: "Color" leads to
 * SetColour, and "Link" asks for a TTestMenu although the field behind it is a plain TComponent
 * pointer.
 */
#include "TestClasses.h"

#include <mutex>

namespace varnel::test {

void RegisterTestClasses() {
    // Lets every test call this function freely: later calls return at once, and concurrent ones
    // wait until the first has finished.
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterFrameworkClasses();
        RegisterComponentClass<TTestForm, TControl>("TTestForm")
            .String("Caption", [](TTestForm& f, std::string v) { f.caption = std::move(v); })
            .Reference<TComponent>("Menu", [](TTestForm& f, TComponent* m) { f.menu = m; })
            .Handler("ControlChange", &TTestForm::ControlChange)
            .Handler("ControlGetText", &TTestForm::ControlGetText);
        RegisterComponentClass<TTestControl, TControl>("TTestControl")
            .Integer("Count", &TTestControl::SetCount)
            .Float("Speed", &TTestControl::SetSpeed)
            .Colour("Color", &TTestControl::SetColour)
            .String("Caption", &TTestControl::SetCaption)
            .Set("Options", &TTestControl::SetOptions, {"toA", "toB", "toC"})
            .Enumeration<TestStyle>("Style", &TTestControl::SetStyle,
                                    {"TS_Plain", "TS_Fancy", "TS_Sober"})
            .Record<TestFont>(
                "Font", &TTestControl::font,
                [](PropertyBuilder<TestFont>& font) {
                    // These write straight into the TestFont, past the control's setters, so a
                    // font entry never triggers OnChange.
                    font.String("Name", [](TestFont& f, std::string v) { f.name = std::move(v); })
                        .Float("Height", [](TestFont& f, float v) { f.height = v; })
                        .Float("Italic", [](TestFont& f, float v) { f.italic = v; })
                        .Colour("Color", [](TestFont& f, std::int32_t v) { f.colour = v; });
                })
            .Reference<TTestControl>("Buddy", &TTestControl::SetBuddy)
            .Reference<TTestMenu>("Link", &TTestControl::SetLink)
            .Event("OnChange", &TTestControl::OnChange)
            .Event("OnGetText", &TTestControl::OnGetText);
        RegisterComponentClass<TTestMenu, TComponent>("TTestMenu");
        RegisterComponentClass<TTestModule, TDataModule>("TTestModule")
            .Handler("ModuleCreate", &TTestModule::ModuleCreate);
    });
}

} // namespace varnel::test
