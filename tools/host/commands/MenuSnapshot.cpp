#include "MenuSnapshot.h"

#include "EditorSession.h"
#include "ModuleLoader.h"
#include "platform/FrameClock.h"
#include "platform/Headless.h"
#include "platform/Input.h"
#include "platform/Messages.h"
#include "platform/Paint.h"
#include "platform/Runtime.h"
#include "platform/Window.h"

#include <cmath>

namespace varnel::host {

namespace {

constexpr int kDesignWidth = 279;
constexpr std::int32_t kEscapeCode = 11;

// Runs inside the menu's modal loop, each time the loop has nothing else to do.
class MenuCapture {
public:
    MenuCapture(EditorSession& session, platform::Point opened, int settleLimitMs)
        : session_(session), opened_(opened), limit_(settleLimitMs),
          clock_(platform::AcquireFrameClock()), idleCallbacks_(clock_->CallbackCount()) {
        platform::AddIdleHandler(&Idle, this);
    }
    ~MenuCapture() {
        platform::RemoveIdleHandler(&Idle, this);
        clock_->ReleaseService();
    }
    MenuCapture(const MenuCapture&) = delete;
    MenuCapture& operator=(const MenuCapture&) = delete;

    MenuPicture Take() { return std::move(picture_); }

private:
    static void Idle(void* context) { static_cast<MenuCapture*>(context)->Step(); }

    void Step() {
        if (done_)
            return;
        // The menu opens with its corner at the pointer, or moved into the work area, which
        // keeps the pointer inside it: the top-level window there other than the host's.
        const platform::WindowHandle menu = platform::WindowFromPoint(opened_);
        if (menu == 0 || menu == session_.Window() || platform::GetParent(menu) != 0) {
            // Nothing more would wake a menu's loop that waits; and with no menu open the key
            // means nothing.
            done_ = true;
            session_.Plug().Request(VARNEL_REQ_MENU_KEY, kEscapeCode, 1);
            return;
        }
        const int step = clock_->TickInterval() > 0 ? clock_->TickInterval() : 16;
        if (clock_->CallbackCount() > idleCallbacks_ && elapsed_ < limit_) {
            elapsed_ += step;
            platform::headless::AdvanceClock(step);
            return;
        }
        picture_.settled = clock_->CallbackCount() <= idleCallbacks_;
        platform::UpdateWindow(menu);
        int width = 0, height = 0;
        picture_.pixels = platform::ReadWindowPixels(menu, width, height);
        const platform::Rect bounds = platform::GetWindowBounds(menu);
        picture_.bounds = {bounds.left, bounds.top, bounds.left + width, bounds.top + height};
        done_ = true;
        session_.Plug().Request(VARNEL_REQ_MENU_KEY, kEscapeCode, 1);
    }

    EditorSession& session_;
    const platform::Point opened_;
    const int limit_;
    platform::FrameClock* clock_;
    const int idleCallbacks_;
    int elapsed_ = 0;
    bool done_ = false;
    MenuPicture picture_;
};

} // namespace

MenuPicture CaptureContextMenu(EditorSession& session, int tag, int settleLimitMs) {
    const platform::Point design = DesignCentre(tag);
    const auto panel = static_cast<platform::WindowHandle>(session.Plug().Raw()->EditorHandle);
    // The editor scales itself to the display; its control positions scale with it.
    const double scale = static_cast<double>(platform::GetClientRect(panel).Width()) / kDesignWidth;
    const platform::Point at =
        platform::ClientToScreen(panel, {static_cast<int>(std::lround(design.x * scale)),
                                         static_cast<int>(std::lround(design.y * scale))});

    MenuCapture capture(session, at, settleLimitMs);
    platform::headless::MoveMouse(at);
    platform::headless::PressButton(platform::MouseButton::Right);
    platform::headless::ReleaseButton(platform::MouseButton::Right);
    platform::PumpMessages();
    MenuPicture picture = capture.Take();
    if (picture.pixels.empty())
        throw HostError("no context menu opened on the control with tag " + std::to_string(tag));
    return picture;
}

} // namespace varnel::host
