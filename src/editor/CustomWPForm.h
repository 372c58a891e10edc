#pragma once

#include "controls/QuickControlCanvasEx.h"
#include "framework/Form.h"

namespace varnel {

// The toolkit's form base: a form with a toolkit canvas, solid and flicker-free, that composes
// the toolkit controls it holds. The mouse wheel goes to the control under the pointer.
class TCustomWPForm : public TForm {
public:
    static constexpr int kMaxWindowSize = 8192;
    static constexpr int kScreenSnapDistance = 8;

    explicit TCustomWPForm(TComponent* owner = nullptr);

    TQuickControlCanvasEx& QuickCanvas() const;
    // The largest window size, in pixels of the form's display.
    int MaxWidth() const;
    int MaxHeight() const;
    bool ScreenSnap() const { return screenSnap_; }
    void SetScreenSnap(bool on) { screenSnap_ = on; }
    // Whether a moved form is pulled back into the visible area.
    bool KeepVisible() const { return keepVisible_; }
    void SetKeepVisible(bool on) { keepVisible_ = on; }

    // Fills the client area with Color, opaque.
    void Paint() override;
    void WndProc(TMessage& message) override;

private:
    bool screenSnap_ = true;
    bool keepVisible_ = true;
    bool routingWheel_ = false;
};

} // namespace varnel
