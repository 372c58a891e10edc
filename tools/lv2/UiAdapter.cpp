/*
 * Embeds a plug-in editor in an LV2 host's X11 window and carries parameter values both ways. The
 * constructor turns the host's scale into a temporary settings folder, loads the libraries,
 * creates the instance, ends the override, then reads the parameter ranges and attaches the editor
 * to the parent window. From then on PortEvent pushes host values into the instance, while the
 * edit listener hands the editor's changes to the host's write function. Both directions use the
 * same index, counted from the first parameter port, and the same unscaled values.
 */
#include "UiAdapter.h"

#include "Features.h"
#include "PortLayout.h"
#include "platform/Messages.h"
#include "platform/Runtime.h"
#include "platform/Window.h"

#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace varnel::lv2 {

namespace {

constexpr double kDesignPpi = 96.0;

// An XDG_CONFIG_HOME that isn't an absolute path is passed over in favour of HOME. An empty result
// means there are no settings to copy, so the temporary file holds the PPI line alone.
std::string UserSettingsFolder() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config";
    return {};
}

} // namespace

MainPpiOverride::MainPpiOverride(int ppi) {
    if (ppi <= 0)
        return;
    std::stringstream kept;
    if (const std::string base = UserSettingsFolder(); !base.empty()) {
        std::ifstream user(base + "/Korvane/Shared/General.ini");
        for (std::string line; std::getline(user, line);) {
            // Old entries are dropped here so that the one appended below is the only one left.
            if (line.rfind("Main PPI", 0) != 0)
                kept << line << '\n';
        }
    }
    char pattern[] = "/tmp/quillon-lv2-XXXXXX";
    if (!mkdtemp(pattern))
        return; // the user's own settings then decide the scale
    folder_ = pattern;
    std::error_code error;
    std::filesystem::create_directories(folder_ / "Korvane/Shared", error);
    std::ofstream(folder_ / "Korvane/Shared/General.ini")
        << kept.str() << "Main PPI=" << ppi << '\n';
    // Copied before setenv replaces it. If the variable was unset, previous_ stays empty and End()
    // unsets it again instead of leaving an empty string.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"))
        previous_ = xdg;
    setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    active_ = true;
}

MainPpiOverride::~MainPpiOverride() {
    End();
}

// May run twice: the constructor of UiAdapter calls it early and the destructor again, when the
// cleared flag and folder leave nothing to do. If construction throws before the early call, the
// destructor does the restoring.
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

double UiAdapter::ScaleFactorOf(const LV2_Feature* const* features) {
    auto* map = static_cast<LV2_URID_Map*>(const_cast<void*>(FindFeature(features, LV2_URID__map)));
    const auto* options =
        static_cast<const LV2_Options_Option*>(FindFeature(features, LV2_OPTIONS__options));
    if (!map || !options)
        return 0;
    const LV2_URID scaleFactor = map->map(map->handle, LV2_UI__scaleFactor);
    const LV2_URID floatType = map->map(map->handle, LV2_ATOM__Float);
    // The option array has no length; an entry with key 0 ends it. The type is compared before the
    // value is read as a float.
    for (; options->key != 0; ++options) {
        if (options->key == scaleFactor && options->type == floatType && options->value) {
            const float scale = *static_cast<const float*>(options->value);
            return std::isfinite(scale) && scale > 0 ? scale : 0;
        }
    }
    return 0;
}

namespace {

// The parent window's X11 id; throws when the host offers none.
std::uint64_t ParentOf(const LV2_Feature* const* features) {
    const void* parent = FindFeature(features, LV2_UI__parent);
    if (!parent)
        throw host::HostError("the host gives the editor no parent window (ui:parent)");
    return reinterpret_cast<std::uintptr_t>(parent);
}

// A scale of 1.5 gives 144 and 1.25 gives 120. An unknown scale stays 0, which leaves the settings
// untouched.
int PpiOf(double scale) {
    return scale > 0 ? static_cast<int>(std::lround(scale * kDesignPpi)) : 0;
}

} // namespace

