// What the menu snapshot knows of the editor and of a workstation, on every system.
#include "MenuSnapshot.h"

#include "ModuleLoader.h"

#include <algorithm>
#include <array>

namespace varnel::host {

namespace {

constexpr std::int32_t kDisabled = 1;
constexpr std::int32_t kChecked = 2;

// Behind the editor and the menu where neither covers the picture: RGB 48, 48, 48.
constexpr std::uint8_t kBackdrop = 48;

} // namespace

// Each entry pairs a text with its flags, 0 being neither disabled nor checked; the list has
// plain, disabled and checked entries.
std::vector<std::pair<std::string, std::int32_t>> WorkstationMenuEntries() {
    return {{"Show automation", 0},
            {"Clear automation", kDisabled},
            {"MIDI learn", kChecked},
            {"Forget MIDI assignment", 0}};
}

// The tag is the index into the table, so the rows must stay in tag order. A row missing at the
// end would still compile and give a default point.
platform::Point DesignCentre(int tag) {
    static constexpr std::array<platform::Point, kMenuTags> kCentres = {{
        {256, 79},  // 0 Gain slider
        {227, 79},  // 1 Dry/Wet slider
        {84, 38},   // 2 Steps
        {148, 15},  // 3 Filter On/Off
        {156, 39},  // 4 Filter type
        {180, 101}, // 5 Filter Resonance
        {133, 101}, // 6 Filter Cutoff
        {156, 144}, // 7 Filter Position
        {84, 165},  // 8 Relation
        {84, 132},  // 9 Impact
        {84, 99},   // 10 Preserve
        {84, 198},  // 11 Amount
    }};
    // Checked before the cast, which would turn -1 into a huge index.
    if (tag < 0 || tag >= kMenuTags)
        throw UsageError("--menu " + std::to_string(tag) + " is no control's tag: 0.." +
                         std::to_string(kMenuTags - 1));
    return kCentres[static_cast<std::size_t>(tag)];
}

// The editor's picture and the result are packed BGR, three bytes a pixel, bottom row first and
// without row padding; the menu's pixels are 32-bit, top row first. The editor must hold width
// times height of its rectangle times 3 bytes. The size of the result comes back in width and
// height.
std::vector<std::uint8_t> ComposeMenuOverEditor(const std::vector<std::uint8_t>& editor,
                                                platform::Rect at, const MenuPicture& menu,
                                                int& width, int& height) {
    // The smallest rectangle around both: an editor at 0,0..300,200 and a menu at 250,150..400,320
    // give 400 by 320. A menu reaching left to -20 moves the origin there.
    const platform::Rect all{std::min(at.left, menu.bounds.left), std::min(at.top, menu.bounds.top),
                             std::max(at.right, menu.bounds.right),
                             std::max(at.bottom, menu.bounds.bottom)};
    width = all.Width();
    height = all.Height();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 3, kBackdrop);
    const auto put = [&](int x, int y, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
        // Takes coordinates shared by both rectangles and flips the rows: at height 320, the top
        // line lands in row 319.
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
    // Drawn after the editor, so the menu covers it where they overlap.
    for (int y = 0; y < menu.bounds.Height(); ++y)
        for (int x = 0; x < menu.bounds.Width(); ++x) {
            const std::uint32_t p = menu.pixels[static_cast<std::size_t>(y) * menu.bounds.Width() +
                                                static_cast<std::size_t>(x)];
            // The lowest byte is blue and the top byte is dropped: 0xFF112233 is stored as 0x33,
            // 0x22, 0x11.
            put(menu.bounds.left + x, menu.bounds.top + y, p & 0xFF, (p >> 8) & 0xFF,
                (p >> 16) & 0xFF);
        }
    return out;
}

} // namespace varnel::host
