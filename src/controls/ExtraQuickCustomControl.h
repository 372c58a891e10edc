#pragma once

#include "controls/QuickCustomControl.h"

#include <functional>
#include <string>
#include <vector>

namespace varnel {

// Files dropped on a control: their paths and the drop point (client coordinates).
using TDropFilesEvent =
    std::function<void(TComponent& sender, const std::vector<std::u16string>& files, Point at)>;

// A windowed toolkit control that takes dropped files while it has a handler for them.
class TExtraQuickCustomControl : public TQuickCustomControl {
public:
    // Longer paths are cut to this many characters.
    static constexpr std::size_t kMaxPath = 260;

    using TQuickCustomControl::TQuickCustomControl;

    // Assign the handler through here once the window exists, so that the window learns
    // whether it accepts files.
    void SetOnDropFiles(TDropFilesEvent handler);
    TDropFilesEvent OnDropFiles;

    void WndProc(TMessage& message) override;

protected:
    void CreateHandle() override;
    virtual void DropFiles(const std::vector<std::u16string>& files, Point at);
};

} // namespace varnel
