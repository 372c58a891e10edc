/*
 * Draws a number box with two stepping arrows and changes its value by steps or typed digits. A
 * new value passes through ChangeValue to RefreshText, which makes it the caption, lets OnGetText
 * replace the text and asks for a repaint. Paint then draws the frame, the arrows and the text
 * from the current state. The arrow column and the text rectangle are worked out separately from
 * the same gutter and alignment, so a change to one has to be made to the other. During loading
 * the text and the auto-size are held back, and Loaded catches up.
 */
#include "controls/VectorDigiWheel.h"

#include "controls/BtnFrame.h"
#include "controls/VectorTarget.h"
#include "framework/ColorMath.h"
#include "platform/Cursor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace varnel {

namespace {

using namespace textflags;
using TA = TTextAlign;

int Rnd(double v) {
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(v));
}

TColor FontColour(const TQuickFont& font) {
    // A font without a colour of its own is drawn in black.
    return font.Color() == TQuickFont::kNoColor ? clBlack : font.Color();
}

// How tall an arrow is for its width. At half its width an arrow of the editor's 5-pixel-wide
// box column was under 3 pixels tall, a smudge with one row of its colour.
constexpr double kArrowHeight = 0.8;

// A triangle of width w centred on (cx, cy) pointing at angle (radians, counter-clockwise from
// the right, so pi / 2 is up on screen); the base bulges out by `curve` of its half height.
void AddTriangle(TVectorContext& vc, double cx, double cy, double w, double angle, double curve) {
    const double h = w * kArrowHeight;
    const double c = std::cos(angle);
    const double s = -std::sin(angle); // screen y runs down
    // Turns a point given along and across the pointing direction into screen coordinates. At pi /
    // 2, c is 0 and s is -1, so the tip lands h / 2 above the centre.
    const auto at = [&](double along, double across) {
        return std::pair{cx + along * c - across * s, cy + along * s + across * c};
    };
    const auto [tx, ty] = at(h / 2, 0);
    const auto [ax, ay] = at(-h / 2, w / 2);
    const auto [bx, by] = at(-h / 2, -w / 2);
    // A quadratic curve gets half-way to its control point, so the base bulges by curve * h / 2.
    const auto [mx, my] = at(-h / 2 - curve * h, 0);
    // The path is neither reset nor drawn here, which lets PaintArrows put both arrows into one
    // DrawPath.
    vc.MoveTo(tx, ty);
    vc.LineTo(ax, ay);
    vc.QuadricCurveTo(mx, my, bx, by);
    vc.ClosePolygon();
}

} // namespace

TVectorDigiWheel::TVectorDigiWheel(TComponent* owner) : TCustomWheel(owner) {
    SetQuickFlags(QuickFlags() | qf::NoFlicker | qf::BitmapOnly | qf::Transparent);
    // Holds until Loaded sets kDigitCursor.
    SetCursor(platform::cursor::SizeNS);
}

void TVectorDigiWheel::SetCaption(std::u16string caption) {
    if (caption == caption_)
        return;
    caption_ = std::move(caption);
    Invalidate();
}

void TVectorDigiWheel::SetTextAlign(TTextAlign v) {
    textAlign_ = v;
    Invalidate();
}

void TVectorDigiWheel::SetNullValue(std::int32_t v) {
    nullValue_ = v;
    if (!Loading())
        RefreshText();
}

void TVectorDigiWheel::SetStyle(TVectorDigiWheelStyle v) {
    style_ = v;
    Invalidate();
}

void TVectorDigiWheel::SetArrowStyle(TVectorDigiWheelArrowStyle v) {
    arrowStyle_ = v;
    Invalidate();
}

void TVectorDigiWheel::SetBorderStyleEx(TQuickBorderStyleEx v) {
    borderStyleEx_ = v;
    Invalidate();
}

void TVectorDigiWheel::SetArrowGutter(std::int32_t v) {
    arrowGutter_ = v;
    Invalidate();
}

