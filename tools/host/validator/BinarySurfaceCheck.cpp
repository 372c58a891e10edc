// Binary surface: what the module shows the dynamic linker, its one export and the libraries it
// links.
#include "Checks.h"
#include "ElfSymbols.h"
#include "LibraryPolicy.h"
#include "Workbench.h"

namespace varnel::validate {

CheckResult CheckBinarySurface(const CheckContext& context) {
    CheckResult result;
    const host::DynamicSurface surface = host::ReadDynamicSurface(context.modulePath);

    std::string exports;
    for (const std::string& name : surface.exports)
        exports += (exports.empty() ? "" : " ") + name;
    result.Figure("exports: " + exports);
    // The size is tested first because front() needs an element; a module without exports fails
    // here too.
    if (surface.exports.size() != 1 || surface.exports.front() != VARNEL_ENTRY_NAME)
        result.Fail("exports more than " VARNEL_ENTRY_NAME ": " + exports);

    const LibraryPolicy policy = ModuleLibraryPolicy(context.modulePath);
    // Without a policy no library can be judged. An export failure found above stays the reason,
    // since Fail keeps the first.
    if (!policy.error.empty()) {
        result.Fail(policy.error);
        return result;
    }
    std::string needed;
    // Refused names enter the figure as well, so it shows the full list even though only one
    // failure is kept.
    for (const std::string& name : surface.needed) {
        needed += (needed.empty() ? "" : " ") + name;
        if (!policy.allowed(name))
            result.Fail(policy.refusal + name);
    }
    result.Figure(policy.listName + needed);
    return result;
}

} // namespace varnel::validate
