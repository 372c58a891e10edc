// Editor hints: three instances of the module shown side by side, each on a host of its own;
// moving the pointer over each editor sends the hint texts of its controls to that instance's
// host only.
#include "Checks.h"
#include "EditorBench.h"
#include "Workbench.h"

#include "platform/Headless.h"
#include "platform/Window.h"

#include <array>
#include <memory>

namespace varnel::validate {

// Sweeps the pointer in a grid over three editors in turn and reads all three hosts after each
// sweep, so that every hint can be matched to the editor then under the pointer. Records are
// cleared before the first sweep and after each reading, which ties what is found to one sweep. A
// hint at another host or with a foreign tag fails and ends the sweeps. The check is skipped when
// no editor sends hints, but fails when only some of them stay silent.
CheckResult CheckEditorHints(const CheckContext& context) {
    CheckResult result;
    UseEditorRuntime();
    Random random(context.seed);
    // The spacing applies to both axes, so cost grows with its inverse square: at offset 0 an
    // editor of 330 x 330 takes 900 moves at step 11 and 12100 at step 3.
    const int step = static_cast<int>(context.Scaled(3, 11));
    constexpr std::size_t kInstances = 3;
    // Declared before the windows and rigs, so on every return the rigs go first, then the
    // windows, and the module last.
    const host::ModuleLoader module(context.modulePath);

    std::array<std::unique_ptr<HostWindow>, kInstances> windows;
    std::array<std::unique_ptr<Rig>, kInstances> rigs;
    int left = 0;
    for (std::size_t i = 0; i < kInstances; ++i) {
        rigs[i] = std::make_unique<Rig>(module, static_cast<std::intptr_t>(0x7100 + i));
        windows[i] = std::make_unique<HostWindow>(left, 0, 200, 200);
        if (!ShowEditor(*rigs[i]->plug, windows[i]->Handle()))
            return NoEditor();
        // Side by side, each host window the size of its editor.
        const platform::Rect editor = platform::GetWindowBounds(EditorWindow(*rigs[i]->plug));
        platform::SetWindowBounds(windows[i]->Handle(),
                                  {left, 0, left + editor.Width(), editor.Height()});
        // The gap keeps neighbours apart: an editor 600 wide at 0 puts the next one at 640.
        left += editor.Width() + 40;
    }
    // By now left lies beyond the last editor, so the pointer rests over none of them. Hints
    // caused by opening the editors are dropped below, before counting starts.
    platform::headless::MoveMouse({left + 100, 500});
    RunFrames(10);
    for (auto& rig : rigs)
        rig->host.ClearRecords();

    std::array<std::size_t, kInstances> texts{};
    long moves = 0;
    for (std::size_t target = 0; target < kInstances && !result.Failed(); ++target) {
        const platform::Rect editor = EditorScreenRect(*rigs[target]->plug);
        // Rows from a random start, so that each run crosses the controls at other places.
        const int offset = static_cast<int>(random.Between(0, step - 1));
        // With step 11 and offset 4 the rows lie at top + 4, + 15, + 26, and the columns are
        // shifted alike.
        for (int y = editor.top + offset; y < editor.bottom; y += step) {
            for (int x = editor.left + offset; x < editor.right; x += step) {
                platform::headless::MoveMouse({x, y});
                RunFrames(1);
                ++moves;
            }
        }
        // Late hints must arrive before the reading, or they would count against the next target.
        RunFrames(5);
        for (std::size_t other = 0; other < kInstances; ++other) {
            const std::vector<host::HintRecord> hints = rigs[other]->host.Hints();
            for (const host::HintRecord& hint : hints) {
                // One failure is enough for each host, hence the break; the remaining hosts are
                // still read.
                if (other != target) {
                    result.Fail(Format("moving over editor %zu sent \"%s\" to the host of "
                                       "instance %zu",
                                       target + 1, hint.text.c_str(), other + 1));
                    break;
                }
                if (hint.tag != rigs[target]->plug->Raw()->HostTag) {
                    result.Fail(Format("moving over editor %zu sent \"%s\" with tag %#lx",
                                       target + 1, hint.text.c_str(), static_cast<long>(hint.tag)));
                    break;
                }
            }
            if (other == target)
                texts[target] = hints.size();
            rigs[other]->host.ClearRecords();
        }
    }
    for (std::size_t i = 0; i < kInstances; ++i)
        HideEditor(*rigs[i]->plug);
    result.Figure(Format("%ld pointer moves over %zu editors; hint texts %zu, %zu, %zu", moves,
                         kInstances, texts[0], texts[1], texts[2]));
    if (result.Failed())
        return result;
    // Counts of 12, 0 and 9 pass this test and fail below for editor 2; only 0, 0, 0 is skipped.
    if (texts[0] + texts[1] + texts[2] == 0) {
        result.outcome = Outcome::Skipped;
        result.reason = "the module sends no hint texts";
        return result;
    }
    for (std::size_t i = 0; i < kInstances; ++i) {
        if (texts[i] == 0)
            result.Fail(Format("moving over editor %zu sent no hint text to its host, the "
                               "others did",
                               i + 1));
    }
    return result;
}

} // namespace varnel::validate
