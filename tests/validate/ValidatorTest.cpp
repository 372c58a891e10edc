// The validator as a user runs it: each check against a fixture module with the one fault it
// exists to catch, a clean fixture through every check, and the real module. The fixtures'
// editors are windows of the runtime, so the editor checks see their faults as a host would.
#include "Check.h"
#include "Workbench.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "WindowsApi.h"
#else
#include <sys/wait.h>
#endif

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace varnel::validate {
namespace {

#ifdef _WIN32
// The build's paths are Linux paths that a program under wine cannot use, so they are given
// from this program's folder.
std::string FromHere(const char* path) {
    // GetModuleFileNameW returns the length without the terminator, so exactly n characters make
    // up the string. Dropping the program's name leaves its folder, which the path is then
    // appended to.
    wchar_t own[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, own, MAX_PATH);
    const std::filesystem::path here = std::filesystem::path(std::wstring(own, n)).parent_path();
    // lexically_normal folds ".." and "." by text alone, without asking the file system.
    return (here / std::filesystem::u8path(path)).lexically_normal().string();
}
constexpr const char* kModuleSuffix = ".dll";
constexpr const char* kCrash = "crashed with EXCEPTION_ACCESS_VIOLATION";
constexpr const char* kForeignLibrary = "not the system's: fixture_dependency.dll";
constexpr const char* kNotAModule = "not a PE file";
// The handle_leak fixture keeps one event or descriptor for each instance it creates, so the
// growth expected here equals the number of cycles.
constexpr const char* kHandleGrowth = "handles grew by 160 over 160 cycles";
#else
std::string FromHere(const char* path) {
    return path;
}
constexpr const char* kModuleSuffix = ".so";
constexpr const char* kCrash = "crashed with SIGSEGV";
constexpr const char* kForeignLibrary = "outside the allowed set: libsndfile.so.1";
constexpr const char* kNotAModule = "ELF file";
constexpr const char* kHandleGrowth = "open files grew by 160 over 160 cycles";
#endif

// The last lines of a run in which every check passes or is skipped for a reason of the build.
std::string AllPassed() {
    // The newline in front anchors the count to the start of a line; without it "118 passed" would
    // match as well. The count is exact, so a run with fewer or more passes does not match.
    return "\n18 passed, 0 failed\n";
}

// A status of -1 means that no exit code was obtained. The tests expect 0, 1 or 2, so it fails
// whichever of them reads it.
struct RunResult {
    int status = -1;
    std::string output;
};

// Runs the quillon program through a shell and collects what it prints. The shell splits the
// command at spaces, so a path in the arguments must contain none. Standard error is merged into
// the pipe, which puts sanitizer reports in the output too.
RunResult Validate(const std::string& arguments) {
    const std::string command = FromHere(VALIDATE_QUILLON) + " validate " + arguments + " 2>&1";
    RunResult run;
#ifdef _WIN32
    FILE* pipe = _popen(command.c_str(), "r");
#else
    FILE* pipe = popen(command.c_str(), "r");
#endif
    if (!pipe)
        return run;
    char buffer[4096];
    // Reads until the child closes its end, before the pipe is closed here; a child with much to
    // print would otherwise be cut off.
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        run.output.append(buffer, n);
#ifdef _WIN32
    run.status = _pclose(pipe);
#else
    // pclose gives a wait status, not an exit code: an exit with 1 has to be unpacked by
    // WEXITSTATUS. An end by a signal has no exit code and stays -1. _pclose above needs no such
    // step.
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    return run;
}

// "leak" becomes fixture_leak.so in the fixture folder, or fixture_leak.dll on Windows.
std::string Fixture(const std::string& name) {
    return FromHere(VALIDATE_FIXTURE_DIR) + "/fixture_" + name + kModuleSuffix;
}

// What a build must offer for a fault to be visible. The test body turns each value but Any into a
// skip where the build cannot show the fault.
enum class Needs { Any, Counting, RealClock, ThreadSanitizer, LeakDetection };

// An aggregate, so a row may stop after the three strings. A row that sets a later field must
// spell out those before it: "crash" repeats Any and 120 only to reach sanitizerReason.
struct FaultCase {
    const char* fixture;
    const char* check;
    const char* reason; // expected in the FAIL line
    Needs needs = Needs::Any;
    int timeoutSeconds = 120;
    const char* sanitizerReason = nullptr; // where a sanitizer reports the fault first
};

// GoogleTest finds this through the namespace of FaultCase, so the two must stay together. Without
// it a failing case would be shown as raw bytes.
void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.fixture << " / " << c.check;
}

class FaultIsCaught : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultIsCaught, CheckFailsOnItsFault) {
    const FaultCase& c = GetParam();
    if (c.needs == Needs::Counting && kSanitizerBuild)
        GTEST_SKIP() << "render-thread counting is skipped under sanitizers";
    if (c.needs == Needs::RealClock && kSanitizerBuild)
        GTEST_SKIP() << "times under sanitizers are reported, not judged";
    // The reverse of the two skips above: this one leaves out the builds without the sanitizer.
    if (c.needs == Needs::ThreadSanitizer && !kThreadSanitizerBuild)
        GTEST_SKIP() << "data races are seen only by ThreadSanitizer";
    if (c.needs == Needs::LeakDetection && kThreadSanitizerBuild)
        GTEST_SKIP() << "ThreadSanitizer neither detects leaks nor keeps memory figures";

