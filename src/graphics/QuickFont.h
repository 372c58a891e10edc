#pragma once

#include "graphics/FontSettings.h"
#include "graphics/Rect.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace varnel {

class TCachedFont;

// A framework font as AssignFromTFont reads it.
struct TFrameworkFont {
    std::string name;
    int32_t height = 0; // pixels; the framework may give it negative
    int32_t size = 0;   // points
    bool bold = false;
    bool italic = false;
    int32_t color = -1;
};

// Text flags of DrawText and TextExtent.
namespace textflags {
constexpr uint32_t kRight = 1;
constexpr uint32_t kCentre = 2;
constexpr uint32_t kVCentreBit = 8;
constexpr uint32_t kBottom = 16;
constexpr uint32_t kVCentre = 24;
constexpr uint32_t kCentreOnCapitals = 32;
constexpr uint32_t kEndEllipsis = 64;
constexpr uint32_t kPathEllipsis = 256;
constexpr uint32_t kWordWrap = 2048;
constexpr uint32_t kSpread = 8192;
constexpr uint32_t kLabelBase = 32768;
constexpr uint32_t kClip = 262144;
constexpr uint32_t kMeasure = 524288;
constexpr uint32_t kBoundingBox = 1048576;
constexpr uint32_t kBoundingBoxClipTop = 2097152;
constexpr uint32_t kBoundingBoxModes = kBoundingBox | kBoundingBoxClipTop;
constexpr uint32_t kKeepInside = 33554432;
// What TextExtent leaves out: alignment, ellipsis, wrap and spread.
constexpr uint32_t kLayoutBits = 11771;
} // namespace textflags

// A font file plus rendering settings, as the controls carry it. Writers store a new value
// only when it differs, then mark the font for re-binding and fire OnChange (the colour fires
// OnChange without re-binding).
class TQuickFont {
public:
    static constexpr int32_t kNoColor = -1;

    TQuickFont();
    TQuickFont(const TQuickFont& other);
    TQuickFont& operator=(const TQuickFont& other);
    ~TQuickFont();

    void Assign(const TQuickFont& other);
    void AssignFromTFont(const TFrameworkFont& font);

    const std::string& Name() const { return name_; }
    const std::string& Path() const { return path_; }
    void SetName(std::string_view name);
    // Resolves the name as a font file (installed fonts, extension, folders) without looking
    // at the named styles.
    void SetFile(std::string_view name);
    // Stores a name without resolving any file: what a named style is registered under.
    void Rename(std::string_view name);

    float Height() const { return settings_.height; }
    void SetHeight(float height);
    float Size() const { return settings_.height * 3.0f / 4.0f; }
    void SetSize(float size);
    float Aspect() const { return settings_.aspect; }
    void SetAspect(float aspect);
    float Weight() const { return settings_.weight; }
    void SetWeight(float weight);
    float WeightAspect() const { return settings_.weightAspect; }
    void SetWeightAspect(float weightAspect);
    float Italic() const { return settings_.italic; }
    void SetItalic(float italic);
    float Sharpness() const { return settings_.sharpness; }
    void SetSharpness(float sharpness);
    TQuickFontFilter Filter() const { return settings_.filter; }
    void SetFilter(TQuickFontFilter filter);
    TQuickFontHinting Hinting() const { return settings_.hinting; }
    void SetHinting(TQuickFontHinting hinting);
    double XSpacing() const { return xSpacing_; }
    void SetXSpacing(double spacing);
    double YSpacing() const { return ySpacing_; }
    void SetYSpacing(double spacing);
    double MaxXSpacing() const { return maxXSpacing_; }
    void SetMaxXSpacing(double spacing);
    double YOffset() const { return yOffset_; }
    void SetYOffset(double offset);
    int32_t Color() const { return color_; }
    void SetColor(int32_t color);

    std::function<void(TQuickFont&)> OnChange;

    // Measuring. Both measure the text's box inside a 2^20 pixel square.
    struct Extent {
        int32_t width = 0;
        int32_t height = 0;
    };
    struct ExtentF {
        double width = 0;
        double height = 0;
    };
    Extent TextExtent(std::u16string_view text, uint32_t flags = 0);
    ExtentF TextExtentF(std::u16string_view text, uint32_t flags = 0);
    // Height metric: the font's ascent plus descent in pixels.
    double HeightMetric();
    int32_t LineHeight(double factor);
    double ItalicShift();

    // The cached font for the current settings, bound anew after a change; null when no font
    // can be loaded at all.
    TCachedFont* Handle();
    bool NeedsBinding() const { return dirty_; }

private:
    void Changed();
    template <class T> void Store(T& field, T value);

    std::string name_ = "arial";
    std::string path_;
    TFontSettings settings_;
    double xSpacing_ = 0;
    double ySpacing_ = 1.0;
    double maxXSpacing_ = 8.0;
    double yOffset_ = 0;
    int32_t color_ = kNoColor;
    bool dirty_ = true;
    std::shared_ptr<TCachedFont> handle_;
};

// The registry of named fonts ("P_Small", "P_SmallBold", "P_Normal", "P_NormalBold",
// "P_NormalLight" and the glyph font "P_Glyphs" from the start). Names compare
// case-insensitively; registering a name again replaces its settings.
const TQuickFont* FindNamedFont(std::string_view name);
void RegisterNamedFont(const TQuickFont& font);

// The glyph font's symbols by the toolkit's glyph index: 0 submenu arrow, 1 check mark,
// 3 drag handle, 9 radio dot, 12 check beside an image. Other indexes give a space.
char16_t GlyphFontChar(int index);

} // namespace varnel
