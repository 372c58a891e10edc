/*
 * Holds the validator's table of checks, each row joining a name and summary to a time limit and
 * the function that does the work. The table is built on the first call and lives until the
 * program ends, so callers may keep the returned reference and pointers to its entries.
 */
#include "Checks.h"

namespace varnel::validate {

const std::vector<CheckInfo>& AllChecks() {
    // Rows fill CheckInfo by position: name, summary, seconds at level 1, function.
    // CheckBinarySurface is defined once for ELF and once for Windows modules, so a build links
    // just one of the two; it gets the shortest limit, 10 s, as it only inspects the module's
    // exports and the libraries it names.
    static const std::vector<CheckInfo> checks = {
        {"load-cycles", "load, create, destroy, unload; memory flat after warm-up", 60,
         CheckLoadCycles},
        {"binary-surface", "one export, nothing linked beyond the allowed libraries", 10,
         CheckBinarySurface},
        {"render-matrix", "sample rates x block sizes with noise: finite, normal output", 60,
         CheckRenderMatrix},
        {"random-blocks", "random counts, in place and out of place, guard frames", 60,
         CheckRandomBlocks},
        {"parameter-fuzz", "random and out-of-range parameters during a long render", 60,
         CheckParameterFuzz},
        {"threads", "render, parameter, reader and state threads at once", 60, CheckThreads},
        {"realtime", "render-thread calls and the 99.9th percentile render time", 60,
         CheckRealtime},
        {"denormals", "near-silent and tiny input: no subnormals, no slowdown, FP flags kept", 60,
         CheckDenormals},
        {"recovery", "NaN, infinite and huge blocks, then clean noise", 30, CheckRecovery},
        {"state", "round trips, failing and short streams, hostile blobs", 60, CheckState},
        {"locale", "texts and results under a comma-decimal locale", 60, CheckLocale},
        {"host-callbacks", "host calls carry the tag and come from the right thread", 30,
         CheckHostCallbacks},
        {"editor-cycles", "editor shown and hidden, moved, several at once; nothing left behind",
         60, CheckEditorCycles},
        {"editor-threads", "editor shown and hidden while render and automation threads run", 60,
         CheckEditorThreads},
        {"editor-automation", "host-moved controls paint as a restored instance does", 60,
         CheckEditorAutomation},
        {"editor-picture", "request 35 at odd and extreme sizes within guard bytes", 30,
         CheckEditorPicture},
        {"editor-input", "random mouse, wheel, key and menu input: edits from the right thread", 60,
         CheckEditorInput},
        {"editor-hints", "hint texts of three shown editors reach their own hosts", 60,
         CheckEditorHints},
    };
    return checks;
}

} // namespace varnel::validate
