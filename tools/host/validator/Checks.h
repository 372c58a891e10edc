/*
 * Declares the validator's checks under one signature: a read-only context goes in and a result
 * comes back by value. RunAndReport calls a check in this shape through CheckInfo's run and turns
 * a std::exception that escapes it into a failed result, so a check can throw when its setup
 * breaks.
 */
#pragma once

#include "Check.h"

// One function per check; each file of this folder holds one check or a group of related ones.
namespace varnel::validate {

CheckResult CheckLoadCycles(const CheckContext& context);
CheckResult CheckBinarySurface(const CheckContext& context);
CheckResult CheckRenderMatrix(const CheckContext& context);
CheckResult CheckRandomBlocks(const CheckContext& context);
CheckResult CheckParameterFuzz(const CheckContext& context);
CheckResult CheckThreads(const CheckContext& context);
CheckResult CheckRealtime(const CheckContext& context);
CheckResult CheckDenormals(const CheckContext& context);
CheckResult CheckRecovery(const CheckContext& context);
CheckResult CheckState(const CheckContext& context);
CheckResult CheckLocale(const CheckContext& context);
CheckResult CheckHostCallbacks(const CheckContext& context);
CheckResult CheckEditorCycles(const CheckContext& context);
CheckResult CheckEditorThreads(const CheckContext& context);
// Returns NoEditor's result as soon as ShowEditor finds no editor window.
CheckResult CheckEditorAutomation(const CheckContext& context);
CheckResult CheckEditorPicture(const CheckContext& context);
CheckResult CheckEditorInput(const CheckContext& context);
CheckResult CheckEditorHints(const CheckContext& context);

} // namespace varnel::validate