void TVectorDigiWheel::SetVectorOptions(TVectorDigiWheelOptions v) {
    vectorOptions_ = v;
    Invalidate();
}

void TVectorDigiWheel::SetCorner(int i, TBtnCornerStyle v) {
    // i must be 0 to 3, clockwise from the top left corner.
    corners_[static_cast<std::size_t>(i)] = v;
    Invalidate();
}

void TVectorDigiWheel::ChangeValue(std::int32_t v, bool notify) {
    // The base goes first because RefreshText reads the new value back through Value().
    TCustomWheel::ChangeValue(v, notify);
    if (!Loading())
        RefreshText();
}

void TVectorDigiWheel::RefreshText() {
    const std::int32_t v = Value();
    std::u16string text;
    if (v == nullValue_) {
        text = kPlaceholder;
    } else {
        const std::string digits = std::to_string(v);
        text.assign(digits.begin(), digits.end());
    }
    // The handler is asked at the null value too, where the text it receives is the placeholder
    // and not digits.
    if (OnGetText)
        OnGetText(*this, v, text);
    SetCaption(std::move(text));
    // SetCaption returns early for an unchanged text, but Paint also looks at the value itself
    // (the squares at the null value), so the repaint is requested here regardless.
    Invalidate();
}

void TVectorDigiWheel::SetPressed(bool pressed) {
    // A repeated press ends here as well, so it does not wipe the digits typed so far.
    if (pressed == Pressed() || Options().Contains(TWheelOption::wwNoPress))
        return;
    if (pressed)
        typed_.clear();
    TCustomWheel::SetPressed(pressed);
    Invalidate();
}

void TVectorDigiWheel::StepBy(int units) {
    const int magnitude = units < 0 ? -units : units;
    // 20 units make 2 steps, -7 units make one step down.
    const int steps = magnitude < 8 ? 1 : magnitude / 8;
    ChangeValue(Value() + (units < 0 ? -steps : steps), true);
}

void TVectorDigiWheel::DialogChar(TMessage& message) {
    const auto ch = static_cast<char16_t>(message.wParam);
    if (!Pressed() || ch < u'0' || ch > u'9')
        return;
    // The digits are collected and parsed as a whole each time: typing 1 and then 2 sets 1 and
    // then 12.
    typed_ += ch;
    const std::string digits(typed_.begin(), typed_.end());
    std::int32_t v = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // A number too large for 32 bits makes from_chars fail and gives the default value. typed_
    // keeps its digits, so further ones fail too until a new press clears it.
    if (error != std::errc() || end != digits.data() + digits.size())
        v = DefaultValue();
    ChangeValue(v, true);
    // Marks the character as taken; for other characters the result stays as it was.
    message.result = 1;
}

void TVectorDigiWheel::WndProc(TMessage& message) {
    if (message.msg == CM_DIALOGCHAR) {
        DialogChar(message);
        // The base does not see this message, whether or not a digit was taken.
        return;
    }
    TCustomWheel::WndProc(message);
}

void TVectorDigiWheel::Loaded() {
    TCustomWheel::Loaded();
    SetCursor(kDigitCursor);
    // Added on top of whatever options were loaded.
    SetOptions(Options().With(TWheelOption::wwIncMode));
    textOffset_ = QuickFont().ItalicShift();
    AutoSize();
    RefreshText();
}

void TVectorDigiWheel::FontChanged() {
    TCustomWheel::FontChanged();
    textOffset_ = QuickFont().ItalicShift();
    AutoSize();
}

void TVectorDigiWheel::AutoSize() {
    if (Loading() || !Options().Contains(TWheelOption::wwAutoSize))
        return;
    const int lw = DispMetrics().lw;
    // A height metric of 12.3 with lw 1 needs 13 + 2 + 2 = 17 pixels. The box grows to that but is
    // not shrunk when it is taller.
    const int needed = static_cast<int>(std::ceil(QuickFont().HeightMetric())) + 2 * lw + 2;
    if (Height() < needed)
        SetBounds(Left(), Top(), Width(), needed);
}

