#pragma once

#include "OutputTarget.h"
#include "ParameterSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varnel::host {

class Reporter;

struct SnapshotOptions {
    std::string modulePath;
    std::string output; // "-": standard output
    Clobber clobber = Clobber::Allow;
    int ppi = 96;
    std::string stateFile;
    ParameterOptions parameters;
    // The tag of the value control whose context menu shows in the picture.
    std::optional<int> menuTag;
};

inline constexpr int kMinPpi = 96;
inline constexpr int kMaxPpi = 384;

// Shows the editor in a window of the headless backend (on Windows, a Win32 window) at the given
// pixels per inch, moves the controls as host automation does, waits (on the virtual clock; on
// Windows in real time) until every animation has settled and writes the editor's picture
// (VARNEL_REQ_PICTURE) as an RGB PNG through an output target, checked before the editor starts;
// returns its size. With a menu tag, the control's context menu is opened by a right click,
// with the entries a workstation adds, and the picture shows the menu's window over the editor
// where it opened. Throws UsageError for a bad option, HostError for a failure.
struct PictureSize {
    int width = 0;
    int height = 0;
};
PictureSize WriteSnapshot(const SnapshotOptions& options, Reporter& reporter);

// The part each system does its own way (SnapshotCommandHeadless.cpp, SnapshotCommandWin32.cpp):
// the editor shown, moved and settled, and its picture taken, bottom row first as request 35
// gives it.
struct EditorPicture {
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
};
EditorPicture TakeEditorPicture(const SnapshotOptions& options, Reporter& reporter);

} // namespace varnel::host
