#pragma once

#include "controls/CustomSelector.h"
#include "editor/EditorPlug.h"
#include "editor/PluginSupportForm.h"
#include "editor/WPControlForm.h"
#include "graphics/Rect.h"
#include "platform/FrameClock.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace varnel {

// The effect's editor, loaded from its form resource: one panel with a value control per
// parameter, captions, bevels and an emblem. Build it with MakeComponent, so that FormCreate
// runs once it is complete.
class TSynthEditorForm : public TPluginSupportForm {
public:
    static constexpr int kControlSlots = 13;

    TSynthEditorForm();
    // The form from a text of SynthForm.qfr's format instead of the compiled-in one: for a
    // resource written another way that must give the same form.
    explicit TSynthEditorForm(std::string_view resourceText);
    // The compiled-in SynthForm.qfr.
    static std::string_view ResourceText();
    ~TSynthEditorForm() override;

    // The value control whose Tag is index; nullptr for an empty slot or an index out of range.
    TCustomSelector* ControlByTag(int index) const;

    TWPControlForm& SynthPanel() const { return *synthPanel_; }

    // Set by the plug-in right after it created the form; null while FormCreate runs.
    TEditorPlug* Plug = nullptr;

    // The filter-type wheel's texts, then the captions of the two filter-position cells.
    static const std::array<std::u16string, 7> FilterTypeNames;

    // Handlers bound by name from the form resource.
    // Makes sure the shared resource module exists, fills ControlByTag and scales the panel
    // to the display.
    void FormCreate(TComponent& sender);
    // The one change handler of every value control, not only of the cutoff knob: tells the
    // host, then the engine.
    void CutoffWheelChange(TComponent& sender);
    void FilterTypeWheelGetText(TComponent& sender, std::int32_t thisValue,
                                std::u16string& thisText);
    // A user's choice of the filter position: reported like every change, then the newly lit
    // lamp fades in.
    void FilterPosBtnChange(TComponent& sender);
    void FilterPosBtnPaint(TComponent& sender);
    void FilterPosBtnPaintCell(TComponent& sender, std::int32_t cellNum, float cellValue, Rect& r);
    // One frame of the lamp's fade.
    void OnFX_Timer();
    void InfoBtnPaint(TComponent& sender);

    // (Re)starts the fade of the selected filter position's lamp from dark.
    void StartFilterPosFade();
    // 0 dark .. 256 lit: how far the selected position's lamp has faded in.
    float FilterPosFade() const { return filterPosFade_; }
    bool FilterPosFading() const { return filterPosFading_; }

    static constexpr float kFadeStep = 20.0f;
    static constexpr float kFadeEnd = 256.0f;

protected:
    // Relation derives Impact from Preserve; the Impact knob is usable only while it does not.
    void WMUser() override;

private:
    platform::FrameCallback FadeCallback();

    float filterPosFade_ = kFadeEnd;
    bool filterPosFading_ = false;
    TWPControlForm* synthPanel_ = nullptr;
    TControl* filterPosBtn_ = nullptr;
    std::array<TCustomSelector*, kControlSlots> controlByTag_{};
};

} // namespace varnel
