#pragma once

// What the editor-input and editor-hints checks conclude from what the hosts received, the same
// on every system: the drivers (EditorInputCheck.cpp and EditorHintCheck.cpp on the headless
// backend, EditorChecksWin32.cpp on Win32) only give the input.
#include "Check.h"
#include "Workbench.h"

#include <cstddef>
#include <memory>
#include <span>
#include <thread>

namespace varnel::validate {

// The edits an instance's host has been told of, checked as they come: each from the
// user-interface thread, for a parameter that exists, within its control's range, and followed
// by that parameter change.
class EditVerdict {
public:
    EditVerdict(CheckResult& result, const host::PluginInstance& plug, const host::TestHost& host,
                const ParameterSpace& space, std::thread::id ui);

    // Checks the edits reported since the last call; event is the count of input events sent,
    // for the reasons.
    void CheckNew(long event);
    long Checked() const { return static_cast<long>(checked_); }

private:
    CheckResult& result_;
    const host::PluginInstance& plug_;
    const host::TestHost& host_;
    const ParameterSpace& space_;
    std::thread::id ui_;
    std::size_t checked_ = 0;
};

// The hint texts the hosts got while the pointer was over the target's editor or had just left
// it: the target's host may have some, with its instance's tag, no other host any. Clears every
// host's records; returns how many the target's host got.
std::size_t CollectHints(CheckResult& result, std::span<const std::unique_ptr<Rig>> rigs,
                         std::size_t target);

// The hint check's end: its figures, skipped for a module that sends no hint texts, failed for
// an editor that sent none while the others did.
void JudgeHints(CheckResult& result, long moves, std::span<const std::size_t> texts);

} // namespace varnel::validate
