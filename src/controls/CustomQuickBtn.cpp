/*
 * Implements what push buttons and check boxes share: an up or down state, clicks, an attached
 * popup menu, a highlight fade and the painting. Mouse and keyboard input ends in SetDown, which
 * keeps value_ in step with down_, and in Click. During a press pressState_ remembers the state it
 * began with, so that MouseMove can show or take back the change until MouseUp ends it. StartFX
 * sets a fade going and FXFrame advances fxLevel_ with each frame callback. Paint turns state and
 * level into the frame, then the glyph, then the caption.
 */
#include "controls/CustomQuickBtn.h"

#include "controls/AnimationSettings.h"
#include "controls/BtnFrame.h"
#include "framework/ColorMath.h"
#include "framework/PopupMenu.h"
#include "graphics/DIB.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "support/AnimationTimer.h"

#include <cwctype>

namespace varnel {

namespace {

using BO = TTransBtnOption;
using TA = TTextAlign;

// ttaBitmapTop and ttaBitmapBottom belong to neither this group nor the next, so GlyphRect centres
// the glyph vertically for them.
bool IsTopAlign(TA a) {
    return a == TA::ttaTopLeft || a == TA::ttaTop || a == TA::ttaTopRight;
}
bool IsBottomAlign(TA a) {
    return a == TA::ttaBottomRight || a == TA::ttaBottom || a == TA::ttaBottomLeft;
}

// Folds a single UTF-16 unit by the rules of the current C locale. char16_t is unsigned, so the
// cast cannot yield a negative argument.
char16_t Upper(char16_t ch) {
    return static_cast<char16_t>(std::towupper(static_cast<wint_t>(ch)));
}

} // namespace

// A maximum of 1 reduces the selector's range to the two states, 0 for up and 1 for down.
TCustomQuickBtn::TCustomQuickBtn(TComponent* owner) : TCustomSelector(owner) {
    SetMax(1);
    SetDefaultValue(0);
    SetBounds(0, 0, 32, 32);
    SetNoFlicker(true);
    // The button tells clicks apart itself.
    SetControlStyle(ControlStyle() & ~(cs::ClickEvents | cs::DoubleClicks));
}

// Changes the state without a click; ChangeValue and the input methods add that. down_ is set
// before StartFX, which reads it for HV_OnDown.
void TCustomQuickBtn::SetDown(bool down) {
    if (down == down_)
        return;
    down_ = down;
    // With FX_OnOver and no high visibility the fade follows the pointer, so a press just redraws.
    if (fxType_ != TFXType::FX_None &&
        (fxWhen_ == TFXWhen::FX_OnPress ||
         (HighVisibilityOn() && HighVisibility() != THighVisibilityMode::HV_Off))) {
        // Going up always fades from fully on.
        if (!down)
            fxLevel_ = kFXFull;
        StartFX(down);
    } else {
        Invalidate();
    }
    value_ = down ? 1 : 0;
}

// Any positive value means down: 5 acts like 1. A value that leaves the state as it was causes no
// click, even with notify.
void TCustomQuickBtn::ChangeValue(std::int32_t v, bool notify) {
    const bool down = v > 0;
    if (down == down_)
        return;
    SetDown(down);
    if (notify)
        Click();
}

void TCustomQuickBtn::SetCaption(std::u16string caption) {
    if (caption == caption_)
        return;
    caption_ = std::move(caption);
    Invalidate();
}

void TCustomQuickBtn::SetOptions(TTransBtnOptions v) {
    options_ = v;
    UpdateTransparency();
    Invalidate();
}

void TCustomQuickBtn::SetStyle(TBtnFrameStyle v) {
    style_ = v;
    UpdateTransparency();
    Invalidate();
}

// Depends on both options_ and style_, so a method that changes either must call it.
void TCustomQuickBtn::UpdateTransparency() {
    // A style without a frame leaves all of the background to show through.
    SetTransparent(options_.Contains(BO::tbTransparent) || style_ == TBtnFrameStyle::FS_Bitmap ||
                   style_ == TBtnFrameStyle::FS_VectorTransparent);
}

void TCustomQuickBtn::SetSpacing(std::int32_t v) {
    spacing_ = v;
    Invalidate();
}

void TCustomQuickBtn::SetTextAlign(TTextAlign v) {
    textAlign_ = v;
    Invalidate();
}

void TCustomQuickBtn::SetExtraColor(TColor v) {
    extraColor_ = v;
    Invalidate();
}

void TCustomQuickBtn::SetBorderStyleEx(TQuickBorderStyleEx v) {
    borderStyleEx_ = v;
    Invalidate();
}

// i must be 0 to 3, in the corner order of TBtnFrameLook; it is not checked.
void TCustomQuickBtn::SetCorner(int i, TBtnCornerStyle v) {
    corners_[static_cast<std::size_t>(i)] = v;
    Invalidate();
}

void TCustomQuickBtn::SetShowDisabled(bool on) {
    if (on == showDisabled_)
        return;
    showDisabled_ = on;
    StartDisabledFade(on);
    Invalidate();
}

void TCustomQuickBtn::SetGlyphSize(int width, int height) {
    glyphWidth_ = width;
    glyphHeight_ = height;
    Invalidate();
}

// State animation.

bool TCustomQuickBtn::CanAnimate() const {
    if (Loading())
        return false;
    // Taken before the window test, so this option lets a hidden button animate too.
    if (options_.Contains(BO::tbHiddenAnim))
        return true;
    const platform::WindowHandle window = InputWindow();
    return Showing() && window != 0 && platform::IsWindowVisible(window);
}

void TCustomQuickBtn::StartFX(bool target) {
    if (fxType_ == TFXType::FX_None)
        return;
    // High visibility can turn the highlight on but not off: under HV_Always a release, which asks
    // for false, still ends fully lit.
    if (HighVisibilityOn()) {
        const THighVisibilityMode mode = HighVisibility();
        target = target || mode == THighVisibilityMode::HV_Always ||
                 (mode == THighVisibilityMode::HV_OnDown && down_);
    }
    fxTarget_ = target;
    if (CanAnimate() && AnimationLevel() > 0) {
        fxRunning_ = true;
        // A failed registration falls through to the jump below, so the level reaches its end
        // either way.
        if (support::RegisterFrameCallback({&TCustomQuickBtn::FXFrame, this}, true))
            return;
    }
    // Without animation the level jumps to its end.
    support::UnregisterFrameCallback({&TCustomQuickBtn::FXFrame, this});
    fxRunning_ = false;
    fxLevel_ = target ? kFXFull : 0;
    Invalidate();
}

// Static, because the frame timer takes a plain function and an object pointer. The step grows
// with elapsed time: an attack of 10 adds 160 in a 16 ms frame. Overshoot is cut to the range 0 to
// kFXFull.
void TCustomQuickBtn::FXFrame(void* object, std::uintptr_t a, std::uintptr_t b, std::uintptr_t c) {
    auto& self = *static_cast<TCustomQuickBtn*>(object);
    const int u = support::ElapsedMs(a, b, c);
    bool done = false;
    if (self.fxTarget_) {
        self.fxLevel_ += u * self.fxAttack_;
        done = self.fxLevel_ >= kFXFull;
        if (done)
            self.fxLevel_ = kFXFull;
    } else {
        self.fxLevel_ -= u * self.fxRelease_;
        done = self.fxLevel_ <= 0;
        if (done)
            self.fxLevel_ = 0;
    }
    if (done) {
        // Has to name the same function and object as StartFX did for the registration to be
        // found.
        support::UnregisterFrameCallback({&TCustomQuickBtn::FXFrame, &self});
        self.fxRunning_ = false;
    }
    self.Invalidate();
}

// Input.

bool TCustomQuickBtn::FromTouch(TShiftState shift) const {
    // Both bits are needed. A control without cs::TouchInput handles touches as ordinary mouse
    // input.
    return (shift & ss::Touch) != 0 && (ControlStyle() & cs::TouchInput) != 0;
}

// Needs a popup menu, which MouseDown checks first. A 32 x 32 button opens it at (32, 0) for
// Popup_Right and (0, 32) for Popup_Bottom; other alignments use the top-left corner.
void TCustomQuickBtn::OpenOwnPopup() {
    TPopupMenu* menu = PopupMenu();
    Point at{0, 0};
    switch (popupAlign_) {
    case TPopupAlign::Popup_Right:
        at = {Width(), 0};
        break;
    case TPopupAlign::Popup_Bottom:
        at = {0, Height()};
        break;
    default:
        break;
    }
    const Point screen = ClientToScreen(at);
    menu->SetPopupComponent(this);
    menu->Popup(screen.x, screen.y);
}

void TCustomQuickBtn::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (FromTouch(shift))
        return;
    TCustomSelector::MouseDown(button, shift, x, y);
    const bool sideButton = button == TMouseButton::mbX1 || button == TMouseButton::mbX2;
    const bool popupPress =
        button == popupButton_ || (sideButton && popupButton_ == TMouseButton::mbLeft);
    if (popupPress && PopupMenu() && popupAlign_ != TPopupAlign::Popup_Normal) {
        // The capture is given up before the menu opens, so the button does not hold on to the
        // mouse meanwhile.
        SetMouseCapture(false);
        OpenOwnPopup();
        return;
    }
    if (button != TMouseButton::mbLeft)
        return;
    // Records the state before the press: 1 for down, 0 for up. A press still under way keeps its
    // first record.
    if (pressState_ == kIdle)
        pressState_ = down_ ? 1 : 0;
    const int startedDown = pressState_;
    // With tbNoRelease a button that is already down stays down, and the press ends here.
    if (options_.Contains(BO::tbNoRelease) && startedDown == 1) {
        pressState_ = kIdle;
        SetMouseCapture(false);
        return;
    }
    SetDown(startedDown == 0);
    mouseOver_ = true;
    if (options_.Contains(BO::tbDirectClick)) {
        // Ending the press at once keeps MouseMove from undoing the new state when the pointer
        // leaves.
        if (options2_.Contains(TTransBtnOption2::tbStayDown))
            pressState_ = kIdle;
        Click();
    }
}