    const RunResult run = Validate("--module " + Fixture(c.fixture) + " --check " + c.check +
                                   " --seed 3 --timeout " + std::to_string(c.timeoutSeconds));
    // 1 stands for a failed check. A misspelt check name gives 2, so it cannot pass for a caught
    // fault.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(std::string("FAIL ") + c.check + " (seed 3"), std::string::npos)
        << run.output;
    // Rows without a sanitizerReason expect the same text in every build.
    const char* reason = kSanitizerBuild && c.sanitizerReason ? c.sanitizerReason : c.reason;
    EXPECT_NE(run.output.find(reason), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("reproduce: quillon validate --module"), std::string::npos);
    EXPECT_NE(run.output.find("\n0 passed, 1 failed\n"), std::string::npos) << run.output;
}

// Several texts follow from numbers in the fixture. "nan" spoils only blocks of 2027 frames;
// "hang" must name the same 3 seconds that its row passes as the timeout. "picture_row" copies one
// row too many: at 1 x 1 a row is 3 bytes, so the second starts at byte 3, the first past the
// reported size. "alloc" appears once for each of three checks that count allocations.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, FaultIsCaught,
    ::testing::Values(
        FaultCase{"leak", "load-cycles", "resident memory grew", Needs::LeakDetection, 120,
                  "leaked in 200 allocation(s)"},
        FaultCase{"handle_leak", "load-cycles", kHandleGrowth},
        FaultCase{"export", "binary-surface", "exports more than CreatePlugInstance"},
        FaultCase{"link", "binary-surface", kForeignLibrary},
        FaultCase{"nan", "render-matrix", "block 2027"},
        FaultCase{"hang", "render-matrix", "timeout: killed after 3 s", Needs::Any, 3},
        FaultCase{"alloc", "render-matrix", "allocations", Needs::Counting},
        FaultCase{"overrun", "random-blocks", "written 1 frames past its end"},
        FaultCase{"alloc", "random-blocks", "allocations", Needs::Counting},
        FaultCase{"crash", "parameter-fuzz", kCrash, Needs::Any, 120, "Sanitizer: SEGV"},
        FaultCase{"race", "threads", "ThreadSanitizer", Needs::ThreadSanitizer},
        FaultCase{"alloc", "realtime", "allocations", Needs::Counting},
        FaultCase{"fp_flags", "denormals", "changed the caller's floating-point control flags"},
        FaultCase{"denormal", "denormals", "subnormal"},
        FaultCase{"slow_tail", "denormals", "times slower than signal", Needs::RealClock},
        FaultCase{"stuck", "recovery", "still not finite"},
        FaultCase{"state", "state", "round trip 0 differs"},
        FaultCase{"locale", "locale", "becomes"},
        FaultCase{"callback", "host-callbacks", "request 59 came from the render thread"},
        FaultCase{"editor_leak", "editor-cycles", "resident memory grew", Needs::LeakDetection, 120,
                  "byte(s) leaked in"},
        FaultCase{"window_left", "editor-cycles",
                  "after hiding (cycle 0) a window of the module stays in the host's window"},
        FaultCase{"control_race", "editor-threads", "ThreadSanitizer", Needs::ThreadSanitizer},
        FaultCase{"stale_picture", "editor-automation",
                  "the automated editor's picture is not the restored one's"},
        FaultCase{"picture_row", "editor-picture",
                  "request 35 at 1 x 1 (shown) wrote byte 3, past the 1 x 1 x 3 = 3 it reported"},
        FaultCase{"edit_thread", "editor-input",
                  "came from another thread than the user-interface thread"},
        FaultCase{"hint_route", "editor-hints", "sent \"Gain\" to the host of instance 3"}));

