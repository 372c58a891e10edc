// quillon snapshot and quillon editor as a user runs them.
#include "CommandFixture.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace varnel::host {
namespace {

// Width and height are set only once the whole picture has been decoded, so a width of 0 means
// that it could not be read.
struct Png {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    std::vector<int> At(int x, int y) const {
        // Rows follow each other without padding, three bytes a pixel. In a picture 279 wide,
        // pixel (1, 1) starts at (279 + 1) * 3 = 840. Nothing checks the range: x and y must lie
        // inside the picture.
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

Png ReadPng(const std::string& path) {
    png_image image{};
    // libpng's simplified interface wants the version set and the other fields zero before the
    // first call.
    image.version = PNG_IMAGE_VERSION;
    Png result;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return result;
    // The header has been read by now, so the size is known. The format must be chosen before
    // PNG_IMAGE_SIZE, which works out the bytes from it; libpng then converts whatever the file
    // holds to plain RGB.
    image.format = PNG_FORMAT_RGB;
    result.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr))
        return result;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    return result;
}

// A user's own display settings ("Main PPI") must not change the pictures.
class SnapshotCommand : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
#ifndef _WIN32 // the settings are the registry's there, where the tests leave them alone
        // setenv copies the text, so the temporary string may end here. The last argument replaces
        // a value that the user's environment already has.
        setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
#endif
    }
};

TEST_F(SnapshotCommand, TheEditorGrowsWithThePixelsPerInch) {
    struct Case {
        const char* ppi;
        int width, height;
    };
    // The sizes are 279 x 220 scaled by ppi / 96 and rounded: 279 * 120 / 96 = 348.75 gives 349,
    // and 279 * 144 / 96 = 418.5 gives 419.
    for (const Case c : {Case{"96", 279, 220}, Case{"120", 349, 275}, Case{"144", 419, 330}}) {
        SCOPED_TRACE(c.ppi);
        const std::string out = OutPath(std::string("editor-") + c.ppi + ".png");
        const CommandResult result = Run({"snapshot", "-o", out, "--ppi", c.ppi});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // The report of what was written goes to the error stream, and standard output stays
        // empty.
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "wrote " + out + ": " + std::to_string(c.width) + " x " +
                                  std::to_string(c.height) + " pixels\n");
        const Png png = ReadPng(out);
        EXPECT_EQ(png.width, c.width);
        EXPECT_EQ(png.height, c.height);
        ASSERT_FALSE(png.rgb.empty());
        EXPECT_EQ(png.At(1, 1), (std::vector<int>{89, 90, 90})) << "the panel's colour";
        // The very last pixel has the panel's colour too, so the panel fills the picture to its
        // edge at each scale.
        EXPECT_EQ(png.At(c.width - 1, c.height - 1), (std::vector<int>{89, 90, 90}));
    }
}

