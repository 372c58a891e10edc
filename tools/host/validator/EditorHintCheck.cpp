// Editor hints: three instances of the module shown side by side, each on a host of its own;
// moving the pointer over each editor sends the hint texts of its controls to that instance's
// host only.
#include "Checks.h"
#include "EditorBench.h"
#include "EditorVerdicts.h"
#include "Workbench.h"

#include "platform/Headless.h"
#include "platform/Window.h"

#include <array>
#include <memory>

namespace varnel::validate {

CheckResult CheckEditorHints(const CheckContext& context) {
    CheckResult result;
    UseEditorRuntime();
    Random random(context.seed);
    const int step = static_cast<int>(context.Scaled(3, 11));
    constexpr std::size_t kInstances = 3;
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
        left += editor.Width() + 40;
    }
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
        for (int y = editor.top + offset; y < editor.bottom; y += step) {
            for (int x = editor.left + offset; x < editor.right; x += step) {
                platform::headless::MoveMouse({x, y});
                RunFrames(1);
                ++moves;
            }
        }
        RunFrames(5);
        texts[target] = CollectHints(result, rigs, target);
    }
    for (std::size_t i = 0; i < kInstances; ++i)
        HideEditor(*rigs[i]->plug);
    JudgeHints(result, moves, texts);
    return result;
}

} // namespace varnel::validate