// Beyond allocations: each kind of blocking call is counted on its own.
TEST(Validator, RealtimeCountsLocksSleepsAndFileCalls) {
    if (kSanitizerBuild)
        GTEST_SKIP() << "render-thread counting is skipped under sanitizers";
    const RunResult run =
        Validate("--module " + Fixture("blocking") + " --check realtime --seed 3");
    EXPECT_EQ(run.status, 1) << run.output;
    // The space in front keeps a count such as "10 locks" from being read as zero.
    for (const char* none : {" 0 locks", " 0 sleeps", " 0 file/socket calls"})
        EXPECT_EQ(run.output.find(none), std::string::npos) << none << '\n' << run.output;
    // The fixture allocates nothing while rendering, so a zero here shows that the other calls are
    // not counted as allocations.
    EXPECT_NE(run.output.find(" 0 allocations"), std::string::npos) << run.output;
}

TEST(Validator, CleanFixturePassesEveryCheck) {
    const RunResult run = Validate("--module " + Fixture("none") + " --seed 5");
    EXPECT_EQ(run.status, 0) << run.output;
    // The search is case-sensitive, so "0 failed" in the summary does not match.
    EXPECT_EQ(run.output.find("FAIL"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(AllPassed()), std::string::npos) << run.output;
}

TEST(Validator, RealModulePasses) {
    const RunResult run = Validate("--module " + FromHere(VALIDATE_MODULE) + " --seed 11");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(AllPassed()), std::string::npos) << run.output;
}

TEST(Validator, UnknownCheckIsAnError) {
    const RunResult run = Validate("--module " + Fixture("none") + " --check no-such-check");
    // 2 sets a wrong request apart from a module that failed, which gives 1.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("no check named no-such-check"), std::string::npos) << run.output;
}

// A file that cannot be a module fails once, with its reason, before any check runs.
TEST(Validator, NotAModuleStopsAtOnce) {
    const std::string notElf = ::testing::TempDir() + "validate-not-a-module.so";
    std::FILE* file = std::fopen(notElf.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("not a shared object\n", file);
    // Closing flushes the text, so the validator's process finds it in the file.
    std::fclose(file);
    // An ELF object of ours without the entry: the quillon program itself.
    const std::string noEntry = FromHere(VALIDATE_QUILLON);
    // Both reasons are made std::string because the elements of a braced list in a range-for must
    // have one type.
    for (const auto& [module, reason] :
         {std::pair{notElf, std::string(kNotAModule)},
          std::pair{noEntry, std::string("exports no CreatePlugInstance")}}) {
        SCOPED_TRACE(module);
        const RunResult run = Validate("--module " + module);
        EXPECT_EQ(run.status, 1);
        // "module" stands where a check's name would be.
        EXPECT_NE(run.output.find("FAIL module: " + module), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(reason), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("\n0 passed, 1 failed\n"), std::string::npos) << run.output;
        // The name of a check in the output would mean that the run went on past loading.
        EXPECT_EQ(run.output.find("binary-surface"), std::string::npos) << run.output;
    }
    std::remove(notElf.c_str());
}

} // namespace
} // namespace varnel::validate