void TVectorDigiWheel::ChangeScale(int m, int d) {
    // Integer division drops the fraction: a gutter of 9 at 3 / 2 becomes 13.
    if (m != d && d != 0)
        arrowGutter_ = arrowGutter_ * m / d;
    TCustomWheel::ChangeScale(m, d);
}

TColor TVectorDigiWheel::Background() const {
    const TColor b = Color();
    if (!Pressed())
        return b;
    // The pressed box moves away from the font's colour: lighter behind darker text, darker
    // otherwise, so the text gains contrast.
    return Luma(FontColour(QuickFont())) < Luma(b) ? Shift(b, 20) : Shift(b, -16);
}

// With a target it paints the frame and returns the rectangle inside it; with nullptr it just
// measures. The transparent style paints nothing and gives the whole client area.
Rect TVectorDigiWheel::FrameInner(TDIB* target) {
    if (style_ == TVectorDigiWheelStyle::VDWS_Transparent)
        return ClientRect();
    TBtnFrameLook look;
    look.style = TBtnFrameStyle::FS_DigiWheel;
    look.corners = corners_;
    look.border = borderStyleEx_;
    look.color = Background();
    look.level = style_ == TVectorDigiWheelStyle::VDWS_Simple ? 0.0 : FXLevel();
    if (target)
        return PaintBtnFrame(*target, ClientRect(), look, DispMetrics());
    // Has to match the inner rectangle that PaintBtnFrame returns, because Paint places the arrows
    // by that one and TextRect places the text by this one.
    const int lw = DispMetrics().lw;
    const Rect r = ClientRect();
    return {r.left + lw, r.top + lw, r.right - lw, r.bottom - lw};
}

TRectD TVectorDigiWheel::TextRect() {
    const Rect inner = FrameInner(nullptr);
    const int lw = DispMetrics().lw;
    const int s3 = DispMetrics().Scaled(3);
    TRectD r{double(inner.left), double(inner.top), double(inner.right), double(inner.bottom)};
    if (arrowStyle_ == TVectorDigiWheelArrowStyle::VDWA_None) {
        r.left += s3;
        r.right -= s3;
    } else if (textAlign_ == TA::ttaLeft) {
        r.left = inner.left + lw + arrowGutter_;
        r.right = inner.right - lw;
    } else {
        // With inner 1..49, lw 1 and a gutter of 9 the arrow column starts at 39. Right-aligned
        // text gets 2..39; centred text gets 3 scaled pixels more on the right.
        const double column = inner.right - lw - arrowGutter_;
        r.left = inner.left + lw;
        r.right = textAlign_ == TA::ttaCenter ? column + s3 : column;
    }
    const double level = FXLevel();
    double shift = textOffset_;
    // The highlight nudges right-aligned text to the left and other text to the right, by up to
    // 0.4 line widths at level 1.
    if (level > 0)
        shift += (textAlign_ == TA::ttaRight ? -0.4 : 0.4) * lw * level;
    r.left += shift;
    r.right += shift;
    return r;
}