// Member order matters: ppi_ is declared before runtime_ and module_, so the changed environment
// is in place before either library loads.
UiAdapter::UiAdapter(const std::string& bundlePath, LV2UI_Write_Function write,
                     LV2UI_Controller controller, const LV2_Feature* const* features)
    : write_(write), controller_(controller), ppi_(PpiOf(ScaleFactorOf(features))),
      runtime_((std::filesystem::path(bundlePath) / "libvarnel_platform.so").string()),
      module_((std::filesystem::path(bundlePath) / "VarnelPlug_x64.so").string()) {
    const std::uint64_t parentId = ParentOf(features);
    if (platform::IsHeadless())
        throw host::HostError("the editor needs an X display (DISPLAY, VARNEL_PLATFORM=x11)");
    host_.SetMainWindow(0);
    // Edits reported while the instance is being created go nowhere, because parameters_ is still
    // empty and ForwardEdit rejects every index.
    host_.SetEditListener(
        [this](std::int32_t index, std::int32_t value) { ForwardEdit(index, value); });
    plug_ = std::make_unique<host::PluginInstance>(module_.Entry(), host_,
                                                   reinterpret_cast<std::intptr_t>(this));
    ppi_.End();
    parameters_ = ReadParameters(*plug_);

    parent_ = platform::AttachForeignWindow(parentId);
    plug_->Request(VARNEL_REQ_EDITOR, 0, static_cast<std::intptr_t>(parent_));
    editor_ = static_cast<platform::WindowHandle>(plug_->Raw()->EditorHandle);
    if (editor_ == 0 || platform::NativeWindowId(editor_) == 0)
        throw host::HostError("the module shows no editor");

    // The editor has scaled itself to the display; the host sizes its window to it.
    const platform::Rect bounds = platform::GetWindowBounds(editor_);
    // Resizing is an optional host feature; without it the editor simply keeps its size.
    if (const auto* resize =
            static_cast<const LV2UI_Resize*>(FindFeature(features, LV2_UI__resize)))
        resize->ui_resize(resize->handle, bounds.Width(), bounds.Height());
    platform::PumpMessages();
}

UiAdapter::~UiAdapter() {
    // The host's window may go right after this: the editor goes back to its own form first.
    if (plug_ && editor_ != 0)
        plug_->Request(VARNEL_REQ_EDITOR, 0, 0);
    // Reset by hand because members are destroyed only after this body, and the instance has to go
    // before its parent handle is forgotten.
    plug_.reset();
    if (parent_ != 0)
        platform::ForgetForeignWindow(parent_);
}

LV2UI_Widget UiAdapter::Widget() const {
    return reinterpret_cast<LV2UI_Widget>(
        static_cast<std::uintptr_t>(platform::NativeWindowId(editor_)));
}

void UiAdapter::PortEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format,
                          const void* buffer) {
    // Format 0 is LV2's plain float. Ruling out lower ports first keeps the unsigned subtraction
    // below from wrapping round.
    if (format != 0 || size != sizeof(float) || !buffer || port < kFirstParameterPort)
        return;
    const std::size_t index = port - kFirstParameterPort;
    if (index >= parameters_.size())
        return; // the bypass port: the editor has no control for it
    const float value = *static_cast<const float*>(buffer);
    // std::clamp would let NaN through, and converting it to an integer has no defined result.
    if (std::isnan(value))
        return;
    const ParameterRange& range = parameters_[index];
    // Clamped first, then rounded: with a range of 0 to 100, 250.0 becomes 100 and 63.7 becomes
    // 64.
    const auto raw = static_cast<std::int32_t>(std::lrint(
        std::clamp(value, static_cast<float>(range.minimum), static_cast<float>(range.maximum))));
    // Store and move the control; without pfShowText and with the change event silent, nothing
    // goes back to the host.
    plug_->Parameter(static_cast<std::int32_t>(index), raw,
                     VARNEL_PF_STORE | VARNEL_PF_UPDATE_CONTROL);
}

int UiAdapter::Idle() {
    platform::PumpMessages();
    // An editor that still exists but has been moved to another parent counts as closed too.
    return platform::IsWindow(editor_) && platform::GetParent(editor_) == parent_ ? 0 : 1;
}

void UiAdapter::ForwardEdit(std::int32_t index, std::int32_t value) {
    // Checked for a negative index before the cast, which would turn it into a huge unsigned
    // number.
    if (index < 0 || static_cast<std::size_t>(index) >= parameters_.size())
        return;
    const auto port = kFirstParameterPort + static_cast<std::uint32_t>(index);
    const auto portValue = static_cast<float>(value);
    write_(controller_, port, sizeof portValue, 0, &portValue);
}

} // namespace varnel::lv2
