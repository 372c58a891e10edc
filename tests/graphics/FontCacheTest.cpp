/*
 * Checks that the font cache hands out one shared font per file and settings, keeps rasterised
 * glyphs, and drops fonts on clean-up once nobody holds them. Each acquired pointer counts as a
 * holder. A missing file still yields a usable font.
 */
#include "graphics/FontCache.h"
#include "graphics/FontFiles.h"
#include "graphics/QuickFont.h"

#include <gtest/gtest.h>

namespace varnel {
namespace {

TEST(FontCacheTest, FontsAreSharedBySettingsAndGlyphsCached) {
    const std::string path = InstalledFontFile("Liberation Sans");
    ASSERT_FALSE(path.empty());
    TFontSettings settings;
    settings.height = 13;
    auto a = fontcache::AcquireFont(path, settings);
    auto b = fontcache::AcquireFont(path, settings);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    // Heights are compared as fractions: 13 and 13.5 make two fonts.
    settings.height = 13.5f;
    auto c = fontcache::AcquireFont(path, settings);
    EXPECT_NE(c, a);

    const size_t before = a->CachedGlyphs();
    const TGlyph& g = a->Glyph(U'W');
    EXPECT_EQ(&a->Glyph(U'W'), &g);
    EXPECT_EQ(a->CachedGlyphs(), before + 1);
    EXPECT_GT(g.advance, 8);
    EXPECT_EQ(g.coverage.size(), size_t(g.width) * g.height);
    EXPECT_GT(g.top, 7); // a capital stands about three quarters of the height tall
    EXPECT_NEAR(a->CapHeight(), 13 * 0.72, 1.0);
    EXPECT_GT(a->Ascent(), a->CapHeight());
    EXPECT_GT(a->Descent(), 1);

    const auto stats = fontcache::GetStats();
    EXPECT_GE(stats.fonts, 2u);
    EXPECT_GE(stats.glyphs, 1u);
    // Without this release, CleanUp would find every font from this test still held and the count
    // would not fall.
    c.reset();
    fontcache::CleanUp();
    EXPECT_LT(fontcache::GetStats().fonts, stats.fonts);
    EXPECT_EQ(fontcache::AcquireFont(path, TFontSettings{13}), a); // still held, still cached
}

TEST(FontCacheTest, MissingFileFallsBackToAnInstalledFont) {
    auto font = fontcache::AcquireFont("/no/such/folder/font.ttf", TFontSettings{});
    ASSERT_NE(font, nullptr);
    EXPECT_GT(font->Glyph(U'A').width, 0);
}

} // namespace
} // namespace varnel