void TCustomQuickBtn::MouseMove(TShiftState shift, int x, int y) {
    if (pressState_ != kIdle && !options_.Contains(BO::tbNoLostFocus)) {
        // While held the button shows the toggled state only with the pointer over it.
        const bool inside = ClientRect().Contains({x, y});
        // A press that began up (0) shows down inside and up outside; one that began down (1)
        // shows the reverse.
        SetDown((pressState_ == 1) != inside);
        mouseOver_ = inside;
    }
    TCustomSelector::MouseMove(shift, x, y);
}

void TCustomQuickBtn::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (FromTouch(shift))
        return;
    // The click comes before the button is let up, so a handler still sees the pressed state.
    // Releasing outside does not click.
    if (button == TMouseButton::mbLeft && !options_.Contains(BO::tbDirectClick) && mouseOver_)
        Click();
    TCustomSelector::MouseUp(button, shift, x, y);
    // A click handler may have disabled the button, in which case EnabledChanged has already reset
    // the press.
    if (!Enabled() || (button != TMouseButton::mbLeft && pressState_ == kIdle))
        return;
    pressState_ = kIdle;
    if (!options2_.Contains(TTransBtnOption2::tbStayDown) && !options_.Contains(BO::tbOnOver))
        SetDown(false);
    // A lifted finger leaves no pointer behind, so the hover state must not linger.
    if (shift & ss::Touch)
        mouseOver_ = false;
    SetMouseCapture(false);
}

