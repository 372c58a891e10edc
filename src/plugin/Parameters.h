#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace varnel {

class TSynthEditorForm;
class TTestPlug;

// The effect's parameters by index: the order of the host's table and of the saved state.
namespace param {
enum Index : std::int32_t {
    Gain,
    DryWet,
    Steps,
    FilterOn,
    FilterType,
    FilterResonance,
    FilterCutoff,
    FilterPosition,
    Relation,
    Impact,
    Preserve,
    Amount,
    Count
};

// The values of the enumerated parameters.
enum FilterPositionValue : std::int32_t { Pre, Post };
enum RelationValue : std::int32_t {
    NoRelation,
    ImpactIsPreserve,
    ImpactIsTwicePreserve,
    ImpactIsHalfPreserve
};
} // namespace param

inline constexpr int kNumParams = param::Count;

// One parameter: everything the module knows of it, and the one place that says it. The
// editor's control with the same tag must agree with the record (ParameterMismatch), so the
// engine never has to ask a control.
struct ParameterRecord {
    param::Index index;
    // As the host receives it, the control's long hint word for word.
    std::string_view name;
    std::int32_t min;
    std::int32_t max;
    std::int32_t defaultValue;
    // The value the host's percent text shows as 100 %, or 0 for a text of the parameter's own.
    std::int32_t percentOf;
    // What a store does to the engine; max is the record's.
    void (*store)(TTestPlug& plug, std::int32_t v, std::int32_t max);
    // The display text, or an empty string for none.
    std::string (*text)(const TTestPlug& plug, std::int32_t v);

    static const ParameterRecord Table[kNumParams];
};

// What keeps the form's controls from matching the records (a missing control or one with
// another tag, range, default or hint), or an empty string when they match.
std::string ParameterMismatch(const TSynthEditorForm& form);

} // namespace varnel
