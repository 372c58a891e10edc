#include "EditorEmbedding.h"

#include <cmath>

namespace varnel::host {

namespace {

constexpr double kDesignPpi = 96.0;

int PpiOf(double scale) {
    return scale > 0 ? static_cast<int>(std::lround(scale * kDesignPpi)) : 0;
}

} // namespace

EditorEmbedding::EditorEmbedding(const std::string& bundleFolder, std::uint64_t parent,
                                 double scale, EditCallback onEdit)
    : onEdit_(std::move(onEdit)), ppi_(PpiOf(scale)),
      runtime_(BundleFile(bundleFolder, RuntimeLibrary::kFileName)),
      module_(BundleFile(bundleFolder, ModuleLoader::kFileName)) {
    embedding::RequireDisplay();
    host_.SetMainWindow(0);
    host_.SetEditListener(
        [this](std::int32_t index, std::int32_t value) { Forward(index, value); });
    plug_ = std::make_unique<PluginInstance>(module_.Entry(), host_,
                                             reinterpret_cast<std::intptr_t>(this));
    ppi_.End();
    catalog_.emplace(*plug_, host_);
    // A message loop that a foreign host pumps sends an idle request on every pass: keep nothing.
    host_.SetRecording(Recording::None);

    parent_ = embedding::AttachParent(parent);
    plug_->Request(VARNEL_REQ_EDITOR, 0, static_cast<std::intptr_t>(parent_));
    editor_ = static_cast<platform::WindowHandle>(plug_->Raw()->EditorHandle);
    if (editor_ == 0 || embedding::NativeId(editor_) == 0)
        throw HostError("the module shows no editor");
    embedding::Pump();
}

EditorEmbedding::~EditorEmbedding() {
    // The host's window may go right after this: the editor goes back to its own form first.
    if (plug_ && editor_ != 0)
        plug_->Request(VARNEL_REQ_EDITOR, 0, 0);
    plug_.reset();
    if (parent_ != 0)
        embedding::ForgetParent(parent_);
}

std::uint64_t EditorEmbedding::NativeWindow() const {
    return embedding::NativeId(editor_);
}

EditorEmbedding::Size EditorEmbedding::CurrentSize() const {
    return {embedding::Width(editor_), embedding::Height(editor_)};
}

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
    embedding::Pump();
    return embedding::IsChildOf(editor_, parent_);
}

int EditorEmbedding::FrameIntervalMs() const {
    return embedding::FrameIntervalMs();
}

void EditorEmbedding::Forward(std::int32_t index, std::int32_t value) const {
    if (onEdit_ && index >= 0 && index < static_cast<int>(catalog_->All().size()))
        onEdit_(index, value);
}

} // namespace varnel::host