void TCustomQuickBtn::SetHover(bool over) {
    if (over == mouseOver_)
        return;
    mouseOver_ = over;
    if (fxWhen_ == TFXWhen::FX_OnOver)
        StartFX(over);
    if (options_.Contains(BO::tbOnOver))
        Invalidate();
}

void TCustomQuickBtn::MouseEnter() {
    const platform::WindowHandle capture = platform::GetCapture();
    // While another window holds the capture, as during a drag, passing over the button does not
    // highlight it.
    SetHover(Enabled() && (capture == 0 || capture == InputWindow()));
    TCustomSelector::MouseEnter();
}

void TCustomQuickBtn::MouseLeave() {
    SetHover(false);
    TCustomSelector::MouseLeave();
}

void TCustomQuickBtn::EnabledChanged() {
    // halfWay has to be read before SetDown, which may itself start a fade. That new fade is
    // cancelled below, while an older one may run out.
    if (!Enabled()) {
        // Up without animation, unless one is already under way.
        const bool halfWay = fxRunning_;
        pressState_ = kIdle;
        SetDown(false);
        if (!halfWay) {
            support::UnregisterFrameCallback({&TCustomQuickBtn::FXFrame, this});
            fxRunning_ = false;
            fxLevel_ = 0;
        }
    }
    Invalidate();
}

