/*
 * Turns what the test hosts recorded into failures, figures or a skip on a CheckResult. An
 * EditVerdict remembers how far into its host's edit list it has judged, so each CheckNew call
 * takes only the new tail and then compares the outcome with the plug-in's stored parameters. For
 * hints, CollectHints empties the records as it counts, and JudgeHints weighs such counts, one per
 * editor, against each other.
 */
#include "EditorVerdicts.h"

#include <map>

namespace varnel::validate {

EditVerdict::EditVerdict(CheckResult& result, const host::PluginInstance& plug,
                         const host::TestHost& host, const ParameterSpace& space,
                         std::thread::id ui)
    : result_(result), plug_(plug), host_(host), space_(space), ui_(ui) {}

void EditVerdict::CheckNew(long event) {
    const std::vector<host::EditRecord> edits = host_.Edits();
    std::map<std::int32_t, std::int32_t> last;
    for (std::size_t i = checked_; i < edits.size(); ++i) {
        const host::EditRecord& edit = edits[i];
        if (edit.thread != ui_) {
            result_.Fail(Format("ParamEdited(%d, %d) came from another thread than the "
                                "user-interface thread (event %ld)",
                                edit.index, edit.value, event));
            continue;
        }
        // This has to come before the lookup below, which uses the index unchecked.
        if (edit.index < 0 || edit.index >= space_.Count()) {
            result_.Fail(Format("ParamEdited for parameter %d, which does not exist", edit.index));
            continue;
        }
        const ParameterSpace::Range range = space_.ranges[static_cast<std::size_t>(edit.index)];
        if (edit.value < range.min || edit.value > range.max)
            result_.Fail(Format("ParamEdited(%d, %d) outside the control's range %d..%d "
                                "(event %ld)",
                                edit.index, edit.value, range.min, range.max, event));
        // Only the newest value per parameter is compared with the stored one: after edits of 10
        // and then 20 in one batch, 20 is stored and 10 would fail wrongly.
        last[edit.index] = edit.value;
    }
    // Rejected edits count as checked too, so each is reported once. As this is a position in the
    // host's list, that list must only grow between calls.
    checked_ = edits.size();
    for (const auto& [index, value] : last) {
        const std::int32_t stored = plug_.ReadParameter(index);
        if (stored != value)
            result_.Fail(Format("ParamEdited(%d, %d) was not followed by that parameter "
                                "change: %d is stored (event %ld)",
                                index, value, stored, event));
    }
}

std::size_t CollectHints(CheckResult& result, std::span<const std::unique_ptr<Rig>> rigs,
                         std::size_t target) {
    std::size_t own = 0;
    for (std::size_t other = 0; other < rigs.size(); ++other) {
        const std::vector<host::HintRecord> hints = rigs[other]->host.Hints();
        for (const host::HintRecord& hint : hints) {
            if (other != target) {
                result.Fail(Format("moving over editor %zu sent \"%s\" to the host of "
                                   "instance %zu",
                                   target + 1, hint.text.c_str(), other + 1));
                // One failure per host is enough; the break leaves just the inner loop, so the
                // records are still cleared below.
                break;
            }
            if (hint.tag != rigs[target]->plug->Raw()->HostTag) {
                result.Fail(Format("moving over editor %zu sent \"%s\" with tag %#lx", target + 1,
                                   hint.text.c_str(), static_cast<long>(hint.tag)));
                break;
            }
        }
        if (other == target)
            own = hints.size();
        // Without this, the next call would count these hints again, possibly against another
        // target.
        rigs[other]->host.ClearRecords();
    }
    return own;
}

void JudgeHints(CheckResult& result, long moves, std::span<const std::size_t> texts) {
    std::string counts;
    std::size_t total = 0;
    for (const std::size_t count : texts) {
        counts += (counts.empty() ? "" : ", ") + std::to_string(count);
        total += count;
    }
    result.Figure(Format("%ld pointer moves over %zu editors; hint texts %s", moves, texts.size(),
                         counts.c_str()));
    // An earlier failure stands and must not be overwritten by the skip below.
    if (result.Failed())
        return;
    // Tested before the single editors: counts of 0, 0 skip the check, while 3, 0, 2 fail editor
    // 2.
    if (total == 0) {
        result.outcome = Outcome::Skipped;
        result.reason = "the module sends no hint texts";
        return;
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i] == 0)
            result.Fail(Format("moving over editor %zu sent no hint text to its host, the "
                               "others did",
                               i + 1));
    }
}

} // namespace varnel::validate
