/*
 * Parses the `validate` options and either lists the checks, runs one check in this process, or
 * runs a selection of them through child processes. The parent and child modes share one Options
 * object and one callback: RunAll launches each child with arguments that end in --run-check, and
 * those bring the child's callback to RunCheckInChild. The child's outcome returns as a
 * ChildReport, which is printed and counted. Exit codes leave the callback as CLI::RuntimeError: 0
 * when nothing failed, 1 for a failure, 2 for an unknown check name.
 */
#include "ValidateCommand.h"

#include "CheckRunner.h"
#include "ElfSymbols.h"
#include "ModuleLoader.h"
#include "Workbench.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>

namespace varnel::validate {

namespace {

struct Options {
    std::string modulePath;
    int level = 1;
    std::uint64_t seed = 0;
    int repeat = 1;
    std::vector<std::string> checks;
    int timeoutSeconds = 0; // 0: each check's own
    // Set by --run-check; a non-empty name turns this process into the child that runs just that
    // check.
    std::string childCheck;
    bool list = false;
};

// Exact match on the name, or null. The pointer leads into the list behind AllChecks(), which must
// stay in place while RunAll holds its selection.
const CheckInfo* FindCheck(const std::string& name) {
    for (const CheckInfo& check : AllChecks()) {
        if (name == check.name)
            return &check;
    }
    return nullptr;
}

// A --timeout given by the user is taken as it is, without the factors below. Otherwise the
// check's own limit is multiplied by both: 30 s at level 2 in a ThreadSanitizer build becomes 30 *
// 4 * 8 = 960 s.
int Timeout(const CheckInfo& check, const Options& options) {
    if (options.timeoutSeconds > 0)
        return options.timeoutSeconds;
    const int byLevel = options.level <= 1 ? 1 : options.level == 2 ? 4 : 12;
    // Sanitized code runs several times slower, ThreadSanitizer most of all.
    const int bySanitizer = kThreadSanitizerBuild ? 8 : kSanitizerBuild ? 4 : 1;
    return check.timeoutSeconds * byLevel * bySanitizer;
}

void PrintReport(const std::string& name, std::uint64_t seed, const ChildReport& report,
                 const Options& options) {
    const CheckResult& result = report.result;
    const char* word = result.outcome == Outcome::Passed    ? "ok  "
                       : result.outcome == Outcome::Skipped ? "skip"
                                                            : "FAIL";
    std::cout << word << ' ' << name
              << Format(" (seed %llu, %.1f s)", static_cast<unsigned long long>(seed),
                        report.seconds);
    // Skipped checks carry a reason too, so it is printed for both outcomes other than a pass.
    if (result.outcome != Outcome::Passed)
        std::cout << ": " << result.reason;
    std::cout << '\n';
    for (const std::string& figure : result.figures)
        std::cout << "     " << figure << '\n';
    // The seed here is that of the round, not the one given on the command line, so the printed
    // command repeats a failure from a later round without --repeat.
    if (result.Failed())
        std::cout << "     reproduce: quillon validate --module " << options.modulePath
                  << " --check " << name << " --level " << options.level << " --seed " << seed
                  << '\n';
    // Flushed per check, so a result is visible before the next check, which may run for minutes,
    // begins.
    std::cout.flush();
}

// Why the file cannot be a module of this interface, read from the file without loading it;
// empty when it may be one. Every check would fail on such a file for the same reason.
std::string NotAModule(const std::string& path) {
    // The error_code overload returns false where the other would throw, which matters because
    // this call stands outside the try block.
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return path + ": no such file";
    try {
        const host::DynamicSurface surface = host::ReadDynamicSurface(path);
        for (const std::string& name : surface.exports) {
            if (name == VARNEL_ENTRY_NAME)
                return {};
        }
        return path + " exports no " VARNEL_ENTRY_NAME ": not a module of this interface";
    } catch (const std::exception& failure) {
        // A file that cannot be read as a module becomes an ordinary failure reason here instead
        // of an exception that leaves RunAll.
        return failure.what();
    }
}

int RunAll(const Options& options) {
    std::vector<const CheckInfo*> selected;
    // Names are resolved before anything runs, so one misspelt name ends the command with no check
    // started. A name given twice is run twice.
    for (const std::string& name : options.checks) {
        const CheckInfo* check = FindCheck(name);
        if (!check) {
            std::cerr << "quillon: no check named " << name << " (see validate --list)\n";
            return 2;
        }
        selected.push_back(check);
    }
    if (selected.empty()) {
        for (const CheckInfo& check : AllChecks())
            selected.push_back(&check);
    }
    // Tested once up front, so a wrong file gives one failure rather than the same one from each
    // check. The summary line keeps its usual form for whoever reads the last line.
    if (const std::string why = NotAModule(options.modulePath); !why.empty()) {
        std::cout << "FAIL module: " << why << "\n0 passed, 1 failed" << std::endl;
        return 1;
    }
    const CallCounting counting = RenderThreadCounting();
    std::cout << "validating " << options.modulePath << " at level " << options.level << ", seed "
              << options.seed << '\n';
    if (!counting.unavailable.empty())
        std::cout << "render-thread call counting: " << counting.unavailable << '\n';

    int passed = 0;
    int failed = 0;
    int skipped = 0;
    for (int round = 0; round < options.repeat; ++round) {
        for (const CheckInfo* check : selected) {
            // Checks of the same round share a seed: --seed 7 --repeat 3 runs the whole selection
            // with 7, then 8, then 9.
            const std::uint64_t seed = options.seed + static_cast<std::uint64_t>(round);
            ChildLaunch launch;
            // These must stay in step with the options declared in AddValidateCommand, which parse
            // them in the child. --repeat and --timeout are not passed on, because the loop and
            // the watchdog belong to the parent.
            launch.arguments = {"validate",
                                "--module",
                                options.modulePath,
                                "--level",
                                std::to_string(options.level),
                                "--seed",
                                std::to_string(seed),
                                "--run-check",
                                check->name};
            launch.preload = counting.preload;
            launch.timeoutSeconds = Timeout(*check, options);
            const ChildReport report = RunChild(launch);
            PrintReport(check->name, seed, report, options);
            switch (report.result.outcome) {
            case Outcome::Passed:
                ++passed;
                break;
            case Outcome::Failed:
                ++failed;
                break;
            case Outcome::Skipped:
                ++skipped;
                break;
            }
        }
    }
    // Skips get a line of their own, so the last line keeps its form, and they do not affect the
    // exit code.
    if (skipped > 0)
        std::cout << skipped << " skipped\n";
    std::cout << passed << " passed, " << failed << " failed" << std::endl;
    return failed > 0 ? 1 : 0;
}

} // namespace

void AddValidateCommand(CLI::App& app) {
    // The options below bind to the fields by reference and are written during parsing, after this
    // function has returned. The callback's copy of the shared_ptr keeps them alive until then.
    auto options = std::make_shared<Options>();
    // Set before parsing so that --seed can replace it. The remainder keeps a clock seed below
    // 1000000007, short enough to retype.
    options->seed =
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) %
        1000000007u;
    CLI::App* command = app.add_subcommand(
        "validate", "checks that the module survives what a host or a user can do to it");
    command->add_option("--module", options->modulePath, "the module to validate");
    command->add_option("--level", options->level, "amount of work: 1 quick (CI) to 3 full")
        ->check(CLI::Range(1, CheckContext::kFullLevel));
    command->add_option("--seed", options->seed, "seed of every random choice (default: clock)");
    command->add_option("--repeat", options->repeat, "runs of every check, with seeds S, S+1, ...")
        ->check(CLI::PositiveNumber);
    command->add_option("--check", options->checks, "run only the checks named");
    command->add_option("--timeout", options->timeoutSeconds,
                        "watchdog of each check in seconds (default: the check's own)");
    command->add_flag("--list", options->list, "list the checks and exit");
    // An empty group hides the option from the help text.
    command->add_option("--run-check", options->childCheck)->group(""); // in the child

    command->callback([options, &app] {
        // The module path comes from this subcommand's --module, then from the one given before
        // the subcommand, then from the default. The outer app must define --module, since
        // get_option throws when there is none.
        if (options->modulePath.empty()) {
            const CLI::Option* outer = app.get_option("--module");
            options->modulePath = outer->count() > 0 ? outer->as<std::string>()
                                                     : host::ModuleLoader::DefaultModulePath();
        }
        if (options->list) {
            for (const CheckInfo& check : AllChecks())
                std::cout << Format("%-18s %s\n", check.name, check.summary);
            // RuntimeError carries the exit code out of parse(), even for success, so the caller
            // has to turn the exception into the process's exit status.
            throw CLI::RuntimeError(0);
        }
        if (!options->childCheck.empty()) {
            const CheckInfo* check = FindCheck(options->childCheck);
            if (!check)
                throw CLI::RuntimeError(2);
            // Level and seed are those the parent passed, so the check repeats the same random
            // choices when run by hand with the same arguments.
            CheckContext context{options->modulePath, options->level, options->seed};
            throw CLI::RuntimeError(RunCheckInChild(*check, context));
        }
        throw CLI::RuntimeError(RunAll(*options));
    });
}

} // namespace varnel::validate
