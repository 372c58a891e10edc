// Editor picture: VARNEL_REQ_PICTURE at maximum sizes of 0 x 0, 1 x 1, larger than the editor and
// odd ones, into buffers with guard bytes on both sides, before the first show, shown and hidden.
// Nothing is written beyond the reported w x h x 3 bytes, and a record whose width-written
// field is set already stays untouched.
#include "Checks.h"
#include "EditorBench.h"
#include "Workbench.h"

#include <cstring>
#include <utility>
#include <vector>

namespace varnel::validate {

namespace {

constexpr std::uint8_t kGuardByte = 0xA5;

enum class Stage { BeforeShow, Shown, Hidden };

const char* StageName(Stage stage) {
    return stage == Stage::BeforeShow ? "before the first show"
           : stage == Stage::Shown    ? "shown"
                                      : "hidden";
}

// A buffer of exactly max w x h x 3 bytes between two guards, the one behind it larger than
// a row so that a row too many lands in it.
class GuardedPicture {
public:
    GuardedPicture(int width, int height)
        : size_(static_cast<std::size_t>(width) * height * 3),
          after_(256 + 2 * static_cast<std::size_t>(width) * 3),
          storage_(kBefore + size_ + after_, kGuardByte) {}
    std::uint8_t* Data() { return storage_.data() + kBefore; }
    // The first byte from `from` on (relative to the buffer, negative in the guard before it)
    // that is not the guard pattern, or none.
    bool FirstTouched(std::size_t from, std::ptrdiff_t& at) const {
        for (std::size_t i = 0; i < kBefore; ++i) {
            if (storage_[i] != kGuardByte) {
                at = static_cast<std::ptrdiff_t>(i) - static_cast<std::ptrdiff_t>(kBefore);
                return true;
            }
        }
        for (std::size_t i = kBefore + from; i < storage_.size(); ++i) {
            if (storage_[i] != kGuardByte) {
                at = static_cast<std::ptrdiff_t>(i - kBefore);
                return true;
            }
        }
        return false;
    }

private:
    static constexpr std::size_t kBefore = 256;
    std::size_t size_;
    std::size_t after_;
    std::vector<std::uint8_t> storage_;
};

void Request(CheckResult& result, const host::PluginInstance& plug, Stage stage, int maxWidth,
             int maxHeight, platform::Rect editor) {
    GuardedPicture buffer(maxWidth, maxHeight);
    VarnelPictureRequest request{buffer.Data(), maxWidth, maxHeight, 0, 0, 0};
    const VarnelPictureRequest before = request;
    plug.Request(VARNEL_REQ_PICTURE, 0, reinterpret_cast<std::intptr_t>(&request));
    const std::string what =
        Format("request 35 at %d x %d (%s)", maxWidth, maxHeight, StageName(stage));
    if (request.Pixels != before.Pixels || request.MaxWidth != maxWidth ||
        request.MaxHeight != maxHeight || request.Unused != 0) {
        result.Fail(what + " changed fields of the record that are the host's");
        return;
    }
    const int w = request.WidthWritten;
    const int h = request.HeightWritten;
    if (stage == Stage::BeforeShow && (w != 0 || h != 0)) {
        result.Fail(Format("%s reported %d x %d without an editor window", what.c_str(), w, h));
        return;
    }
    if (w < 0 || h < 0 || w > maxWidth || h > maxHeight) {
        result.Fail(Format("%s reported %d x %d", what.c_str(), w, h));
        return;
    }
    if (stage == Stage::Shown &&
        (w != std::min(editor.Width(), maxWidth) || h != std::min(editor.Height(), maxHeight))) {
        result.Fail(Format("%s reported %d x %d of an editor of %d x %d", what.c_str(), w, h,
                           editor.Width(), editor.Height()));
        return;
    }
    std::ptrdiff_t at = 0;
    const std::size_t reported = static_cast<std::size_t>(w) * h * 3;
    if (buffer.FirstTouched(reported, at)) {
        if (at < 0)
            result.Fail(Format("%s wrote %td bytes before the buffer", what.c_str(), -at));
        else
            result.Fail(Format("%s wrote byte %td, past the %d x %d x 3 = %zu it reported (the "
                               "buffer holds %zu)",
                               what.c_str(), at, w, h, reported,
                               static_cast<std::size_t>(maxWidth) * maxHeight * 3));
        return;
    }

    // Answered already: the module leaves record and buffer alone.
    GuardedPicture again(maxWidth, maxHeight);
    VarnelPictureRequest answered{again.Data(), maxWidth, maxHeight, 0, 5, 6};
    const VarnelPictureRequest copy = answered;
    plug.Request(VARNEL_REQ_PICTURE, 0, reinterpret_cast<std::intptr_t>(&answered));
    if (std::memcmp(&answered, &copy, sizeof copy) != 0)
        result.Fail(what + " with the width-written field set changed the record");
    else if (again.FirstTouched(0, at))
        result.Fail(Format("%s with the width-written field set wrote byte %td", what.c_str(), at));
}

} // namespace

CheckResult CheckEditorPicture(const CheckContext& context) {
    CheckResult result;
    UseEditorRuntime();
    Random random(context.seed);
    const std::int64_t oddSizes = context.Scaled(200, 16);
    const host::ModuleLoader module(context.modulePath);
    HostWindow window(0, 0);
    Rig rig(module);

    long requests = 0;
    for (const auto& [w, h] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{64, 48}}) {
        Request(result, *rig.plug, Stage::BeforeShow, w, h, {});
        ++requests;
    }
    if (!ShowEditor(*rig.plug, window.Handle()))
        return NoEditor();
    RunFrames(2);
    const platform::Rect editor = EditorBounds(*rig.plug);
    const int ew = editor.Width();
    const int eh = editor.Height();
    std::vector<std::pair<int, int>> sizes = {
        {0, 0}, {1, 1}, {0, 7}, {7, 0}, {ew, eh}, {ew + 37, eh + 23}, {1, eh + 5}, {ew + 9, 1},
    };
    for (std::int64_t i = 0; i < oddSizes; ++i)
        sizes.emplace_back(static_cast<int>(random.Between(0, (ew + 40) / 2)) * 2 + 1,
                           static_cast<int>(random.Between(0, (eh + 40) / 2)) * 2 + 1);
    for (Stage stage : {Stage::Shown, Stage::Hidden}) {
        if (stage == Stage::Hidden)
            HideEditor(*rig.plug);
        for (const auto& [w, h] : sizes) {
            if (result.Failed())
                break;
            Request(result, *rig.plug, stage, w, h, editor);
            ++requests;
        }
    }
    result.Figure(Format("%ld requests (each also repeated with the width-written field set); "
                         "the editor is %d x %d",
                         requests, ew, eh));
    return result;
}

} // namespace varnel::validate
