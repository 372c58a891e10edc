// The snapshot on the headless backend, whose virtual clock the host advances: animations
// settle at once, and the picture is the same on every machine.
#include "SnapshotCommand.h"

#include "EditorSession.h"
#include "HostSystem.h"
#include "MenuSnapshot.h"
#include "Reporter.h"
#include "StateCommand.h"
#include "platform/FrameClock.h"
#include "platform/Headless.h"
#include "platform/Runtime.h"
#include "platform/Window.h"

namespace varnel::host {

namespace {

// Glides and fades take well under a second; a picture after this long is taken anyway.
constexpr int kSettleLimitMs = 10000;

class FrameClockRef {
public:
    FrameClockRef() : clock_(platform::AcquireFrameClock()) {}
    ~FrameClockRef() { clock_->ReleaseService(); }
    FrameClockRef(const FrameClockRef&) = delete;
    FrameClockRef& operator=(const FrameClockRef&) = delete;
    platform::FrameClock* operator->() const { return clock_; }

private:
    platform::FrameClock* clock_;
};

// Runs frames until no more callbacks are registered than the shown, untouched editor holds.
bool Settle(int idleCallbacks) {
    const FrameClockRef clock;
    const int step = clock->TickInterval() > 0 ? clock->TickInterval() : 16;
    for (int elapsed = 0; elapsed <= kSettleLimitMs; elapsed += step) {
        platform::PumpMessages();
        if (clock->CallbackCount() <= idleCallbacks)
            return true;
        platform::headless::AdvanceClock(step);
    }
    return false;
}

} // namespace

EditorPicture TakeEditorPicture(const SnapshotOptions& options, Reporter& reporter) {
    EditorSession::ChooseBackend("headless");
    SetEnvironment("VARNEL_PPI", std::to_string(options.ppi).c_str());

    EditorSession session(options.modulePath);
    session.Host().SetMenuEntries(WorkstationMenuEntries());
    session.Show();
    const int idle = FrameClockRef()->CallbackCount();
    ApplyStateAndSettings(session.Plug(), session.Catalog(), options.stateFile, options.parameters,
                          reporter);
    if (!Settle(idle))
        reporter.Warn("the editor's animations did not settle within " +
                      std::to_string(kSettleLimitMs / 1000) + " s; the picture shows them running");
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels = session.Picture(width, height);
    if (options.menuTag) {
        const MenuPicture menu = CaptureContextMenu(session, *options.menuTag, kSettleLimitMs);
        if (!menu.settled)
            reporter.Warn("the menu's animations did not settle within " +
                          std::to_string(kSettleLimitMs / 1000) +
                          " s; the picture shows them running");
        const auto panel = static_cast<platform::WindowHandle>(session.Plug().Raw()->EditorHandle);
        const platform::Point origin = platform::ClientToScreen(panel, {0, 0});
        const platform::Rect editor{origin.x, origin.y, origin.x + width, origin.y + height};
        pixels = ComposeMenuOverEditor(pixels, editor, menu, width, height);
    }
    return {std::move(pixels), width, height};
}

} // namespace varnel::host
