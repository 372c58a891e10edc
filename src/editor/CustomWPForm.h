#pragma once

#include "controls/QuickControlCanvasEx.h"
#include "framework/Form.h"

namespace varnel {

// The toolkit's form base: a form with a toolkit canvas, solid and flicker-free, that composes
// the toolkit controls it holds. The mouse wheel goes to the control under the pointer.
class TCustomWPForm : public TForm {
public:
    static constexpr int kMaxWindowSize = 8192;

    explicit TCustomWPForm(TComponent* owner = nullptr);

    TQuickControlCanvasEx& QuickCanvas() const;
    // The largest window size, in pixels of the form's display.
    int MaxWidth() const;
    int MaxHeight() const;

    // Fills the client area with Color, opaque.
    void Paint() override;
    void WndProc(TMessage& message) override;

private:
    bool routingWheel_ = false;
};

} // namespace varnel
