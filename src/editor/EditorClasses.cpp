/*
 * Fills the class registry with what the editor's form resources refer to: menus, toolkit
 * controls, forms and a data module. Each entry ties a class and its base to a quoted class name,
 * and the chained calls add its properties, events and handler methods under quoted names of their
 * own. The compiler checks the member pointers but not the strings, so renaming a member in C++
 * leaves its registered name as it was.
 */
#include "editor/EditorClasses.h"

#include "controls/ControlClasses.h"
#include "controls/ExtraQuickCustomControl.h"
#include "controls/QuickControlClasses.h"
#include "editor/CustomWPForm.h"
#include "editor/PluginSupportForm.h"
#include "editor/QuickMenuItem.h"
#include "editor/QuickPopupMenu.h"
#include "editor/SynthForm.h"
#include "editor/SynthResModule.h"
#include "editor/WPControl.h"
#include "editor/WPControlForm.h"
#include "framework/ClassRegistry.h"

#include <mutex>

namespace varnel {

void RegisterEditorClasses() {
    static std::once_flag once;
    // The flag lets the body run to completion once; threads that call meanwhile wait until it is
    // done. If a registration throws, the flag stays unset and the next call runs the body again
    // from the top.
    std::call_once(once, [] {
        // The entries below name bases that are not registered in this function, such as
        // TPopupMenu and TExtraQuickCustomControl, so the framework and toolkit classes go first.
        RegisterControlClasses();
        RegisterQuickControlClasses();
        // A set property takes its option type as the template argument and its element names as a
        // list. Keep the list in step with that type when options are added or removed.
        RegisterComponentClass<TQuickPopupMenu, TPopupMenu>("TQuickPopupMenu")
            .Set<TQuickPopupOptions>("Options", &TQuickPopupMenu::SetOptions,
                                     {"poHideGutter", "poHideSubArrows", "poMultiAlphaBlend",
                                      "poSingleColumn", "poScrollOnMouseWheel", "poClickAnyOutside",
                                      "poEatClicks"});
        RegisterComponentClass<TQuickMenuItem, TMenuItem>("TQuickMenuItem")
            .Set<TQuickMenuItemFlags>("Flags", &TQuickMenuItem::SetFlags,
                                      {"qmfNormalCaption", "qmfStartEllipsis", "qmfEndEllipsis",
                                       "qmfClickIfInvisible", "qmfNoAnim", "qmfHideIfChild",
                                       "qmfDraggable", "qmfNoClick", "qmfNoClose"});
        // Plain properties name a Set... member, while events name the On... member itself and
        // spell out the handler's signature. This entry precedes TWPControlForm, which uses
        // TWPControl as its base.
        RegisterComponentClass<TWPControl, TExtraQuickCustomControl>("TWPControl")
            .Set<TWPControlOptions>("Options", &TWPControl::SetOptions,
                                    {"wpPlainBackground", "wpNoFlickerSizing", "wpWheelOnCapture",
                                     "wpSnapChildren", "wpNoBorderAnimOnShow", "wpNoFocusAnim",
                                     "wpNoGlass", "wpNoBlur", "wpNoMaximizedBorder",
                                     "wpSnapHResize", "wpSnapVResize", "wpMovable",
                                     "wpNoMoveFromClient"})
            .Rectangle("Border", &TWPControl::SetBorder)
            .Rectangle("WindowBorder", &TWPControl::SetWindowBorder)
            .Integer("FillAlpha", &TWPControl::SetFillAlpha)
            .Event<void(TComponent&)>("OnMove", &TWPControl::OnMove)
            .Event<void(TComponent&)>("OnPaint", &TWPControl::OnPaint)
            .Boolean("NoFlicker", &TWPControl::SetNoFlicker)
            .Boolean("Transparent", &TWPControl::SetTransparent);
        // The key events point at members of TWinControl and are published here for this class.
        // The key arrives by reference, so a handler can change it.
        RegisterComponentClass<TWPControlForm, TWPControl>("TWPControlForm")
            .Event<void(TComponent&, std::uint16_t&, TShiftState)>("OnKeyDown",
                                                                   &TWinControl::OnKeyDown)
            .Event<void(TComponent&, char16_t&)>("OnKeyPress", &TWinControl::OnKeyPress)
            .Event<void(TComponent&, std::uint16_t&, TShiftState)>("OnKeyUp",
                                                                   &TWinControl::OnKeyUp);
        // The three form classes follow in order of derivation, each naming the one before as its
        // base; the first two add no names of their own.
        RegisterComponentClass<TCustomWPForm, TForm>("TCustomWPForm");
        RegisterComponentClass<TPluginSupportForm, TCustomWPForm>("TPluginSupportForm");
        // Handlers are methods of the form that are registered by name, unlike the events above,
        // which are slots to be filled.
        RegisterComponentClass<TSynthEditorForm, TPluginSupportForm>("TSynthEditorForm")
            .Handler("FormCreate", &TSynthEditorForm::FormCreate)
            .Handler("CutoffWheelChange", &TSynthEditorForm::CutoffWheelChange)
            .Handler("FilterTypeWheelGetText", &TSynthEditorForm::FilterTypeWheelGetText)
            .Handler("FilterPosBtnChange", &TSynthEditorForm::FilterPosBtnChange)
            .Handler("FilterPosBtnPaint", &TSynthEditorForm::FilterPosBtnPaint)
            .Handler("FilterPosBtnPaintCell", &TSynthEditorForm::FilterPosBtnPaintCell)
            .Handler("OnFX_Timer", &TSynthEditorForm::OnFX_Timer)
            .Handler("InfoBtnPaint", &TSynthEditorForm::InfoBtnPaint);
        RegisterComponentClass<TSynthResModule, TDataModule>("TSynthResModule")
            .Handler("SynthResModuleCreate", &TSynthResModule::SynthResModuleCreate)
            .Handler("WheelMenuPopup", &TSynthResModule::WheelMenuPopup)
            .Handler("ResetMenuClick", &TSynthResModule::ResetMenuClick)
            .Handler("EditEventsMenuClick", &TSynthResModule::EditEventsMenuClick);
    });
}

} // namespace varnel
