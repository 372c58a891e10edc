/*
 * Reads, checks, saves and prints the module's saved states. A file on its way in becomes its
 * leading bytes plus its true length, is restored into an instance and is judged partly by reading
 * that instance back, so checking changes the instance. The check mode then decides whether the
 * result stays, with warnings, or is rolled back with an error. Settings are applied on top of a
 * restored state. Saving runs the other way, from the instance through a memory stream to the
 * output target.
 */
#include "StateCommand.h"

#include "CommandSet.h"
#include "HostStream.h"
#include "HostSystem.h"
#include "InfoCommand.h"
#include "ModuleLoader.h"
#include "ParameterCatalog.h"
#include "PluginInstance.h"
#include "Reporter.h"
#include "StateBlob.h"
#include "TestHost.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace varnel::host {

namespace {

constexpr const char* kStandardInput = "-";

// The two fields differ for an overlong file: size counts everything found, which the length check
// needs, while bytes stops at kStateSize.
struct StateFile {
    std::vector<std::uint8_t> bytes; // at most a state's worth: the module reads no more
    std::uintmax_t size = 0;
};

// "-" reads standard input to its end, to know its size.
StateFile ReadStateFile(const std::string& path) {
    StateFile file;
    if (path == kStandardInput) {
        std::FILE* in = StandardInputBinary();
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
            // Keeps only what still fits but goes on counting. With a 52-byte state and 5000 bytes
            // piped in, the first read gives n = 4096 and keeps 52, the second gives n = 904 and
            // keeps 0, and size ends at 5000. The inner min stops the unsigned subtraction from
            // wrapping.
            const std::size_t keep =
                std::min(n, kStateSize - std::min(kStateSize, file.bytes.size()));
            file.bytes.insert(file.bytes.end(), buffer, buffer + keep);
            file.size += n;
        }
        if (std::ferror(in))
            throw HostError("cannot read the state from standard input: " +
                            std::string(std::strerror(errno)));
        return file;
    }
    std::error_code error;
    // A missing path is simply not a directory here; the file_size call below then sets the error
    // that gets reported.
    if (std::filesystem::is_directory(FilePath(path), error))
        throw HostError("cannot read state " + path + ": is a folder");
    file.size = std::filesystem::file_size(FilePath(path), error);
    if (error)
        throw HostError("cannot read state " + path + ": " + error.message());
    std::ifstream stream(FilePath(path), std::ios::binary);
    if (!stream)
        throw HostError("cannot read state " + path + ": " + std::strerror(errno));
    file.bytes.resize(kStateSize);
    stream.read(reinterpret_cast<char*>(file.bytes.data()),
                static_cast<std::streamsize>(file.bytes.size()));
    // A file shorter than a state is no error at this point: a 20-byte file leaves 20 bytes, and
    // the later checks work from that length.
    file.bytes.resize(static_cast<std::size_t>(stream.gcount()));
    return file;
}

std::string StateName(const std::string& path) {
    return path == kStandardInput ? "the state on standard input" : path;
}

// Values the instance holds outside their ranges, as "Name=value (min..max)". A value the
// module derives from the others (Impact while Relation sets it) may lie outside its range by
// design: restoring the file with that value changed gives it back unchanged, so it is left
// out. Leaves the instance restored from the bytes.
std::string ValuesOutsideRanges(const PluginInstance& plug, const ParameterCatalog& catalog,
                                const std::vector<std::uint8_t>& bytes) {
    std::string list;
    for (const ParameterInfo& p : catalog.All()) {
        const std::int32_t value = plug.ReadParameter(p.index);
        if (p.InRange(value))
            continue;
        const std::size_t word = ParameterWord(p.index);
        // The word's end lies past the bytes read, so the value did not come from the file. It is
        // treated like a derived one and left out of the list.
        bool derived = kStateWordSize * (word + 1) > bytes.size();
        if (!derived) {
            std::vector<std::uint8_t> changed = bytes;
            // The value is known to be outside the range, so writing the minimum really changes
            // the word. If the module still reports the old value, it does not take it from this
            // word.
            SetStateWord(changed, word, p.min);
            RestoreStateBytes(plug, changed);
            derived = plug.ReadParameter(p.index) == value;
            // Undoes the trial before the next parameter is read; otherwise later values would be
            // those of the altered copy.
            RestoreStateBytes(plug, bytes);
        }
        if (!derived)
            list += (list.empty() ? "" : ", ") + p.name + "=" + std::to_string(value) + " (" +
                    p.Range() + ")";
    }
    return list;
}

} // namespace