void TCustomQuickBtn::ColorChanged() {
    Invalidate();
}

// The first single & decides and a double one is skipped: in "A && &B" the key is B. The bound i +
// 1 also covers an empty caption and a trailing &.
bool TCustomQuickBtn::IsCaptionAccelerator(char16_t ch) const {
    for (std::size_t i = 0; i + 1 < caption_.size(); ++i) {
        if (caption_[i] != u'&')
            continue;
        if (caption_[i + 1] == u'&') {
            ++i;
            continue;
        }
        return Upper(caption_[i + 1]) == Upper(ch);
    }
    return false;
}

void TCustomQuickBtn::DialogChar(TMessage& message) {
    const auto ch = static_cast<char16_t>(message.wParam);
    // An accelKey_ of 255 switches off the caption's accelerator as well. Held keys and presses
    // during a mouse capture are ignored.
    if (accelKey_ == 255 || (message.lParam & kKeyRepeatFlag) != 0 || platform::GetCapture() != 0 ||
        ch == 0)
        return;
    if (Upper(ch) != Upper(static_cast<char16_t>(accelKey_)) && !IsCaptionAccelerator(ch))
        return;
    if (Enabled()) {
        // Only a button that stays down toggles, and ChangeValue does the clicking; the others
        // click without changing state.
        if (options2_.Contains(TTransBtnOption2::tbStayDown))
            ChangeValue(down_ ? 0 : 1, true);
        else
            Click();
    }
    // Marks the key as handled even when the button is disabled.
    message.result = 1;
}

void TCustomQuickBtn::WndProc(TMessage& message) {
    if (message.msg == CM_DIALOGCHAR) {
        DialogChar(message);
        return;
    }
    TCustomSelector::WndProc(message);
}

void TCustomQuickBtn::ChangeScale(int m, int d) {
    // Whole-number scaling that rounds towards zero: a spacing of 3 from 96 to 120 gives 3, not
    // 3.75.
    if (m != d && d != 0)
        spacing_ = spacing_ * m / d;
    TCustomSelector::ChangeScale(m, d);
}

void TCustomQuickBtn::Loaded() {
    TCustomSelector::Loaded();
    // A resource may give the state as Down (or Checked) or as Value.
    down_ = down_ || value_ > 0;
    // Written directly, so loading causes neither a click nor a fade.
    value_ = down_ ? 1 : 0;
}

// Painting.

Rect TCustomQuickBtn::GlyphRect(const Rect& c) const {
    const int gw = glyphWidth_;
    const int gh = glyphHeight_;
    const int p = spacing_;
    // The glyph goes to the side opposite the caption. In a 100 x 30 area with a 16 x 16 glyph and
    // spacing 4, ttaLeft gives left 100 - 16 - 4 = 80 and a centred top of (30 - 16) / 2 = 7.
    int top = c.top + (c.Height() - gh) / 2;
    if (IsBottomAlign(textAlign_))
        top = c.top + p;
    else if (IsTopAlign(textAlign_))
        top = c.bottom - gh - p;
    int left = c.left + (c.Width() - gw) / 2;
    if (textAlign_ == TA::ttaLeft || textAlign_ == TA::ttaBitmapLeft)
        left = c.right - gw - p;
    else if (textAlign_ == TA::ttaRight || textAlign_ == TA::ttaBitmapRight)
        left = c.left + p;
    return {left, top, left + gw, top + gh};
}

Rect TCustomQuickBtn::CaptionRect(const Rect& c) const {
    const int p = spacing_;
    Rect r{c.left + p, c.top + p, c.right - p, c.bottom - p};
    if (glyphWidth_ <= 0 || glyphHeight_ <= 0)
        return r;
    // Makes room for the glyph for top captions and the two bitmap placements. In the same 100 x
    // 30 area ttaBitmapLeft ends the text at 80 - 4 = 76, while ttaLeft keeps 96.
    const Rect glyph = GlyphRect(c);
    if (IsTopAlign(textAlign_))
        r.bottom = glyph.top - p;
    else if (textAlign_ == TA::ttaBitmapLeft)
        r.right = glyph.left - p;
    else if (textAlign_ == TA::ttaBitmapRight)
        r.left = glyph.right + p;
    return r;
}

