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

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace varnel::host {

namespace {

// The size of a state file, checked before the module sees it.
std::uintmax_t StateFileSize(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(FilePath(path), error))
        throw HostError("cannot read state " + path + ": is a folder");
    const std::uintmax_t size = std::filesystem::file_size(FilePath(path), error);
    if (error)
        throw HostError("cannot read state " + path + ": " + error.message());
    return size;
}

// At most one state's worth of bytes: the module reads no more.
std::vector<std::uint8_t> ReadStateBytes(const std::string& path) {
    std::ifstream file(FilePath(path), std::ios::binary);
    if (!file)
        throw HostError("cannot read state " + path + ": " + std::strerror(errno));
    std::vector<std::uint8_t> bytes(kStateSize);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes;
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
        bool derived = kStateWordSize * (word + 1) > bytes.size();
        if (!derived) {
            std::vector<std::uint8_t> changed = bytes;
            SetStateWord(changed, word, p.min);
            RestoreStateBytes(plug, changed);
            derived = plug.ReadParameter(p.index) == value;
            RestoreStateBytes(plug, bytes);
        }
        if (!derived)
            list += (list.empty() ? "" : ", ") + p.name + "=" + std::to_string(value) + " (" +
                    p.Range() + ")";
    }
    return list;
}

} // namespace

void RestoreStateFile(const PluginInstance& plug, const ParameterCatalog& catalog,
                      const std::string& path, Reporter& reporter) {
    const std::uintmax_t size = StateFileSize(path);
    if (size != kStateSize)
        reporter.Warn(path + " is " + std::to_string(size) + " bytes, not a " +
                      std::to_string(kStateSize) + "-byte state; " +
                      (size < kStateSize ? "the values it does not hold whole keep their defaults"
                                         : "only the first 52 bytes are read"));
    const std::vector<std::uint8_t> bytes = ReadStateBytes(path);
    if (bytes.size() >= kStateWordSize && StateWord(bytes, 0) != 0)
        reporter.Warn(path + " has the format word " + std::to_string(StateWord(bytes, 0)) +
                      " where a state has 0: it may not be a state file");
    RestoreStateBytes(plug, bytes);
    const std::string outside = ValuesOutsideRanges(plug, catalog, bytes);
    if (!outside.empty())
        reporter.Warn(path + " holds values outside their ranges, used as given: " + outside);
}

void ApplyStateAndSettings(const PluginInstance& plug, const ParameterCatalog& catalog,
                           const std::string& stateFile, const ParameterOptions& options,
                           Reporter& reporter) {
    for (const std::string& setting : options.settings)
        ParseSetting(catalog, setting, options.scale, options.range);
    if (!stateFile.empty())
        RestoreStateFile(plug, catalog, stateFile, reporter);
    ApplySettings(plug, catalog, options, reporter);
}

void SaveStateFile(const SaveStateOptions& options, Reporter& reporter) {
    ModuleLoader module(options.modulePath);
    TestHost host;
    PluginInstance plug(module.Entry(), host, 1);
    const ParameterCatalog catalog(plug, host);
    ApplySettings(plug, catalog, options.parameters, reporter);
    SaveStateOf(plug, options.path, options.clobber);
}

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
    RestoreStateFile(plug, catalog, path, reporter);

    const std::uintmax_t size = StateFileSize(path);
    const std::vector<std::uint8_t> bytes = ReadStateBytes(path);
    out << "state  " << path << " (" << size << " bytes";
    if (bytes.size() >= kStateWordSize)
        out << ", format word " << StateWord(bytes, 0)
            << (StateWord(bytes, 0) == 0 ? "" : ", ignored");
    out << ")\n\n";
    PrintParameters(catalog, plug, host, out);
}

void AddStateCommands(CLI::App& app, CommandSet& commands) {
    CLI::App* state = app.add_subcommand("state", "saves or shows a 52-byte state file");
    state->require_subcommand(1);

    struct SaveLine {
        SaveStateOptions options;
        bool list = false;
    };
    auto save = std::make_shared<SaveLine>();
    CLI::App* saveCommand = state->add_subcommand("save", "writes the state of a fresh instance");
    saveCommand->add_option("FILE", save->options.path,
                            "the state file to write; - for standard output");
    AddParameterOptions(*saveCommand, save->options.parameters, "NAME=VALUE, as for render");
    saveCommand->add_flag_callback(
        "--no-clobber", [&options = save->options] { options.clobber = Clobber::Refuse; },
        "refuse to replace an existing file");
    saveCommand->add_flag("--list-params", save->list, "list the parameters and exit");
    commands.Add(saveCommand, [save](const CommandContext& context) {
        if (save->list) {
            PrintParameterList(context.modulePath, std::cout);
            return;
        }
        if (save->options.path.empty())
            throw UsageError("no state file given: state save FILE");
        save->options.modulePath = context.modulePath;
        SaveStateFile(save->options, context.reporter);
    });

    auto showPath = std::make_shared<std::string>();
    CLI::App* show = state->add_subcommand("show", "prints the parameters a state file holds");
    show->add_option("FILE", *showPath, "the state file to read")->required();
    commands.Add(show, [showPath](const CommandContext& context) {
        ShowStateFile(context.modulePath, *showPath, std::cout, context.reporter);
    });
}

} // namespace varnel::host