namespace {

// What is wrong with a file as a state; empty when nothing is. Leaves the instance restored
// from the file.
std::vector<std::string> StateProblems(const PluginInstance& plug, const ParameterCatalog& catalog,
                                       const StateFile& file) {
    std::vector<std::string> problems;
    if (file.size != kStateSize)
        problems.push_back(std::to_string(file.size) + " bytes, not a " +
                           std::to_string(kStateSize) + "-byte state; " +
                           (file.size < kStateSize
                                ? "the values it does not hold whole keep their defaults"
                                : "only the first 52 bytes are read"));
    // A file too short to hold one whole word has no format word to test, and the size problem
    // above already covers it.
    if (file.bytes.size() >= kStateWordSize && StateWord(file.bytes, 0) != 0)
        problems.push_back("the format word " + std::to_string(StateWord(file.bytes, 0)) +
                           " where a state has 0: it may not be a state file");
    // Must come before the range check, which reads the values from the instance and not from the
    // bytes.
    RestoreStateBytes(plug, file.bytes);
    const std::string outside = ValuesOutsideRanges(plug, catalog, file.bytes);
    if (!outside.empty())
        problems.push_back("values outside their ranges: " + outside);
    return problems;
}

void RestoreState(const PluginInstance& plug, const ParameterCatalog& catalog,
                  const std::string& path, const StateFile& file, StateCheck check,
                  Reporter& reporter) {
    // Taken before StateProblems, which overwrites the instance with the file's values. Only the
    // refusing mode rolls back, so the other mode skips the save.
    const StateBytes before = check == StateCheck::Refuse ? SaveState(plug) : StateBytes{};
    const std::vector<std::string> problems = StateProblems(plug, catalog, file);
    if (problems.empty())
        return;
    if (check == StateCheck::Refuse) {
        // The rollback precedes the throw, so a caller that catches the error finds the instance
        // with the values it had before.
        RestoreStateBytes(plug, before);
        std::string list;
        for (const std::string& problem : problems)
            list += "\n  " + problem;
        throw UsageError(StateName(path) + " is not a state of this module:" + list +
                         "\n(--allow-out-of-range uses it as given)");
    }
    // The suffix is chosen by how the problem text begins, so it depends on the "values outside
    // their ranges" wording in StateProblems. Changing that text means changing this test as well.
    for (const std::string& problem : problems)
        reporter.Warn(StateName(path) + ": " + problem +
                      (problem.rfind("values", 0) == 0 ? ", used as given" : ""));
}

} // namespace

// The file is read before RestoreState is entered, so an unreadable one throws with the instance
// untouched.
void RestoreStateFile(const PluginInstance& plug, const ParameterCatalog& catalog,
                      const std::string& path, StateCheck check, Reporter& reporter) {
    RestoreState(plug, catalog, path, ReadStateFile(path), check, reporter);
}

void ApplyStateAndSettings(const PluginInstance& plug, const ParameterCatalog& catalog,
                           const std::string& stateFile, const ParameterOptions& options,
                           Reporter& reporter) {
    // A trial pass whose results are dropped: a setting that ParseSetting rejects ends the call
    // before the state file has changed the instance.
    for (const std::string& setting : options.settings)
        ParseSetting(catalog, setting, options.scale, options.range);
    if (!stateFile.empty())
        RestoreStateFile(
            plug, catalog, stateFile,
            options.range == RangePolicy::Allow ? StateCheck::Warn : StateCheck::Refuse, reporter);
    // Comes after the restore, so a setting given on the command line wins over the value in the
    // file.
    ApplySettings(plug, catalog, options, reporter);
}

// A CLI11 check accepts by returning an empty string. Without it, --state "" would pass unnoticed,
// since ApplyStateAndSettings takes an empty path to mean no state file.
void AddStateOption(CLI::App& command, std::string& path, const std::string& help) {
    command.add_option("--state", path, help)->check([](const std::string& value) {
        return value.empty() ? std::string("--state needs a file name") : std::string();
    });
}

