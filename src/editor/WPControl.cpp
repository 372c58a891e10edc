/*
 * Draws a panel's background and decides where its key and wheel messages go. WndProc hands keys
 * to HandleKey and wheel turns to RouteWheel; the rest goes to the base class. Paint shows the
 * wallpaper if one is set, cut into nine parts by the margins, and otherwise a colour fill with an
 * optional frame. AdoptDisplayMetrics moves the content to another density through ChangeScale and
 * remembers that density, so the next change scales from there.
 */
#include "editor/WPControl.h"

#include "framework/ColorMath.h"
#include "framework/ShiftState.h"
#include "platform/Input.h"
#include "platform/Window.h"

#include <algorithm>

namespace varnel {

namespace {

bool IsKeyMessage(std::uint32_t message) {
    return message == platform::WM_KEYDOWN || message == platform::WM_KEYUP ||
           message == platform::WM_SYSKEYDOWN || message == platform::WM_SYSKEYUP;
}

bool IsWheelMessage(std::uint32_t message) {
    return message == platform::WM_MOUSEWHEEL || message == platform::WM_MOUSEHWHEEL;
}

// The C++ remainder takes the sign of v, so a negative offset needs one period added: Wrap(-3, 10)
// gives 7. The period must not be zero.
int Wrap(int v, int period) {
    const int r = v % period;
    return r < 0 ? r + period : r;
}

// Repeats source (a part of the wallpaper) over destination, starting phase pixels into it.
void Tile(const TDIB& wallPaper, TDIB& target, const Rect& source, const Rect& destination,
          Point phase) {
    const int sw = source.Width();
    const int sh = source.Height();
    if (sw <= 0 || sh <= 0 || destination.Empty())
        return;
    // Starts up to one tile before the edge and lets Intersect trim it. With a source 10 wide,
    // destination.left 0 and phase.x 3, x starts at -3; the first piece covers 0 to 7 and is read
    // from source.left + 3.
    for (int y = destination.top - Wrap(phase.y, sh); y < destination.bottom; y += sh) {
        for (int x = destination.left - Wrap(phase.x, sw); x < destination.right; x += sw) {
            const Rect piece = Intersect(destination, {x, y, x + sw, y + sh});
            if (piece.Empty())
                continue;
            const Rect from{source.left + piece.left - x, source.top + piece.top - y,
                            source.left + piece.right - x, source.top + piece.bottom - y};
            wallPaper.CopyRect(target, piece.left, piece.top, from);
        }
    }
}

} // namespace

TWPControl::TWPControl(TComponent* owner) : TExtraQuickCustomControl(owner) {
    SetControlStyle(ControlStyle() | cs::AcceptsControls);
    SetShowHint(true);
    SetParentShowHint(false);
}

void TWPControl::SetBorder(const Rect& v) {
    border_ = v;
    Invalidate();
}

void TWPControl::SetWindowBorder(const Rect& v) {
    windowBorder_ = v;
    Invalidate();
}

void TWPControl::SetWallPaper(const TDIB& bitmap) {
    if (bitmap.Empty()) {
        wallPaper_.SetSize(0, 0, 32);
    } else {
        wallPaper_.Reallocate(bitmap.Width(), bitmap.Height(), 32, DIBMemory::MemoryOnly);
        bitmap.CopyRect(wallPaper_, 0, 0, {0, 0, bitmap.Width(), bitmap.Height()});
    }
    Invalidate();
}

void TWPControl::SetWallPaperOffset(Point v) {
    wallPaperOffset_ = v;
    Invalidate();
}

void TWPControl::SetFillAlpha(std::int32_t v) {
    fillAlpha_ = v;
    Invalidate();
}

void TWPControl::AdoptDisplayMetrics(const support::TDispMetrics& metrics) {
    if (&DispMetrics() == &metrics && layoutPpi_ == metrics.ppi)
        return;
    SetDispMetrics(metrics);
    if (metrics.ppi == layoutPpi_)
        return;
    // ChangeScale needs the old density after layoutPpi_ has taken the new one. Going from 96 to
    // 144 calls ChangeScale(144, 96), which turns a margin of 10 into 15.
    const int from = layoutPpi_;
    layoutPpi_ = metrics.ppi;
    // The list would be rebuilt after every child's move; once, afterwards, is enough.
    PaintList().Lock();
    ChangeScale(metrics.ppi, from);
    PaintList().Unlock();
    Invalidate();
}

void TWPControl::ChangeScale(int m, int d) {
    if (m == d || d == 0)
        return;
    TExtraQuickCustomControl::ChangeScale(m, d);
    if (!wallPaper_.Empty())
        wallPaper_.ChangeDensity(wallPaper_.PixelsPerInch() * m / d);
    // The margins count wallpaper pixels, so they must scale along with the bitmap. Integer
    // division drops fractions: at 144 over 96 a margin of 5 becomes 7.
    border_ = {border_.left * m / d, border_.top * m / d, border_.right * m / d,
               border_.bottom * m / d};
    wallPaperOffset_ = {wallPaperOffset_.x * m / d, wallPaperOffset_.y * m / d};
}

void TWPControl::Paint() {
    if (OnPaint) {
        OnPaint(*this);
        return;
    }
    TDIB* target = Canvas().Target();
    if (!target)
        return;
    PaintBackground(*target, ClientRect());
    if (!(windowBorder_ == Rect{}))
        PaintFrame(*target);
}

void TWPControl::PaintBackground(TDIB& target, const Rect& area) {
    if (!wallPaper_.Empty()) {
        PaintWallPaper(target, area);
        return;
    }
    if (fillAlpha_ < 1)
        return;
    target.FillRect(area, ColorToPixel(Color()), fillAlpha_);
}

// With a wallpaper 100 wide, margins of 10 and 20 and an area from 0 to 300, sx is 0, 10, 80, 100
// and dx is 0, 10, 280, 300: the middle 70 pixels repeat over 270, while the edge columns keep
// their width. Dropped margins leave the outer cells empty, Tile skips them, and the whole
// wallpaper repeats.
void TWPControl::PaintWallPaper(TDIB& target, const Rect& area) const {
    const int w = wallPaper_.Width();
    const int h = wallPaper_.Height();
    // Margins that leave no middle to repeat are dropped rather than overlapped.
    const bool horizontal = border_.left >= 0 && border_.right >= 0 &&
                            border_.left + border_.right < std::min(w, area.Width());
    const bool vertical = border_.top >= 0 && border_.bottom >= 0 &&
                          border_.top + border_.bottom < std::min(h, area.Height());
    const int l = horizontal ? border_.left : 0;
    const int r = horizontal ? border_.right : 0;
    const int t = vertical ? border_.top : 0;
    const int b = vertical ? border_.bottom : 0;
    const int sx[4] = {0, l, w - r, w};
    const int sy[4] = {0, t, h - b, h};
    const int dx[4] = {area.left, area.left + l, area.right - r, area.right};
    const int dy[4] = {area.top, area.top + t, area.bottom - b, area.bottom};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // The offset shifts only what repeats: the middle column sideways and the middle row
            // up or down. The corners stay put.
            const Point phase{col == 1 ? wallPaperOffset_.x : 0, row == 1 ? wallPaperOffset_.y : 0};
            Tile(wallPaper_, target, {sx[col], sy[row], sx[col + 1], sy[row + 1]},
                 {dx[col], dy[row], dx[col + 1], dy[row + 1]}, phase);
        }
    }
}

