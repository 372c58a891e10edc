/*
 * Exercises TQuickFont from its defaults to text measuring. Setters clamp their values, report
 * real changes through OnChange and, where glyphs are affected, mark the font as needing a new
 * binding; Handle() clears that mark. SetName turns a registered style, an installed family or a
 * file name into a path, and the registry and framework-font tests build on the same names. The
 * expected files are those of the Liberation and DejaVu fonts, which must be installed.
 */
#include "graphics/QuickFont.h"
#include "graphics/FontFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace varnel {
namespace {

TEST(QuickFontTest, DefaultsAndArialResolvesToAnInstalledFile) {
    TQuickFont font;
    EXPECT_EQ(font.Name(), "arial");
    EXPECT_EQ(font.Height(), 16.0f);
    EXPECT_EQ(font.Size(), 12.0f);
    EXPECT_EQ(font.Aspect(), 1.0f);
    EXPECT_EQ(font.Filter(), TQuickFontFilter::Default);
    EXPECT_EQ(font.Hinting(), TQuickFontHinting::Default);
    EXPECT_EQ(font.YSpacing(), 1.0);
    EXPECT_EQ(font.MaxXSpacing(), 8.0);
    EXPECT_EQ(font.Color(), TQuickFont::kNoColor);
    EXPECT_TRUE(std::filesystem::exists(font.Path())) << font.Path();
    // The requested name stays "arial" although the file found is that of Liberation Sans.
    EXPECT_NE(font.Path().find("LiberationSans-Regular"), std::string::npos) << font.Path();
}

TEST(QuickFontTest, HeightAndSizeLimits) {
    // A size is three quarters of a height, so size 12 gives 12 * 4 / 3 = 16. The sign is dropped,
    // and the height is then held between 1 and 1000: size -3 gives 4, height 2000 gives 1000 and
    // 0 gives 1.
    struct Case {
        bool size;
        float value;
        float height;
    } cases[] = {{true, 12, 16}, {false, 0, 1}, {false, -5, 5},       {false, 2000, 1000},
                 {true, -3, 4},  {true, 0, 1},  {false, 10.5f, 10.5f}};
    for (const auto& c : cases) {
        TQuickFont font;
        c.size ? font.SetSize(c.value) : font.SetHeight(c.value);
        EXPECT_EQ(font.Height(), c.height) << (c.size ? "size " : "height ") << c.value;
    }
}

TEST(QuickFontTest, WritersNotifyOnlyOnChange) {
    TQuickFont font;
    // Binds the font first, so that NeedsBinding() turning true later can be put down to a setter.
    font.Handle();
    ASSERT_FALSE(font.NeedsBinding());
    int changes = 0;
    font.OnChange = [&](TQuickFont&) { ++changes; };

    font.SetAspect(1.0f);
    font.SetHeight(16);
    font.SetYSpacing(1.0);
    font.SetFilter(TQuickFontFilter::Default);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(font.NeedsBinding());

    font.SetColor(0xFF);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(font.NeedsBinding()); // a colour needs no new glyphs

    font.SetAspect(1.5f);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(font.NeedsBinding());
    // Of these three calls just the offset alters anything, which takes the count from 2 to 3.
    font.SetAspect(1.5f);
    font.SetYOffset(2);
    font.SetWeightAspect(-1); // stored as 0, the current value
    EXPECT_EQ(font.WeightAspect(), 0.0f);
    EXPECT_EQ(changes, 3);
}

TEST(QuickFontTest, AssignCopiesEverything) {
    TQuickFont source;
    source.SetName("DejaVu Sans");
    source.SetHeight(21);
    source.SetWeight(0.5f);
    source.SetItalic(0.25f);
    source.SetYOffset(3);
    source.SetXSpacing(1.5);
    source.SetHinting(TQuickFontHinting::None);
    source.SetColor(0x123456);

    TQuickFont target;
    // Bound beforehand, so the mark checked below must come from Assign.
    target.Handle();
    int changes = 0;
    target.OnChange = [&](TQuickFont&) { ++changes; };
    target.Assign(source);
    // Many values differ, yet the whole copy is reported once.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(target.NeedsBinding());
    EXPECT_EQ(target.Name(), "DejaVu Sans");
    EXPECT_EQ(target.Path(), source.Path());
    EXPECT_EQ(target.Height(), 21.0f);
    EXPECT_EQ(target.Weight(), 0.5f);
    EXPECT_EQ(target.Italic(), 0.25f);
    EXPECT_EQ(target.YOffset(), 3.0);
    EXPECT_EQ(target.XSpacing(), 1.5);
    EXPECT_EQ(target.Hinting(), TQuickFontHinting::None);
    EXPECT_EQ(target.Color(), 0x123456);
}

TEST(QuickFontTest, SetNameResolution) {
    TQuickFont font;
    // Registered names are matched without regard to case. The font takes over the registered
    // spelling together with the height, weight and path.
    font.SetName("p_smallbold");
    const TQuickFont* named = FindNamedFont("P_SmallBold");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(font.Name(), "P_SmallBold");
    EXPECT_EQ(font.Height(), named->Height());
    EXPECT_EQ(font.Weight(), named->Weight());
    EXPECT_EQ(font.Path(), named->Path());

    ASSERT_FALSE(FontFolders().empty());
    font.SetName("nosuchfont");
    EXPECT_EQ(font.Name(), "nosuchfont");
    // An unknown name still gets a path, in the first font folder and with ".ttf" added. Folder
    // entries end in a separator, since the name is appended directly.
    EXPECT_EQ(font.Path(), FontFolders().front() + "nosuchfont.ttf");

    font.SetName("DejaVu Sans Bold"); // family and style from the installed fonts
    EXPECT_EQ(std::filesystem::path(font.Path()).filename(), "DejaVuSans-Bold.ttf");

    // A file name without a folder is looked for in every font folder.
    font.SetName("DejaVuSansMono.ttf");
    EXPECT_TRUE(std::filesystem::exists(font.Path())) << font.Path();
    EXPECT_EQ(std::filesystem::path(font.Path()).filename(), "DejaVuSansMono.ttf");

    // A name with a folder is taken as it stands, whether or not the file exists.
    font.SetName("/somewhere/else/font.otf");
    EXPECT_EQ(font.Path(), "/somewhere/else/font.otf");

    int changes = 0;
    font.OnChange = [&](TQuickFont&) { ++changes; };
    font.SetName("/somewhere/else/font.otf");
    EXPECT_EQ(changes, 0);
    // With the extension missing, ".ttf" is added; the name differs from the one held, so this
    // counts as a change.
    font.SetName("/somewhere/else/font");
    EXPECT_EQ(font.Path(), "/somewhere/else/font.ttf");
    EXPECT_EQ(changes, 1);
}

TEST(QuickFontTest, RegistryHoldsTheToolkitStyles) {
    for (const char* name :
         {"P_Small", "P_SmallBold", "P_Normal", "P_NormalBold", "P_NormalLight", "P_Glyphs"}) {
        const TQuickFont* font = FindNamedFont(name);
        ASSERT_NE(font, nullptr) << name;
        EXPECT_EQ(font->Name(), name);
        EXPECT_TRUE(std::filesystem::exists(font->Path())) << name << " " << font->Path();
    }
    // Has to precede the registration below, after which the name would be found.
    EXPECT_EQ(FindNamedFont("P_Huge"), nullptr);

    TQuickFont huge;
    huge.SetHeight(40);
    huge.Rename("P_Huge");
    RegisterNamedFont(huge);
    TQuickFont user;
    user.SetName("p_huge");
    EXPECT_EQ(user.Height(), 40.0f);
    huge.SetHeight(50);
    // Registering under an existing name replaces the entry. The lookup that follows therefore
    // yields 50, not the earlier 40.
    RegisterNamedFont(huge);
    user.SetName("P_HUGE");
    EXPECT_EQ(user.Height(), 50.0f);
}

TEST(QuickFontTest, AssignFromFrameworkFont) {
    // "MS Sans Serif" at height 9 or -8 maps to the small styles and at 12 to P_Normal, while
    // height 14 falls through to segoeui. Tahoma with the same numbers as the first row gives
    // P_Normal, and its flag adds no weight. The colour comes from the framework font even when a
    // registered style supplies the rest.
    struct Case {
        TFrameworkFont font;
        const char* name;
        float weight;
    } cases[] = {
        {{"MS Sans Serif", 9, 7, true, false, 0x00FF00}, "P_SmallBold", 0.4f},
        {{"MS Sans Serif", -8, 6, false, false, 0x00FF00}, "P_Small", 0.0f},
        {{"Tahoma", 9, 7, true, false, 0x00FF00}, "P_Normal", 0.0f},
        {{"MS Sans Serif", 12, 9, false, false, 0x00FF00}, "P_Normal", 0.0f},
        {{"Verdana", 16, 12, true, true, 0x00FF00}, "P_Normal", 0.0f},
        {{"MS Sans Serif", 14, 10, true, false, 0x00FF00}, "segoeui", 0.33333334f},
    };
    for (const auto& c : cases) {
        TQuickFont font;
        font.AssignFromTFont(c.font);
        EXPECT_EQ(font.Name(), c.name) << c.font.name << " " << c.font.height;
        EXPECT_EQ(font.Weight(), c.weight) << c.font.name << " " << c.font.height;
        EXPECT_EQ(font.Color(), 0x00FF00);
    }
    TQuickFont segoe;
    // In the segoeui case the height is carried over, and the second flag becomes a slant of 0.5.
    segoe.AssignFromTFont({"MS Sans Serif", 14, 10, true, true, 5});
    EXPECT_EQ(segoe.Height(), 14.0f);
    EXPECT_EQ(segoe.Italic(), 0.5f);
    EXPECT_TRUE(std::filesystem::exists(segoe.Path())) << segoe.Path();
}

TEST(QuickFontTest, MeasuringHelpers) {
    TQuickFont font;
    const auto one = font.TextExtentF(u"Cutoff");
    const auto two = font.TextExtentF(u"Cutoff Cutoff");
    EXPECT_GT(one.width, 20);
    // The space between the words makes the pair wider than two single words.
    EXPECT_GT(two.width, 2 * one.width);
    EXPECT_NEAR(one.height, font.HeightMetric(), 1e-9);
    EXPECT_EQ(font.TextExtentF(u"").width, 0);
    // Layout flags do not take part in measuring, the width is not wrapped and no ellipsis.
    using namespace textflags;
    const auto flagged =
        font.TextExtentF(u"Cutoff Cutoff", kRight | kVCentre | kEndEllipsis | kWordWrap | kSpread);
    EXPECT_EQ(flagged.width, two.width);
    EXPECT_EQ(flagged.height, two.height);
    const auto whole = font.TextExtent(u"Cutoff");
    // Whole-pixel extents round up, so that text fits into the measured width.
    EXPECT_EQ(whole.width, int(std::ceil(one.width)));

    font.SetHeight(32);
    EXPECT_NEAR(font.TextExtentF(u"Cutoff").width, 2 * one.width, 3);

    const double metric = font.HeightMetric();
    EXPECT_GT(metric, 32);
    EXPECT_LT(metric, 40);
    for (const double factor : {0.2, 0.4, 1.0}) {
        const int lineHeight = font.LineHeight(factor);
        // The line height always differs from the rounded metric by an odd number: a metric of 37
        // calls for an even line height. The test is for non-zero because the remainder of a
        // negative odd number is -1, as with factor 0.2, where the line is lower than the metric.
        EXPECT_EQ((lineHeight - int(std::nearbyint(metric))) % 2 != 0, true) << factor;
        // Factor 0.4 stands for one metric, since 2.5 * 0.4 = 1. The tolerance leaves room for
        // rounding and for the odd difference.
        EXPECT_NEAR(lineHeight, metric * 2.5 * factor, 1.5) << factor;
    }

    EXPECT_EQ(font.ItalicShift(), 0.0);
    font.SetItalic(0.5f);
    // Slanted text is shifted to the negative side, by less than a quarter of the metric.
    EXPECT_LT(font.ItalicShift(), -1.0);
    EXPECT_GT(font.ItalicShift(), -metric / 4);
}

TEST(QuickFontTest, GlyphFontSymbols) {
    TQuickFont glyphs;
    glyphs.SetName("P_Glyphs");
    // Index 2 is left out because it has no symbol and yields a blank, as checked at the end.
    for (const int index : {0, 1, 3, 9, 12}) {
        const char16_t symbol[] = {GlyphFontChar(index), 0};
        EXPECT_NE(symbol[0], u' ');
        EXPECT_GT(glyphs.TextExtentF(symbol).width, 4) << index;
    }
    EXPECT_EQ(GlyphFontChar(2), u' ');
}

} // namespace
} // namespace varnel
