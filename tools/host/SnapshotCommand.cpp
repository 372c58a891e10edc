/*
 * Takes a PNG picture of the module's editor on the headless backend, with a parameter's context
 * menu drawn over it on request. WriteSnapshot picks the backend and resolution, shows the editor,
 * applies state and settings, and lets the animations run out before it copies the pixels. Compose
 * then merges the editor and menu pictures, which differ in pixel format and row order.
 */
#include "SnapshotCommand.h"

#include "EditorSession.h"
#include "MenuSnapshot.h"
#include "Messages.h"
#include "PngFile.h"
#include "platform/FrameClock.h"
#include "platform/Headless.h"
#include "platform/Runtime.h"
#include "platform/Window.h"

#include <algorithm>

namespace varnel::host {

namespace {

// Glides and fades take well under a second; a picture after this long is taken anyway.
constexpr int kSettleLimitMs = 10000;

// Holds the frame clock for a scope and pairs each acquire with one release; a copy would release
// it a second time.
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
    // A tick interval of zero would never advance the loop, so 16 ms stands in. With that step the
    // count is checked at 0, 16, 32 and so on up to 10000 ms.
    const int step = clock->TickInterval() > 0 ? clock->TickInterval() : 16;
    for (int elapsed = 0; elapsed <= kSettleLimitMs; elapsed += step) {
        platform::PumpMessages();
        if (clock->CallbackCount() <= idleCallbacks)
            return true;
        platform::headless::AdvanceClock(step);
    }
    return false;
}

// Behind the editor and the menu where neither covers the picture: RGB 48, 48, 48.
constexpr std::uint8_t kBackdrop = 48;

// The editor's picture (24-bit, bottom-up) with the menu's window (32-bit, top-down) drawn over
// it, both at their places on the screen; the picture grows to hold both.
std::vector<std::uint8_t> Compose(const std::vector<std::uint8_t>& editor, platform::Rect at,
                                  const MenuPicture& menu, int& width, int& height) {
    // The smallest rectangle around both. An editor at 100,100 to 379,320 and a menu at 300,250 to
    // 450,400 give 100,100 to 450,400, a picture of 350 x 300.
    const platform::Rect all{std::min(at.left, menu.bounds.left), std::min(at.top, menu.bounds.top),
                             std::max(at.right, menu.bounds.right),
                             std::max(at.bottom, menu.bounds.bottom)};
    width = all.Width();
    height = all.Height();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 3, kBackdrop);
    // Takes screen coordinates and writes blue, green, red into a bottom-up picture without row
    // padding. In a 350 x 300 picture the top row is stored as row 299, at byte 313950. There is
    // no range check; the enclosing rectangle keeps both windows inside.
    const auto put = [&](int x, int y, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
        const std::size_t i = (static_cast<std::size_t>(height - 1 - (y - all.top)) * width +
                               static_cast<std::size_t>(x - all.left)) *
                              3;
        out[i] = b;
        out[i + 1] = g;
        out[i + 2] = r;
    };
    for (int y = 0; y < at.Height(); ++y)
        for (int x = 0; x < at.Width(); ++x) {
            const std::size_t i =
                (static_cast<std::size_t>(at.Height() - 1 - y) * at.Width() + x) * 3;
            put(at.left + x, at.top + y, editor[i], editor[i + 1], editor[i + 2]);
        }
    // Drawn second, so the menu wins where the two overlap. The top byte of a pixel is ignored:
    // 0x00FF8040 gives blue 0x40, green 0x80 and red 0xFF.
    for (int y = 0; y < menu.bounds.Height(); ++y)
        for (int x = 0; x < menu.bounds.Width(); ++x) {
            const std::uint32_t p = menu.pixels[static_cast<std::size_t>(y) * menu.bounds.Width() +
                                                static_cast<std::size_t>(x)];
            put(menu.bounds.left + x, menu.bounds.top + y, p & 0xFF, (p >> 8) & 0xFF,
                (p >> 16) & 0xFF);
        }
    return out;
}

} // namespace

PictureSize WriteSnapshot(const SnapshotOptions& options, Messages& messages) {
    if (options.output.empty())
        throw UsageError("no output given: -o FILE.png");
    if (options.ppi < kMinPpi || options.ppi > kMaxPpi)
        throw UsageError("--ppi " + std::to_string(options.ppi) + " is outside " +
                         std::to_string(kMinPpi) + ".." + std::to_string(kMaxPpi));
    // Backend and resolution are set before the session exists, so that the editor is created
    // under them.
    EditorSession::ChooseBackend("headless");
    platform::headless::SetPixelsPerInch(options.ppi);

    if (options.menuTag)
        DesignCentre(*options.menuTag); // a bad tag is refused before anything runs
    EditorSession session(options.modulePath, messages);
    session.Host().SetMenuEntries(WorkstationMenuEntries());
    session.Show();
    // Counted after the editor is shown but before Apply, whose changes may start animations.
    // Settle waits for the count to fall back to this number.
    const int idle = FrameClockRef()->CallbackCount();
    session.Apply(options.stateFile, options.settings, options.scale, options.range);
    if (!Settle(idle))
        messages.Warn("the editor's animations did not settle within " +
                      std::to_string(kSettleLimitMs / 1000) + " s; the picture shows them running");
    int width = 0, height = 0;
    // Copied before the menu is opened; the menu is captured separately and merged below.
    std::vector<std::uint8_t> pixels = session.Picture(width, height);
    if (options.menuTag) {
        const MenuPicture menu = CaptureContextMenu(session, *options.menuTag, kSettleLimitMs);
        if (!menu.settled)
            messages.Warn("the menu's animations did not settle within " +
                          std::to_string(kSettleLimitMs / 1000) +
                          " s; the picture shows them running");
        const auto panel = static_cast<platform::WindowHandle>(session.Plug().Raw()->EditorHandle);
        const platform::Point origin = platform::ClientToScreen(panel, {0, 0});
        // Uses the editor's own size, so it must be built before Compose overwrites width and
        // height with those of the merged picture.
        const platform::Rect editor{origin.x, origin.y, origin.x + width, origin.y + height};
        pixels = Compose(pixels, editor, menu, width, height);
    }
    WritePicturePng(options.output, pixels.data(), width, height);
    return {width, height};
}

} // namespace varnel::host