void TWPControl::PaintFrame(TDIB& target) const {
    if (!wallPaper_.Empty())
        return; // the wallpaper covers the frame as well
    const Rect outside = ClientRect();
    target.RectOutline(outside, 0xFF000000u, kOpaqueFill, 1);
    const Rect inner{outside.left + 1, outside.top + 1, outside.right - 1, outside.bottom - 1};
    target.Bevel(inner, ColorToPixel(Shift(Color(), 48)), ColorToPixel(Shift(Color(), -48)),
                 kOpaqueFill);
}

void TWPControl::HandleKey(TMessage& message) {
    auto key = static_cast<std::uint16_t>(message.wParam);
    if (message.msg == platform::WM_KEYDOWN || message.msg == platform::WM_SYSKEYDOWN)
        KeyDown(key, CurrentKeyShift());
    else
        KeyUp(key, CurrentKeyShift());
    // A key of zero after the handler counts as used, and the message ends here. Otherwise the
    // parent gets the original wParam, and its answer becomes the result.
    if (key == 0) {
        message.result = 1;
        return;
    }
    // Unused keys belong to whoever holds the panel: the host's shortcuts keep working while
    // the editor has the keyboard.
    if (HandleAllocated()) {
        if (const platform::WindowHandle parent = platform::GetParent(Handle()))
            message.result =
                platform::SendMessage(parent, message.msg, message.wParam, message.lParam);
    }
}

void TWPControl::RouteWheel(TMessage& message) {
    // A wheel message is always reported as handled.
    message.result = 1;
    // Set while a wheel message is on its way through the panel: if a control hands it back, the
    // nested call returns here instead of looping.
    if (routingWheel_)
        return;
    const bool dragging = platform::IsMouseCaptured() || CaptureControl() != nullptr;
    if (dragging && !options_.Contains(TWPControlOption::wpWheelOnCapture))
        return;
    routingWheel_ = true;
    const Point client = ScreenToClient(platform::PointFromParam(message.lParam));
    bool handled = false;
    if (TControl* under = ControlAtPos(client, {.winControls = true}); under && under != this) {
        // A copy whose result starts at zero, because message.result is already 1 and would hide
        // whether the control used the turn.
        TMessage local{message.msg, message.wParam, message.lParam, 0};
        under->WndProc(local);
        handled = local.result != 0;
    }
    if (!handled) {
        TMessage own{message.msg, message.wParam, message.lParam, 0};
        // Calls the TControl version directly, since this class's own WndProc would send the
        // message back to RouteWheel.
        TControl::WndProc(own);
    }
    routingWheel_ = false;
}

void TWPControl::WndProc(TMessage& message) {
    if (IsKeyMessage(message.msg)) {
        HandleKey(message);
        return;
    }
    if (IsWheelMessage(message.msg)) {
        RouteWheel(message);
        return;
    }
    // Noted before the base class gets the message, which is passed by reference. OnMove runs
    // after the base class has dealt with the move.
    const bool moved = message.msg == platform::WM_MOVE;
    TExtraQuickCustomControl::WndProc(message);
    if (moved && OnMove)
        OnMove(*this);
}

void AdoptMainDisplayMetrics(TWPControl& panel) {
    panel.AdoptDisplayMetrics(support::MainDisplayMetrics());
}

} // namespace varnel
