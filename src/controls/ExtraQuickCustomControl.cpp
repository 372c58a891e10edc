/*
 * Registers the window for dropped files according to whether a handler is set, and turns a
 * WM_DROPFILES message into one DropFiles call carrying UTF-16 paths and the drop point.
 * Registration is done both when the handler is set and when the window is created, since either
 * can come first.
 */
#include "controls/ExtraQuickCustomControl.h"

#include "framework/TextConversion.h"
#include "platform/DropFiles.h"

namespace varnel {

void TExtraQuickCustomControl::SetOnDropFiles(TDropFilesEvent handler) {
    OnDropFiles = std::move(handler);
    if (HandleAllocated())
        platform::AcceptDroppedFiles(Handle(), static_cast<bool>(OnDropFiles));
}

void TExtraQuickCustomControl::CreateHandle() {
    TQuickCustomControl::CreateHandle();
    if (HandleAllocated())
        platform::AcceptDroppedFiles(Handle(), static_cast<bool>(OnDropFiles));
}

void TExtraQuickCustomControl::WndProc(TMessage& message) {
    if (message.msg != platform::WM_DROPFILES) {
        TQuickCustomControl::WndProc(message);
        return;
    }
    const auto drop = static_cast<platform::DropHandle>(message.wParam);
    if (OnDropFiles) {
        std::vector<std::u16string> files;
        for (const std::string& path : platform::DroppedFilePaths(drop)) {
            std::u16string file = Utf8ToUtf16(path);
            if (file.size() > kMaxPath)
                file.resize(kMaxPath);
            files.push_back(std::move(file));
        }
        DropFiles(files, platform::DropPoint(drop));
    }
    // Reached with or without a handler; the paths and the point must be read before this ends the
    // drop.
    platform::FinishDrop(drop);
}

void TExtraQuickCustomControl::DropFiles(const std::vector<std::u16string>& files, Point at) {
    if (OnDropFiles)
        OnDropFiles(*this, files, at);
}

} // namespace varnel
