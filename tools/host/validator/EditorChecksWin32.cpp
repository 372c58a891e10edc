// The editor checks that are not on Windows yet. They drive the module's window-system runtime
// on its headless backend: windows held in memory, synthetic input and a virtual clock shared by
// the host and the module, and its census of windows, timers and frame callbacks. A Windows
// module carries its own runtime, on Win32, so none of that reaches it.
// FIXME: port them to Win32 windows and real time, as editor-picture and editor-cycles are.
#include "Checks.h"

namespace varnel::validate {

namespace {

CheckResult NotPorted() {
    CheckResult result;
    result.outcome = Outcome::Skipped;
    result.reason = "not on Windows yet: the editor checks need the shared headless runtime, and "
                    "a Windows module has its own on Win32";
    return result;
}

} // namespace

CheckResult CheckEditorThreads(const CheckContext&) {
    return NotPorted();
}

CheckResult CheckEditorAutomation(const CheckContext&) {
    return NotPorted();
}

CheckResult CheckEditorInput(const CheckContext&) {
    return NotPorted();
}

CheckResult CheckEditorHints(const CheckContext&) {
    return NotPorted();
}

} // namespace varnel::validate
