// The parts of the editor bench that are the same whatever the runtime.
#include "EditorBench.h"
#include "Workbench.h"

namespace varnel::validate {

Picture TakePicture(const host::PluginInstance& plug, int maxWidth, int maxHeight) {
    Picture picture;
    // Three bytes a pixel and no padding between rows; the zero fill gives bytes the module leaves
    // unwritten a fixed value, so that comparisons stay repeatable.
    picture.pixels.assign(static_cast<std::size_t>(maxWidth) * maxHeight * 3, 0);
    VarnelPictureRequest request{picture.pixels.data(), maxWidth, maxHeight, 0, 0, 0};
    plug.Request(VARNEL_REQ_PICTURE, 0, reinterpret_cast<std::intptr_t>(&request));
    picture.width = request.WidthWritten;
    picture.height = request.HeightWritten;
    // The request starts with a written size of 0 x 0, so a module that ignores it yields an empty
    // picture, which CheckEditorAutomation reports as a failure.
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
    return picture;
}

Picture WholePicture(const host::PluginInstance& plug) {
    const platform::Rect bounds = EditorBounds(plug);
    return TakePicture(plug, bounds.Width(), bounds.Height());
}

std::string PictureDifference(const Picture& a, const Picture& b) {
    // Must come before the loop, which indexes b by a's length.
    if (a.width != b.width || a.height != b.height)
        return Format("%d x %d against %d x %d", a.width, a.height, b.width, b.height);
    long differing = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < a.pixels.size(); i += 3) {
        if (a.pixels[i] != b.pixels[i] || a.pixels[i + 1] != b.pixels[i + 1] ||
            a.pixels[i + 2] != b.pixels[i + 2]) {
            if (differing++ == 0)
                first = i / 3;
        }
    }
    if (differing == 0)
        return {};
    const int x = static_cast<int>(first % static_cast<std::size_t>(a.width));
    // Rows are stored bottom-up, while the reported y counts from the top: in a 4 x 3 picture,
    // pixel 9 has x = 1 and y = 3 - 1 - 2 = 0.
    const int y = a.height - 1 - static_cast<int>(first / static_cast<std::size_t>(a.width));
    return Format("%ld pixels differ, the first at %d, %d", differing, x, y);
}

CheckResult NoEditor() {
    CheckResult result;
    result.outcome = Outcome::Skipped;
    result.reason = "the module shows no editor";
    return result;
}

} // namespace varnel::validate