std::uint32_t TCustomQuickBtn::CaptionFlags() const {
    std::uint32_t flags = options_.Contains(BO::tbTextMidEllipsis) ? 1048832 : 1048640;
    if (options_.Contains(BO::tbTextFillWidth))
        flags += textflags::kSpread;
    // tbTextCenterGlyph wins if both options are set. The result applies to the vertically centred
    // alignments only.
    const std::uint32_t v = options_.Contains(BO::tbTextCenterGlyph)   ? 40
                            : options_.Contains(BO::tbTextCenterUpper) ? 32
                                                                       : 24;
    // Both starting values have their low six bits clear and at most 42 is added here, so these
    // sums never carry into them. Plain ttaRight gives 1048640 + 1 + 24 = 1048665.
    switch (textAlign_) {
    case TA::ttaTopLeft:
        return flags;
    case TA::ttaTop:
        return flags + 2;
    case TA::ttaTopRight:
        return flags + 1;
    case TA::ttaRight:
    case TA::ttaBitmapLeft:
        return flags + 1 + v;
    case TA::ttaBottomRight:
        return flags + 17;
    case TA::ttaBottom:
        return flags + 18;
    case TA::ttaBottomLeft:
        return flags + 16;
    case TA::ttaLeft:
    case TA::ttaBitmapRight:
        return flags + v;
    default:
        return flags + 2 + v;
    }
}

TColor TCustomQuickBtn::CaptionColor() const {
    const TColor fontColor = QuickFont().Color();
    const TColor colour = fontColor == TQuickFont::kNoColor ? clBlack : fontColor;
    const bool lit = (down_ || (mouseOver_ && options_.Contains(BO::tbOnOver)));
    if (!options_.Contains(BO::tbHighlight) || !lit)
        return colour;
    // Relies on the order of TBtnFrameStyle: the bitmap-era styles and the frameless one take
    // ExtraColor, if set.
    const bool transparentStyle = style_ <= TBtnFrameStyle::FS_VectorTransparent;
    if (transparentStyle && extraColor_ != clNone)
        return extraColor_;
    // Away from the frame's colour, beyond the caption's own.
    return Blend(colour, Color(), 352);
}

void TCustomQuickBtn::Paint() {
    TDIB& target = *Canvas().Target();
    const Rect r = ClientRect();
    // In this style the glyph gets the whole client area, and neither frame nor caption is drawn.
    // content_ is set before the glyph and the extras on both paths.
    if (style_ == TBtnFrameStyle::FS_Bitmap) {
        content_ = r;
        PaintGlyph(r);
        PaintExtras();
        return;
    }
    Rect c = r;
    if (style_ != TBtnFrameStyle::FS_VectorTransparent) {
        TBtnFrameLook look;
        look.style = style_;
        look.corners = corners_;
        look.border = borderStyleEx_;
        look.color = Color();
        // Only FX_Blend passes the gradual level, from 0 to 1; with other effects the frame
        // switches straight between up and down.
        look.level = fxType_ == TFXType::FX_Blend ? double(fxLevel_) / kFXFull : (down_ ? 1 : 0);
        const Rect inner = PaintBtnFrame(target, r, look, DispMetrics());
        if (!options_.Contains(BO::tbNoAutoMargins))
            c = inner;
    }
    if (options_.Contains(BO::tbShowPressed) && down_) {
        const int shift = DispMetrics().lw;
        c = c.Offset(shift, shift);
    }
    content_ = c;
    if (glyphWidth_ > 0 && glyphHeight_ > 0)
        PaintGlyph(GlyphRect(c));
    if (OnPaintCaption) {
        OnPaintCaption(*this);
    } else if (!caption_.empty()) {
        // tbShowDisabled fades the caption of an enabled button too. FS_Bitmap has returned
        // already, so the style test leaves out just FS_Plain.
        const bool faded = (!Enabled() || options_.Contains(BO::tbShowDisabled)) &&
                           style_ >= TBtnFrameStyle::FS_VectorTransparent;
        Rect text = CaptionRect(c);
        target.DrawTextRect(QuickFont(), caption_, text, CaptionFlags(),
                            ColorToPixel(CaptionColor()),
                            faded ? kDisabledCaptionAlpha : kCaptionAlpha);
    }
    PaintExtras();
}

} // namespace varnel