// The declaration order counts: locals are destroyed in reverse, so the instance goes before the
// host it was given and before the module whose entry created it.
void SaveStateFile(const SaveStateOptions& options, Reporter& reporter) {
    ModuleLoader module(options.modulePath);
    TestHost host;
    PluginInstance plug(module.Entry(), host, 1);
    const ParameterCatalog catalog(plug, host);
    ApplySettings(plug, catalog, options.parameters, reporter);
    SaveStateOf(plug, options.path, options.clobber);
}

// The state is collected in memory first, so a failing Save throws before the output target is
// created.
void SaveStateOf(const PluginInstance& plug, const std::string& path, Clobber clobber) {
    MemoryStream stream;
    plug.Save(stream);
    OutputTarget target(path, clobber);
    target.WriteAll(stream.Bytes().data(), stream.Bytes().size());
    target.Commit();
}

void ShowStateFile(const std::string& modulePath, const std::string& path, std::ostream& out,
                   Reporter& reporter) {
    ModuleLoader module(modulePath);
    TestHost host;
    PluginInstance plug(module.Entry(), host, 1);
    const ParameterCatalog catalog(plug, host);
    // Read here and passed on, because the heading needs the size and format word too, and
    // standard input cannot be read a second time.
    const StateFile file = ReadStateFile(path);
    // Warn mode lets an odd file still be shown. Nothing has been written to out yet, so a failure
    // up to here leaves no partial listing.
    RestoreState(plug, catalog, path, file, StateCheck::Warn, reporter);

    out << "state  " << (path == kStandardInput ? "standard input" : path) << " (" << file.size
        << " bytes";
    if (file.bytes.size() >= kStateWordSize)
        out << ", format word " << StateWord(file.bytes, 0)
            << (StateWord(file.bytes, 0) == 0 ? "" : ", ignored");
    out << ")\n\n";
    // Prints what the instance holds after the restore, so a short file's listing also shows the
    // defaults for the values it lacks.
    PrintParameters(catalog, plug, host, out);
}

void AddStateCommands(CLI::App& app, CommandSet& commands) {
    CLI::App* state = app.add_subcommand("state", "saves or shows a 52-byte state file");
    // Exactly one of save and show must follow, so a bare "state" is a parse error.
    state->require_subcommand(1);

    struct SaveLine {
        SaveStateOptions options;
        bool list = false;
    };
    auto save = std::make_shared<SaveLine>();
    CLI::App* saveCommand = state->add_subcommand("save", "writes the state of a fresh instance");
    // Not marked as required, because --list-params works without a file; the action checks for an
    // empty path itself.
    saveCommand->add_option("FILE", save->options.path,
                            "the state file to write; - for standard output");
    AddParameterOptions(*saveCommand, save->options.parameters, "NAME=VALUE, as for render");
    // Captures a reference into *save and no share of its own, so it relies on the action
    // registered below to keep that object alive.
    saveCommand->add_flag_callback(
        "--no-clobber", [&options = save->options] { options.clobber = Clobber::Refuse; },
        "refuse to replace an existing file");
    saveCommand->add_flag("--list-params", save->list, "list the parameters and exit");
    commands.Add(saveCommand, [save](const CommandContext& context) {
        // Listing comes before the path check and returns, so no state is written even when a file
        // is named.
        if (save->list) {
            PrintParameterList(context.modulePath, save->options.parameters, std::cout,
                               context.reporter);
            return;
        }
        if (save->options.path.empty())
            throw UsageError("no state file given: state save FILE");
        save->options.modulePath = context.modulePath;
        SaveStateFile(save->options, context.reporter);
    });

    // Shared for the same reason as the save options: the parser fills the string after this
    // function has returned.
    auto showPath = std::make_shared<std::string>();
    CLI::App* show = state->add_subcommand("show", "prints the parameters a state file holds");
    show->add_option("FILE", *showPath, "the state file to read; - for standard input")->required();
    commands.Add(show, [showPath](const CommandContext& context) {
        ShowStateFile(context.modulePath, *showPath, std::cout, context.reporter);
    });
}

} // namespace varnel::host
