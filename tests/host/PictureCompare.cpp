// Compares two pictures of the editor at 96 pixels per inch (the Linux module's and the DLL's)
// at known pixels away from text, where fonts of two systems could differ: the panel, the bevel
// plates, and the pointers, thumbs and lamps that the Windows stage's settings move away from
// their defaults, so that an editor which had not taken or shown the settings yet fails.
// Also counts the pixels that differ anywhere, for the reader.
//
// With --menu X,Y the pictures show a context menu with its corner at X,Y (where the right click
// was), the editor's menu with the four entries of quillon's workstation: the known pixels under
// it give way to the menu's border, its face beside the captions and the backdrop beyond the
// editor.
//
// Usage: picture_compare [--menu X,Y] EXPECTED.png ACTUAL.png; exits 1 when a known pixel
// differs.
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    const unsigned char* At(int x, int y) const {
        return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    }
};

bool Read(const char* path, Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
        return false;
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr))
        return false;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    return true;
}

struct Known {
    int x, y;
    const char* what;
};

constexpr int kEditorWidth = 279;

constexpr Known kKnown[] = {
    {1, 1, "panel, top left"},
    {278, 219, "panel, bottom right"},
    {4, 60, "panel between the groups"},
    {60, 5, "squarize bevel plate"},
    {150, 60, "filter bevel plate"},
    {200, 180, "title bevel plate"},
    {270, 150, "slider bevel plate"},
    {140, 200, "title plate's inner face"},
    {174, 12, "filter lamp"},
    {227, 78, "mix slider's thumb"},
    {256, 105, "gain slider's thumb"},
    {119, 105, "cutoff knob's pointer"},
    {191, 110, "resonance knob's pointer"},
    {79, 141, "impact knob's pointer"},
    {79, 207, "amount knob's pointer"},
    {121, 142, "pre lamp"},
    {164, 142, "post lamp"},
};

// The menu's size at 96 pixels per inch, and pixels relative to its corner.
constexpr int kMenuWidth = 150;
constexpr int kMenuHeight = 83;
constexpr Known kMenuKnown[] = {
    {0, 0, "menu's border, top left"},
    {1, 1, "menu's border, second pixel"},
    {2, 2, "menu's face, top left"},
    {kMenuWidth - 1, kMenuHeight - 1, "menu's border, bottom right"},
    {kMenuWidth - 2, kMenuHeight - 2, "menu's border, bottom right, second pixel"},
    {130, 10, "menu's face beside Reset"},
    {142, 70, "menu's face beside the last entry"},
    {130, 78, "menu's face below the last entry"},
    {10, 40, "menu's face before a caption"},
};

} // namespace

int main(int argc, char** argv) {
    bool menu = false;
    int menuX = 0, menuY = 0;
    if (argc == 5 && std::string(argv[1]) == "--menu" &&
        std::sscanf(argv[2], "%d,%d", &menuX, &menuY) == 2) {
        menu = true;
        argv += 2;
        argc -= 2;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: picture_compare [--menu X,Y] EXPECTED.png ACTUAL.png\n");
        return 2;
    }
    std::vector<Known> known;
    for (const Known& k : kKnown) {
        if (!menu || k.x < menuX || k.x >= menuX + kMenuWidth || k.y < menuY ||
            k.y >= menuY + kMenuHeight)
            known.push_back(k);
    }
    if (menu) {
        for (const Known& k : kMenuKnown)
            known.push_back({menuX + k.x, menuY + k.y, k.what});
        // Right of the editor, above the menu that reaches beyond it.
        if (menuX + kMenuWidth > kEditorWidth)
            known.push_back({menuX + kMenuWidth - 1, 0, "backdrop beyond the editor"});
    }
    Picture expected, actual;
    for (const auto& [path, picture] : {std::pair{argv[1], &expected}, {argv[2], &actual}}) {
        if (!Read(path, *picture)) {
            std::fprintf(stderr, "picture_compare: cannot read %s\n", path);
            return 2;
        }
    }
    if (expected.width != actual.width || expected.height != actual.height) {
        std::printf("sizes differ: %d x %d and %d x %d\n", expected.width, expected.height,
                    actual.width, actual.height);
        return 1;
    }
    int failed = 0;
    for (const Known& k : known) {
        if (k.x >= expected.width || k.y >= expected.height) {
            std::printf("%s (%d, %d) lies outside the picture\n", k.what, k.x, k.y);
            ++failed;
            continue;
        }
        const unsigned char* e = expected.At(k.x, k.y);
        const unsigned char* a = actual.At(k.x, k.y);
        if (e[0] != a[0] || e[1] != a[1] || e[2] != a[2]) {
            std::printf("%s (%d, %d): %d %d %d expected, %d %d %d found\n", k.what, k.x, k.y, e[0],
                        e[1], e[2], a[0], a[1], a[2]);
            ++failed;
        }
    }
    long differing = 0;
    for (std::size_t i = 0; i < expected.rgb.size(); i += 3)
        differing += expected.rgb[i] != actual.rgb[i] || expected.rgb[i + 1] != actual.rgb[i + 1] ||
                     expected.rgb[i + 2] != actual.rgb[i + 2];
    const int count = static_cast<int>(known.size());
    std::printf("%d of %d known pixels equal; %ld of %d pixels differ in all\n", count - failed,
                count, differing, expected.width * expected.height);
    return failed == 0 ? 0 : 1;
}