void TVectorDigiWheel::PaintArrows(TDIB& target, const Rect& column, TColor background) {
    const double level = FXLevel();
    const double h = column.Height();
    const double cx = (column.left + column.right) * 0.5;
    // For a column 18 high the arrow centres sit 6 pixels from its ends at level 0 and 3 at level
    // 1, so the arrows spread apart.
    const double offset = Rnd(h / 3) - level * Rnd(0.15 * h);
    const double upperY = column.top + offset;
    const double lowerY = column.bottom - offset;
    const TColor colour = Shift(background, -30 - Rnd(30 * level));
    TVectorContext& vc = SyncedVectorContext(target);
    vc.ResetPath();
    if (arrowStyle_ == TVectorDigiWheelArrowStyle::VDWA_Default) {
        const double w = 0.6 * arrowGutter_;
        // The bases on whole pixel rows, so that the widest row shows the arrows' colour.
        const double half = w * kArrowHeight / 2;
        vc.NoLine();
        vc.FillColor(ColorToPixel(colour));
        // With upperY 8 and half 2.16 the base rounds from 10.16 to row 10, which puts the centre
        // at 7.84.
        AddTriangle(vc, cx, std::round(upperY + half) - half, w, std::numbers::pi / 2,
                    level * 2 / 3);
        AddTriangle(vc, cx, std::round(lowerY - half) + half, w, -std::numbers::pi / 2,
                    level * 2 / 3);
        vc.DrawPath(TVectorContext::DrawPathMode::FillOnly);
        return;
    }
    // Hollow: pointing right and left when idle, turning up and down as the highlight rises.
    const double w = 0.4 * arrowGutter_;
    const int lw = DispMetrics().lw;
    const std::uint32_t pixel = ColorToPixel(colour);
    vc.NoFill();
    vc.LineColor(static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                 static_cast<std::uint8_t>(pixel));
    // The floor of 0.8 keeps the outline visible at small line widths.
    vc.LineWidth(std::max(lw * (0.6 + 0.4 * level), 0.8));
    const double turn = std::numbers::pi / 2 * level;
    AddTriangle(vc, cx, upperY, w, turn, 0);
    AddTriangle(vc, cx, lowerY, w, turn + std::numbers::pi, 0);
    vc.DrawPath(TVectorContext::DrawPathMode::StrokeOnly);
}

void TVectorDigiWheel::Paint() {
    TDIB& target = *Canvas().Target();
    const TColor background = Background();
    // The frame goes first: it fills the background and yields the rectangle that the arrow column
    // is cut from.
    const Rect inner = FrameInner(&target);
    if (arrowStyle_ != TVectorDigiWheelArrowStyle::VDWA_None) {
        const int lw = DispMetrics().lw;
        const Rect column = textAlign_ == TA::ttaLeft
                                ? Rect{inner.left + lw, inner.top + lw,
                                       inner.left + lw + arrowGutter_, inner.bottom - lw}
                                : Rect{inner.right - lw - arrowGutter_, inner.top + lw,
                                       inner.right - lw, inner.bottom - lw};
        PaintArrows(target, column, background);
    }
    const TRectD r = TextRect();
    // The handler replaces the caption and also the null value's squares; the frame and arrows are
    // already drawn.
    if (OnPaint) {
        OnPaint(*this, r);
        return;
    }
    TQuickFont& font = QuickFont();
    if (Value() == nullValue_) {
        // Three small squares at the right end, in place of the placeholder character.
        const double height = font.Height();
        const double side = std::max(2 * 0.0275 * height, 1.0);
        // A font height of 40 gives squares of 2.2 pixels, 8 pixels apart. The minimums keep them
        // separate with tiny fonts.
        const double spacing = std::max(Rnd(7 * 0.0275 * height), 2);
        const double cy = (r.top + r.bottom) * 0.5;
        const std::uint32_t pixel = ColorToPixel(FontColour(font));
        for (int i = 0; i < 3; ++i) {
            const double cx = r.right - 1.25 - side / 2 - i * spacing;
            target.FillRectF(static_cast<float>(cx - side / 2), static_cast<float>(cy - side / 2),
                             static_cast<float>(cx + side / 2), static_cast<float>(cy + side / 2),
                             pixel, 148.0f / 256.0f);
        }
        return;
    }
    // The flags are added, not ORed, so a bit must not go in twice. The alignment adds at most one
    // of kRight and kCentre.
    std::uint32_t flags =
        kLabelBase + kPathEllipsis +
        (vectorOptions_.Contains(TVectorDigiWheelOption::vdVCenterUpper) ? kCentreOnCapitals
                                                                         : kVCentre);
    if (textAlign_ == TA::ttaRight)
        flags += kRight;
    else if (textAlign_ == TA::ttaCenter)
        flags += kCentre;
    TRectD text = r;
    // 272 is above 256, which means fully opaque text, as with TQuickLabel::kTextMode.
    target.DrawText(font, caption_, text, flags, ColorToPixel(FontColour(font)), 272);
}

} // namespace varnel