TEST_F(SnapshotCommand, SettingsAndStatesMoveTheControlsBeforeThePicture) {
    const CommandResult state =
        Run({"state", "save", Path("post.state"), "--set", "Filter Position=post"});
    ASSERT_EQ(state.exitCode, 0) << state.err;
    const CommandResult result =
        Run({"snapshot", "-o", OutPath("a.png"), "--state", Path("post.state"), "--set", "Gain=40",
             "--set", "Filter Cutoff=0"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // 279 is the width at 96 pixels per inch, which applies when no --ppi is given.
    EXPECT_EQ(ReadPng(OutPath("a.png")).width, 279);
}

// The menu opens with its corner where the right click was, the control's centre, and the
// picture grows when the menu reaches beyond the editor.
TEST_F(SnapshotCommand, TheContextMenuShowsOverTheEditorWhereItOpened) {
    struct Case {
        const char* tag;
        const char* ppi;
        int x, y; // the control's centre on the editor
        bool beyondTheEditor;
    };
    const Case cases[] = {
        {"9", "96", 84, 132, false}, {"6", "144", 200, 152, true}, {"0", "96", 256, 79, true}};
    const std::vector<int> border{23, 24, 25}, background{191, 192, 193};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " at " + c.ppi);
        const std::string out = OutPath(std::string("menu-") + c.tag + "-" + c.ppi + ".png");
        const CommandResult result = Run({"snapshot", "-o", out, "--ppi", c.ppi, "--menu", c.tag});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const Png png = ReadPng(out);
        ASSERT_FALSE(png.rgb.empty());
        // Only the two densities in the table are told apart here; a case with another ppi needs
        // its own editor width.
        const int editorWidth = std::string(c.ppi) == "96" ? 279 : 419;
        EXPECT_EQ(png.width > editorWidth, c.beyondTheEditor) << png.width;
        EXPECT_EQ(png.At(1, 1), (std::vector<int>{89, 90, 90})) << "the editor";
        // Three steps along the diagonal from the corner: two border pixels, then the background.
        // The border stays two pixels wide at 144 ppi as well.
        EXPECT_EQ(png.At(c.x, c.y), border);
        EXPECT_EQ(png.At(c.x + 1, c.y + 1), border) << "two pixels wide";
        EXPECT_EQ(png.At(c.x + 2, c.y + 2), background) << "tinted neutral grey";
        // The host's entries below "Reset": dark text in the rows, pale for the disabled one.
        int dark = 0;
        // The count starts at the menu's corner, leaving out the editor above and to the left. The
        // border's red of 23 is below 60 as well, so it has to be excluded by its colour.
        for (int y = c.y; y < png.height; ++y)
            for (int x = c.x; x < png.width; ++x)
                dark += png.At(x, y)[0] < 60 && png.At(x, y) != border;
        EXPECT_GT(dark, 200) << "the captions";
        if (c.beyondTheEditor) {
            // The top right pixel lies right of the editor, since the picture is wider, and above
            // the menu, which starts at row c.y. Neither covers it, so the backdrop shows.
            EXPECT_EQ(png.At(png.width - 1, 0), (std::vector<int>{48, 48, 48})) << "the backdrop";
        }
    }
}

TEST_F(SnapshotCommand, BadInputIsAClearErrorAndWritesNothing) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char* message;
    };
    // Exit code 2 stands for a command line that is refused, such as a bad number or tag. Code 1
    // stands for a failure met in the work: a file that cannot be read or written, or a menu that
    // does not open.
    const Case cases[] = {
        {{"snapshot"}, 2, "no output given"},
        {{"snapshot", "-o", OutPath("a.png"), "--ppi", "50"}, 2, "--ppi 50 is outside 96..384"},
        {{"snapshot", "-o", OutPath("a.png"), "--ppi", "many"}, 2, "--ppi"},
        {{"snapshot", "-o", OutPath("a.png"), "--set", "Gain=1270"}, 2, "Gain"},
        {{"snapshot", "-o", OutPath("a.png"), "--state", Path("missing.state")}, 1, "missing"},
        {{"snapshot", "-o", Path("no/such/folder/a.png")}, 1, "cannot write"},
        {{"snapshot", "-o", OutPath("a.png"), "--menu", "12"}, 2, "no control's tag: 0..11"},
        // Relation derives Impact, whose knob is then disabled and opens no menu.
        {{"snapshot", "-o", OutPath("a.png"), "--set", "Relation=1", "--menu", "9"},
         1,
         "no context menu opened on the control with tag 9"},
    };
    for (const Case& c : cases) {
        // The last argument names the case, as it is mostly the one at fault.
        SCOPED_TRACE(c.arguments.back());
        const CommandResult result = Run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    // Checked once after all cases, since they share the output folder: a file left by any one of
    // them fails the test.
    EXPECT_TRUE(OutEntries().empty());
}

#ifndef _WIN32 // the editor needs X there
TEST_F(SnapshotCommand, TheEditorNeedsADisplay) {
    // An X program finds its display through this variable, so without it the editor must end with
    // an error and not open a window.
    unsetenv("DISPLAY");
    const CommandResult result = Run({"editor"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("no X display"), std::string::npos) << result.err;
}
#endif

} // namespace
} // namespace varnel::host
