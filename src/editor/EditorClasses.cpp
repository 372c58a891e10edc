#include "editor/EditorClasses.h"

#include "controls/ControlClasses.h"
#include "editor/PluginSupportForm.h"
#include "editor/SynthForm.h"
#include "editor/SynthResModule.h"
#include "editor/WPControl.h"
#include "editor/WPControlForm.h"
#include "framework/ClassRegistry.h"

#include <mutex>

namespace varnel {

void RegisterEditorClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterControlClasses();
        RegisterComponentClass<TWPControl, TWinControl>("TWPControl")
            .Set<TWPControlOptions>("Options", &TWPControl::SetOptions,
                                    {"wpPlainBackground", "wpNoFlickerSizing", "wpWheelOnCapture",
                                     "wpSnapChildren", "wpNoBorderAnimOnShow", "wpNoFocusAnim",
                                     "wpNoGlass", "wpNoBlur", "wpNoMaximizedBorder",
                                     "wpSnapHResize", "wpSnapVResize", "wpMovable",
                                     "wpNoMoveFromClient"})
            .Integer("FillAlpha", &TWPControl::SetFillAlpha)
            .Boolean("NoFlicker", &TWPControl::SetNoFlicker)
            .Boolean("Transparent", &TWPControl::SetTransparent);
        RegisterComponentClass<TWPControlForm, TWPControl>("TWPControlForm");
        RegisterComponentClass<TPluginSupportForm, TForm>("TPluginSupportForm");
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
