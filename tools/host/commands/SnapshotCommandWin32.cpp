// The Windows snapshot: the module runs its own copy of the runtime on the system's clock, which
// the host cannot advance, so the editor (and the menu) is given real time until its picture
// stops changing.
#include "SnapshotCommand.h"

#include "EditorSession.h"
#include "HostSystem.h"
#include "MenuSnapshot.h"
#include "Reporter.h"
#include "StateCommand.h"

#include "WindowsApi.h"

#include <chrono>

namespace varnel::host {

namespace {

// Glides and fades take well under a second; a picture after this long is taken anyway.
constexpr std::chrono::milliseconds kSettleLimit{10000};
constexpr std::chrono::milliseconds kLook{100};
// Pictures alike over this many looks in a row: nothing moves any more, even on a machine so
// busy that a frame comes late.
constexpr int kStillLooks = 5;

// Runs the thread's windows, the module's included, for a while.
void RunFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    for (auto now = std::chrono::steady_clock::now(); now < end;
         now = std::chrono::steady_clock::now()) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(wait.count()) + 1,
                                  QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

bool Settle(const EditorSession& session, std::vector<std::uint8_t>& pixels, int& width,
            int& height) {
    int still = 0;
    for (auto waited = std::chrono::milliseconds(0); waited < kSettleLimit; waited += kLook) {
        RunFor(kLook);
        std::vector<std::uint8_t> now = session.Picture(width, height);
        still = now == pixels ? still + 1 : 0;
        pixels = std::move(now);
        if (still >= kStillLooks)
            return true;
    }
    return false;
}

} // namespace

EditorPicture TakeEditorPicture(const SnapshotOptions& options, Reporter& reporter) {
    EditorSession::ChooseBackend("win32");
    // The module's runtime reads it when it starts, in place of the display's.
    SetEnvironment("VARNEL_PPI", std::to_string(options.ppi).c_str());

    EditorSession session(options.modulePath);
    session.Host().SetMenuEntries(WorkstationMenuEntries());
    session.Show();
    ApplyStateAndSettings(session.Plug(), session.Catalog(), options.stateFile, options.parameters,
                          reporter);
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels = session.Picture(width, height);
    if (!Settle(session, pixels, width, height))
        reporter.Warn("the editor's animations did not settle within " +
                      std::to_string(kSettleLimit.count() / 1000) +
                      " s; the picture shows them running");
    if (options.menuTag) {
        const MenuPicture menu =
            CaptureContextMenu(session, *options.menuTag, static_cast<int>(kSettleLimit.count()));
        if (!menu.settled)
            reporter.Warn("the menu's animations did not settle within " +
                          std::to_string(kSettleLimit.count() / 1000) +
                          " s; the picture shows them running");
        POINT origin{0, 0};
        ClientToScreen(reinterpret_cast<HWND>(session.Plug().Raw()->EditorHandle), &origin);
        const platform::Rect editor{origin.x, origin.y, origin.x + width, origin.y + height};
        pixels = ComposeMenuOverEditor(pixels, editor, menu, width, height);
    }
    return {std::move(pixels), width, height};
}

} // namespace varnel::host
