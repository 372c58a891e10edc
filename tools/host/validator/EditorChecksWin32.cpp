// The editor checks that are not on Windows yet. They give the editor synthetic mouse, wheel and
// key input through the module's window-system runtime on its headless backend, shared by host
// and module; a Windows module carries its own runtime, on Win32, which that does not reach.
// FIXME: port them with input posted to the editor's Win32 window.
#include "Checks.h"

namespace varnel::validate {

namespace {

CheckResult NotPorted() {
    CheckResult result;
    result.outcome = Outcome::Skipped;
    result.reason = "not on Windows yet: the check's synthetic input needs the shared headless "
                    "runtime, and a Windows module has its own on Win32";
    return result;
}

} // namespace

CheckResult CheckEditorInput(const CheckContext&) {
    return NotPorted();
}

CheckResult CheckEditorHints(const CheckContext&) {
    return NotPorted();
}

} // namespace varnel::validate
