// The snapshot command's line and what it does the same on every system: options checked, the
// output target taken before the editor starts, the picture encoded and written. Showing the
// editor is each system's own (SnapshotCommandHeadless.cpp, SnapshotCommandWin32.cpp).
#include "SnapshotCommand.h"

#include "CommandSet.h"
#include "HostSystem.h"
#include "MenuSnapshot.h"
#include "ModuleLoader.h"
#include "PngFile.h"
#include "Reporter.h"
#include "StateCommand.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <memory>

namespace varnel::host {

namespace {

// Looks at the last extension only and ignores letter case: "out.PNG" and "a.b.png" pass, "out"
// and "out.png.bak" do not.
bool NamedPng(const std::string& path) {
    std::string extension = Utf8Path(FilePath(path).extension());
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // the bytes of a non-ASCII name have where char is signed.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".png";
}

} // namespace

// Usage checks all come before the target is built, so a mistyped option ends the call while
// neither the output target nor the editor exists.
PictureSize WriteSnapshot(const SnapshotOptions& options, Reporter& reporter) {
    if (options.output.empty())
        throw UsageError("no output given: -o FILE.png, or -o - for standard output");
    // Both limits are allowed: 96 and 384 pass, 95 and 385 throw.
    if (options.ppi < kMinPpi || options.ppi > kMaxPpi)
        throw UsageError("--ppi " + std::to_string(options.ppi) + " is outside " +
                         std::to_string(kMinPpi) + ".." + std::to_string(kMaxPpi));
    // A stream is named for what it is, not for its contents.
    if (!OutputTarget::IsStandardOutput(options.output) &&
        !OutputTarget::IsStreamPath(options.output) && !NamedPng(options.output))
        throw UsageError("cannot write a PNG picture to " + options.output +
                         ": name it .png, or give -o - for standard output");
    // The result is discarded; the call is made for its check alone. The test asks whether a tag
    // was given, not for its value, so tag 0 is checked too.
    if (options.menuTag)
        DesignCentre(*options.menuTag); // a bad tag is refused before anything runs

    OutputTarget target(options.output, options.clobber);
    const EditorPicture picture = TakeEditorPicture(options, reporter);
    const std::vector<std::uint8_t> png =
        EncodePicturePng(picture.pixels.data(), picture.width, picture.height);
    target.WriteAll(png.data(), png.size());
    // Reached only once all the bytes have been handed over: an exception from the editor, the
    // encoder or the write leaves the function without a commit.
    target.Commit();
    return {picture.width, picture.height};
}

void AddSnapshotCommand(CLI::App& app, CommandSet& commands) {
    // CLI11 keeps references to these fields and fills them while parsing, after this function has
    // returned. The options are therefore shared, and the action's captured copy keeps them alive
    // until it runs.
    auto snapshot = std::make_shared<SnapshotOptions>();
    CLI::App* command = app.add_subcommand(
        "snapshot", "writes the editor's picture as a PNG, as a host shows the editor");
    command->add_option("-o,--output", snapshot->output,
                        "the PNG file to write; - for standard output");
    command->add_option("--ppi", snapshot->ppi, "the display's pixels per inch, 96..384")
        ->capture_default_str();
    AddParameterOptions(*command, snapshot->parameters,
                        "NAME=VALUE, as for render: moves the control as host automation does");
    AddStateOption(*command, snapshot->stateFile, "a state file saved by state save");
    command->add_option("--menu", snapshot->menuTag,
                        "TAG: shows the context menu of the control with this tag "
                        "(a parameter's index), opened by a right click");
    command->add_flag_callback(
        "--no-clobber", [snapshot] { snapshot->clobber = Clobber::Refuse; },
        "refuse to replace an existing file");
    commands.Add(command, [snapshot](const CommandContext& context) {
        snapshot->modulePath = context.modulePath;
        const PictureSize size = WriteSnapshot(*snapshot, context.reporter);
        // The message goes to standard error because with -o - standard output carries the PNG
        // bytes, which a line of text would corrupt.
        if (!context.quiet)
            std::cerr << "wrote "
                      << (OutputTarget::IsStandardOutput(snapshot->output) ? "standard output"
                                                                           : snapshot->output)
                      << ": " << size.width << " x " << size.height << " pixels\n";
    });
}

} // namespace varnel::host
