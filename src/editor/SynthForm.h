#pragma once

#include "controls/CustomSelector.h"
#include "editor/EditorPlug.h"
#include "editor/PluginSupportForm.h"

#include <array>
#include <string>

namespace varnel {

// The effect's editor: one panel carrying a value control per parameter. Build it with
// MakeComponent, so that FormCreate runs once it is complete.
class TSynthEditorForm : public TPluginSupportForm {
public:
    static constexpr int kWidth = 279;
    static constexpr int kHeight = 220;
    static constexpr int kControlSlots = 13;

    TSynthEditorForm();

    // The value control whose Tag is index; nullptr for an empty slot or an index out of range.
    TCustomSelector* ControlByTag(int index) const;

    // The one change handler of every value control, not only of the cutoff knob (the resource
    // binds it by this name): tells the host, then the engine.
    void CutoffWheelChange(TComponent& sender);

    TWinControl& SynthPanel() const { return *synthPanel_; }

    // Set by the plug-in right after it created the form; null while FormCreate runs.
    TEditorPlug* Plug = nullptr;

    // The filter-type wheel's texts, then the captions of the two filter-position cells.
    static const std::array<std::u16string, 7> FilterTypeNames;

protected:
    // Relation derives Impact from Preserve; the Impact knob is usable only while it does not.
    void WMUser() override;

private:
    void CreateComponents();
    void FormCreate();

    TWinControl* synthPanel_ = nullptr;
    std::array<TCustomSelector*, kControlSlots> controlByTag_{};
};

} // namespace varnel
