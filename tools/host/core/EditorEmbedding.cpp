/*
 * Shows the module's editor inside a window that belongs to a foreign host and carries edits both
 * ways. Construction redirects the settings folder to set the scale, loads the runtime and the
 * module, creates the instance, and only then attaches the parent window and opens the editor in
 * it. Afterwards Idle pumps the messages, user edits leave through Forward, and host values come
 * in through SetValue. Destruction closes the editor before the parent is forgotten.
 */
#include "EditorEmbedding.h"

#include "platform/FrameClock.h"
#include "platform/Messages.h"
#include "platform/Runtime.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace varnel::host {

namespace {

constexpr double kDesignPpi = 96.0;

// A relative XDG_CONFIG_HOME is passed over in favour of HOME; the result is empty when neither is
// usable, and then no user settings are carried over.
std::string UserSettingsFolder() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config";
    return {};
}

// A scale of 1.5 gives lround(1.5 * 96) = 144; zero or less gives 0, which MainPpiOverride takes
// as no override.
int PpiOf(double scale) {
    return scale > 0 ? static_cast<int>(std::lround(scale * kDesignPpi)) : 0;
}

std::string InFolder(const std::string& folder, const char* name) {
    return (std::filesystem::path(folder) / name).string();
}

} // namespace

MainPpiOverride::MainPpiOverride(int ppi) {
    if (ppi <= 0)
        return;
    // The redirected folder hides the user's file, so its other lines are copied along; lines
    // starting with Main PPI are dropped to leave just the value written below.
    std::stringstream kept;
    if (const std::string base = UserSettingsFolder(); !base.empty()) {
        std::ifstream user(base + "/Korvane/Shared/General.ini");
        for (std::string line; std::getline(user, line);) {
            if (line.rfind("Main PPI", 0) != 0)
                kept << line << '\n';
        }
    }
    char pattern[] = "/tmp/quillon-editor-XXXXXX";
    if (!mkdtemp(pattern))
        return; // the user's own settings then decide the scale
    folder_ = pattern;
    std::error_code error;
    std::filesystem::create_directories(folder_ / "Korvane/Shared", error);
    std::ofstream(folder_ / "Korvane/Shared/General.ini")
        << kept.str() << "Main PPI=" << ppi << '\n';
    // Stays unset when the variable does not exist, so that End removes it again rather than
    // leaving an empty one.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"))
        previous_ = xdg;
    setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    active_ = true;
}

MainPpiOverride::~MainPpiOverride() {
    End();
}

void MainPpiOverride::End() {
    if (active_) {
        if (previous_)
            setenv("XDG_CONFIG_HOME", previous_->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        active_ = false;
    }
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        folder_.clear();
    }
}

EditorEmbedding::EditorEmbedding(const std::string& bundleFolder, std::uint64_t parent,
                                 double scale, EditCallback onEdit)
    : onEdit_(std::move(onEdit)), ppi_(PpiOf(scale)),
      runtime_(InFolder(bundleFolder, RuntimeLibrary::kFileName)),
      module_(InFolder(bundleFolder, ModuleLoader::kFileName)) {
    if (platform::IsHeadless())
        throw HostError("the editor needs an X display (DISPLAY, VARNEL_PLATFORM=x11)");
    host_.SetMainWindow(0);
    host_.SetEditListener(
        [this](std::int32_t index, std::int32_t value) { Forward(index, value); });
    plug_ = std::make_unique<PluginInstance>(module_.Entry(), host_,
                                             reinterpret_cast<std::intptr_t>(this));
    // The override covers loading the libraries and creating the instance; the process gets its
    // own XDG_CONFIG_HOME back before the editor opens.
    ppi_.End();
    catalog_.emplace(*plug_, host_);
    // A message loop that a foreign host pumps sends an idle request on every pass: keep nothing.
    host_.SetRecording(Recording::None);

    parent_ = platform::AttachForeignWindow(parent);
    plug_->Request(VARNEL_REQ_EDITOR, 0, static_cast<std::intptr_t>(parent_));
    // The handle is read from the instance after the request; one without a native window counts
    // as no editor too, as the host could not place it.
    editor_ = static_cast<platform::WindowHandle>(plug_->Raw()->EditorHandle);
    if (editor_ == 0 || platform::NativeWindowId(editor_) == 0)
        throw HostError("the module shows no editor");
    platform::PumpMessages();
}

EditorEmbedding::~EditorEmbedding() {
    // The host's window may go right after this: the editor goes back to its own form first.
    if (plug_ && editor_ != 0)
        plug_->Request(VARNEL_REQ_EDITOR, 0, 0);
    // The instance goes while the parent handle is still known, since its editor lived in that
    // window.
    plug_.reset();
    if (parent_ != 0)
        platform::ForgetForeignWindow(parent_);
}

std::uint64_t EditorEmbedding::NativeWindow() const {
    return platform::NativeWindowId(editor_);
}

EditorEmbedding::Size EditorEmbedding::CurrentSize() const {
    const platform::Rect bounds = platform::GetWindowBounds(editor_);
    return {bounds.Width(), bounds.Height()};
}

// Measured from the window's present width, not from the scale asked for: twice the design width
// gives 2.0.
double EditorEmbedding::Scale() const {
    return static_cast<double>(CurrentSize().width) / kDesignSize.width;
}

void EditorEmbedding::SetValue(int index, std::int32_t raw) const {
    if (index < 0 || index >= static_cast<int>(catalog_->All().size()))
        return;
    // Store and move the control; without pfShowText and with the change event silent, nothing
    // goes back to the host.
    plug_->Parameter(index, (*catalog_)[index].Clamped(raw),
                     VARNEL_PF_STORE | VARNEL_PF_UPDATE_CONTROL);
}

bool EditorEmbedding::Idle() {
    platform::PumpMessages();
    // Checked after pumping, because the messages just handled may have closed the editor or moved
    // it out of the host's window.
    return platform::IsWindow(editor_) && platform::GetParent(editor_) == parent_;
}

int EditorEmbedding::FrameIntervalMs() const {
    // The editor holds the clock already; this reference only reads it.
    platform::FrameClock* clock = platform::AcquireFrameClock();
    const int interval = clock->TickInterval();
    clock->ReleaseService();
    return interval;
}

void EditorEmbedding::Forward(std::int32_t index, std::int32_t value) const {
    if (onEdit_ && index >= 0 && index < static_cast<int>(catalog_->All().size()))
        onEdit_(index, value);
}

} // namespace varnel::host
