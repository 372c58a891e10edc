/*
 * Carries parameter values both ways between an LV2 host and the editor embedded in its window.
 * The constructor takes the parent window and the scale from the host's features and gives the
 * editor a callback that ends in ForwardEdit, which writes to the host's port. Host changes arrive
 * through PortEvent, which checks and clamps them before they reach the editor. The host has to
 * keep calling Idle to drive the editor.
 */
#include "UiAdapter.h"

#include "Features.h"
#include "PortLayout.h"

#include <lv2/atom/atom.h>

#include <cmath>

namespace varnel::lv2 {

namespace {

// The parent window's X11 id; throws when the host offers none.
std::uint64_t ParentOf(const LV2_Feature* const* features) {
    const void* parent = FindFeature(features, LV2_UI__parent);
    if (!parent)
        throw host::HostError("the host gives the editor no parent window (ui:parent)");
    // The feature's data pointer is itself the window id, not the address of one.
    return reinterpret_cast<std::uintptr_t>(parent);
}

} // namespace

double UiAdapter::ScaleFactorOf(const LV2_Feature* const* features) {
    const auto* scale =
        static_cast<const float*>(FindOption(features, LV2_UI__scaleFactor, LV2_ATOM__Float));
    // 0 stands for no usable factor from the host.
    return scale && std::isfinite(*scale) && *scale > 0 ? *scale : 0;
}

UiAdapter::UiAdapter(const std::string& bundlePath, LV2UI_Write_Function write,
                     LV2UI_Controller controller, const LV2_Feature* const* features)
    : write_(write), controller_(controller),
      editor_(bundlePath, ParentOf(features), ScaleFactorOf(features),
              [this](int index, std::int32_t value) { ForwardEdit(index, value); }) {
    // The editor has scaled itself to the display; the host sizes its window to it.
    if (const auto* resize =
            static_cast<const LV2UI_Resize*>(FindFeature(features, LV2_UI__resize))) {
        const host::EditorEmbedding::Size size = editor_.CurrentSize();
        resize->ui_resize(resize->handle, size.width, size.height);
    }
}

LV2UI_Widget UiAdapter::Widget() const {
    return reinterpret_cast<LV2UI_Widget>(static_cast<std::uintptr_t>(editor_.NativeWindow()));
}

void UiAdapter::PortEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format,
                          const void* buffer) {
    // Format 0 is LV2's plain float for a control port; audio ports end here too.
    if (format != 0 || size != sizeof(float) || !buffer || port < kFirstParameterPort)
        return;
    const std::uint32_t index = port - kFirstParameterPort;
    if (index >= static_cast<std::uint32_t>(editor_.Catalog().All().size()))
        return; // the bypass port: the editor has no control for it
    const float value = *static_cast<const float*>(buffer);
    // NaN would pass through the clamp, and lrint has no meaningful result for it.
    if (std::isnan(value))
        return;
    const host::ParameterInfo& p = editor_.Catalog()[static_cast<int>(index)];
    editor_.SetValue(static_cast<int>(index),
                     static_cast<std::int32_t>(std::lrint(
                         std::clamp(value, static_cast<float>(p.min), static_cast<float>(p.max)))));
}

int UiAdapter::Idle() {
    // LV2 expects nonzero once the interface is closed, hence the reversal.
    return editor_.Idle() ? 0 : 1;
}

void UiAdapter::ForwardEdit(int index, std::int32_t value) {
    const auto port = kFirstParameterPort + static_cast<std::uint32_t>(index);
    const auto portValue = static_cast<float>(value);
    // A float holds integers exactly up to 16777216, so raw values such as 65536 arrive unchanged.
    write_(controller_, port, sizeof portValue, 0, &portValue);
}

} // namespace varnel::lv2
