/*
 * Compares the editor's controls with the parameter table and describes the first disagreement in
 * words. The checks run in table order and stop at the first failure, so a later mismatch shows up
 * only after the earlier one is resolved.
 */
#include "plugin/Parameters.h"

#include "editor/SynthForm.h"
#include "framework/HintText.h"
#include "framework/TextConversion.h"

#include <string>

namespace varnel {

std::string ParameterMismatch(const TSynthEditorForm& form) {
    for (int i = 0; i < kNumParams; ++i) {
        const ParameterRecord& record = ParameterRecord::Table[i];
        const std::string which = "parameter " + std::to_string(i);
        // The table position is also the tag looked up below, so a record in the wrong place would
        // be compared with another parameter's control.
        if (record.index != i)
            return which + ": its record says index " + std::to_string(record.index);
        const TCustomSelector* control = form.ControlByTag(i);
        if (!control)
            return which + ": no value control has tag " + std::to_string(i);
        const std::string about = which + " (" + control->Name() + ")";
        if (control->Min() != record.min || control->Max() != record.max)
            return about + ": range " + std::to_string(control->Min()) + ".." +
                   std::to_string(control->Max()) + ", the record's " + std::to_string(record.min) +
                   ".." + std::to_string(record.max);
        // Holds only while controls still have their starting values, so the form must be freshly
        // built.
        if (control->Value() != record.defaultValue)
            return about + ": value " + std::to_string(control->Value()) +
                   ", the record's default " + std::to_string(record.defaultValue);
        // A control without a default resets to nothing, and starts at the record's all the same.
        if (control->HasDefault() && control->DefaultValue() != record.defaultValue)
            return about + ": default " + std::to_string(control->DefaultValue()) +
                   ", the record's " + std::to_string(record.defaultValue);
        // Only the long part of the hint is compared, but the message shows the whole hint.
        if (Utf16ToUtf8(LongHint(control->Hint())) != record.name)
            return about + ": hint " + Utf16ToUtf8(control->Hint()) + ", the record's name " +
                   std::string(record.name);
    }
    return {};
}

} // namespace varnel
