#pragma once

#include "framework/WinControl.h"

#include <string>

namespace varnel {

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

// A top-level window holding controls. Built hidden; OnCreate runs once the object is fully
// constructed (MakeComponent, or Create with an owner), after its resource was loaded.
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner = nullptr);

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style) { borderStyle_ = style; }

    // The runtime's windows have no frame of their own, so the client area is the whole
    // window whatever the border style.
    int ClientWidth() const { return Width(); }
    int ClientHeight() const { return Height(); }
    void SetClientWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
    void SetClientHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
    void SetClientSize(int width, int height) { SetBounds(Left(), Top(), width, height); }

    const std::u16string& Caption() const { return caption_; }
    void SetCaption(std::u16string caption) { caption_ = std::move(caption); }

    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    void AfterConstruction() override;

    TNotifyEvent OnCreate;

protected:
    virtual void DoCreate();

private:
    TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSizeable;
    std::u16string caption_;
};

} // namespace varnel
