/*
 * Keeps a font file path with rendering settings, turns them into a cached font on demand, and
 * holds the registry of named styles. Setters change a field and mark the font dirty. The next
 * Handle call then fetches a matching font, and the measuring methods go through Handle, so a run
 * of changes costs one fetch. SetName copies a registered style when the name matches one and
 * otherwise resolves a font file. The registry is built on the first lookup, so building it must
 * not look up a style by name.
 */
#include "graphics/QuickFont.h"

#include "graphics/FontCache.h"
#include "graphics/FontFiles.h"
#include "graphics/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

namespace varnel {

namespace {

// Resolves a font name that is not a registered style to a file path.
std::string ResolveFontPath(std::string_view name) {
    std::string file(name);
    if (std::string installed = InstalledFontFile(name); !installed.empty()) {
        file = std::move(installed);
    }
    const size_t slash = file.find_last_of('/');
    const std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    // Only the part after the last slash is tested, so a dot in a folder name does not pass for an
    // extension: "/fonts.d/arial" still becomes "/fonts.d/arial.ttf".
    if (base.find('.') == std::string::npos) {
        file += ".ttf";
    }
    if (slash != std::string::npos) {
        return file;
    }
    const auto& folders = FontFolders();
    const std::string bare = file;
    // The first folder is both the first place tried and the answer when the file is found
    // nowhere, so the result may name a missing file. Folder and name are joined as they are, so
    // the folder strings must end in a separator.
    file = (folders.empty() ? std::string() : folders.front()) + bare;
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        // Searched from the back, so of the remaining folders the last one holding the file wins.
        // The error_code overload makes an unreadable folder count as a miss instead of throwing.
        for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
            if (std::filesystem::exists(*folder + bare, error)) {
                return *folder + bare;
            }
        }
    }
    return file;
}

std::vector<std::unique_ptr<TQuickFont>>& Registry();

} // namespace

TQuickFont::TQuickFont() : path_(ResolveFontPath(name_)) {}

// The copy shares the cached font and the dirty state, so copying a bound font needs no new fetch.
// OnChange is not copied: a listener stays with the object it was set on.
TQuickFont::TQuickFont(const TQuickFont& other)
    : name_(other.name_), path_(other.path_), settings_(other.settings_),
      xSpacing_(other.xSpacing_), ySpacing_(other.ySpacing_), maxXSpacing_(other.maxXSpacing_),
      yOffset_(other.yOffset_), color_(other.color_), dirty_(other.dirty_), handle_(other.handle_) {
}

TQuickFont& TQuickFont::operator=(const TQuickFont& other) {
    Assign(other);
    return *this;
}

TQuickFont::~TQuickFont() = default;

void TQuickFont::Changed() {
    // Set before the callback runs, so a listener that calls Handle or measures text already gets
    // the new font.
    dirty_ = true;
    if (OnChange) {
        OnChange(*this);
    }
}

template <class T> void TQuickFont::Store(T& field, T value) {
    if (field != value) {
        field = value;
        Changed();
    }
}

// Copies everything but OnChange and the handle, which is fetched again later. Unlike the setters
// it compares nothing, so OnChange fires once even when both fonts are equal; only self-assignment
// is silent.
void TQuickFont::Assign(const TQuickFont& other) {
    if (&other == this) {
        return;
    }
    name_ = other.name_;
    path_ = other.path_;
    settings_ = other.settings_;
    xSpacing_ = other.xSpacing_;
    ySpacing_ = other.ySpacing_;
    maxXSpacing_ = other.maxXSpacing_;
    yOffset_ = other.yOffset_;
    color_ = other.color_;
    Changed();
}

void TQuickFont::SetName(std::string_view name) {
    if (const TQuickFont* named = FindNamedFont(name); named != nullptr && named != this) {
        Assign(*named);
        return;
    }
    SetFile(name);
}

void TQuickFont::SetFile(std::string_view name) {
    std::string path = ResolveFontPath(name);
    name_ = std::string(name);
    if (path != path_) {
        path_ = std::move(path);
        Changed();
    }
}

void TQuickFont::SetHeight(float height) {
    Store(settings_.height, std::clamp(std::abs(height), 1.0f, 1000.0f));
}
void TQuickFont::SetSize(float size) {
    SetHeight(size * 4.0f / 3.0f);
}
void TQuickFont::SetAspect(float aspect) {
    Store(settings_.aspect, aspect);
}
void TQuickFont::SetWeight(float weight) {
    Store(settings_.weight, weight);
}
void TQuickFont::SetWeightAspect(float weightAspect) {
    Store(settings_.weightAspect, std::max(weightAspect, 0.0f));
}
void TQuickFont::SetItalic(float italic) {
    Store(settings_.italic, italic);
}
void TQuickFont::SetSharpness(float sharpness) {
    Store(settings_.sharpness, sharpness);
}
void TQuickFont::SetFilter(TQuickFontFilter filter) {
    Store(settings_.filter, filter);
}
void TQuickFont::SetHinting(TQuickFontHinting hinting) {
    Store(settings_.hinting, hinting);
}
void TQuickFont::SetXSpacing(double spacing) {
    Store(xSpacing_, spacing);
}
void TQuickFont::SetYSpacing(double spacing) {
    Store(ySpacing_, spacing);
}
void TQuickFont::SetMaxXSpacing(double spacing) {
    Store(maxXSpacing_, spacing);
}
void TQuickFont::SetYOffset(double offset) {
    Store(yOffset_, offset);
}

void TQuickFont::SetColor(int32_t color) {
    if (color_ != color) {
        color_ = color;
        if (OnChange) {
            OnChange(*this);
        }
    }
}

void TQuickFont::AssignFromTFont(const TFrameworkFont& font) {
    // Back to the defaults first, so that no weight, slant or spacing from earlier use survives.
    // The listener stays, and may be called several times before this method ends.
    Assign(TQuickFont());
    SetName(font.name);
    SetSize(float(font.size));
    // A framework font may state only its size; a zero height then keeps that.
    if (font.height != 0) {
        SetHeight(float(std::abs(font.height)));
    }
    if (font.bold) {
        SetWeight(0.33333334f);
    } else {
        SetAspect(0.96f);
    }
    if (font.italic) {
        SetItalic(0.5f);
    }
    // Read before a style is chosen, because SetName on a registered style replaces every setting,
    // the height included. Tahoma passes over the small styles and gets P_Normal at any height.
    const int h = static_cast<int>(std::lround(Height()));
    const std::string_view name = font.name;
    const bool tahoma = EqualsIgnoreCase(name, "Tahoma");
    if (h == 9 && font.bold && !tahoma) {
        SetName("P_SmallBold");
    } else if (!tahoma && h <= 10) {
        SetName("P_Small");
    } else if ((!tahoma && h <= 12) || !EqualsIgnoreCase(name, "MS Sans Serif")) {
        SetName("P_Normal");
    } else if (font.bold && h <= 12 && !EqualsIgnoreCase(name, "Arial")) {
        SetName("P_NormalBold");
    } else {
        if (!EqualsIgnoreCase(name, "Segoe UI")) {
            SetName("segoeui");
        }
        if (h == 10) {
            SetHeight(9);
        } else if (h == 12) {
            SetHeight(13);
        }
    }
    // Comes last because the Assign behind SetName also overwrites the colour.
    SetColor(font.color);
}

TCachedFont* TQuickFont::Handle() {
    if (dirty_) {
        handle_.reset();
        handle_ = fontcache::AcquireFont(path_, settings_);
        // Cleared even when no font came back, so a failed load is not retried on every call but
        // only after the next change.
        dirty_ = false;
    }
    return handle_.get();
}

TQuickFont::ExtentF TQuickFont::TextExtentF(std::u16string_view text, uint32_t flags) {
    using namespace textflags;
    TCachedFont* font = Handle();
    if (font == nullptr) {
        return {};
    }
    if ((flags & kBoundingBoxModes) == 0) {
        // Neither box bit is set here, so adding works like a bitwise or. Dropping the layout bits
        // below keeps alignment and wrapping from affecting the measured box.
        flags += kBoundingBox;
    }
    flags = (flags & ~kLayoutBits) | kMeasure;
    TTextJob job;
    job.rect = {0, 0, 1048576, 1048576};
    job.text = text;
    job.flags = flags;
    job.xSpacing = xSpacing_;
    job.ySpacing = ySpacing_;
    job.maxXSpacing = maxXSpacing_;
    const TRectD box = RenderText(*font, job);
    return {box.Width(), box.Height()};
}

TQuickFont::Extent TQuickFont::TextExtent(std::u16string_view text, uint32_t flags) {
    const ExtentF e = TextExtentF(text, flags);
    // Rounded up, so that a box sized from it holds the text without an ellipsis.
    return {static_cast<int32_t>(std::ceil(e.width - 1e-6)),
            static_cast<int32_t>(std::ceil(e.height - 1e-6))};
}

double TQuickFont::HeightMetric() {
    const TCachedFont* font = Handle();
    return font == nullptr ? 0.0 : double(font->Ascent()) + font->Descent();
}

int32_t TQuickFont::LineHeight(double factor) {
    const double metric = HeightMetric();
    const auto a = static_cast<int32_t>(std::nearbyint(metric));
    // The "| 1" makes the distance added to the rounded metric odd. With a metric of 12 and a
    // factor of 1, 30 - 12 = 18 becomes 19 and the result is 31. Without a font the result is 1,
    // not 0.
    return a + ((static_cast<int32_t>(std::nearbyint(metric * 2.5 * factor)) - a) | 1);
}

double TQuickFont::ItalicShift() {
    if (settings_.italic == 0) {
        return 0;
    }
    // The sign is opposite to the slant: a metric of 12 and an italic of 0.5 give about -1.04.
    return -HeightMetric() * std::tan(double(settings_.italic)) / (2 * std::numbers::pi);
}

namespace {

// SetFile rather than SetName, since SetName would enter Registry again while its static is still
// being initialised. Rename comes last because SetFile stores the file name as the font's name.
std::unique_ptr<TQuickFont> MakeStyle(const char* name, const char* file, float height,
                                      float weight) {
    auto font = std::make_unique<TQuickFont>();
    font->SetFile(file);
    font->SetHeight(height);
    font->SetWeight(weight);
    font->Rename(name);
    return font;
}

// The toolkit's named styles, made on first use and kept until the module unloads.
std::vector<std::unique_ptr<TQuickFont>>& Registry() {
    static std::vector<std::unique_ptr<TQuickFont>> registry = [] {
        std::vector<std::unique_ptr<TQuickFont>> styles;
        styles.push_back(MakeStyle("P_Small", "arial", 10, 0));
        styles.push_back(MakeStyle("P_SmallBold", "arial", 8, 0.4f));
        styles.push_back(MakeStyle("P_Normal", "arial", 12, 0));
        styles.push_back(MakeStyle("P_NormalBold", "arial", 12, 0.4f));
        styles.push_back(MakeStyle("P_NormalLight", "arial", 12, -0.12f));
        styles.push_back(MakeStyle("P_Glyphs", "DejaVu Sans", 14, 0));
        return styles;
    }();
    return registry;
}

} // namespace

void TQuickFont::Rename(std::string_view name) {
    name_ = std::string(name);
}

const TQuickFont* FindNamedFont(std::string_view name) {
    // The registry holds pointers, so a font returned here stays at its address when later
    // registrations make the vector grow.
    for (const auto& font : Registry()) {
        if (EqualsIgnoreCase(font->Name(), name)) {
            return font.get();
        }
    }
    return nullptr;
}

void RegisterNamedFont(const TQuickFont& font) {
    auto& registry = Registry();
    for (auto& existing : registry) {
        if (EqualsIgnoreCase(existing->Name(), font.Name())) {
            // Overwritten in place, so pointers already handed out by FindNamedFont remain valid
            // and show the new settings.
            existing->Assign(font);
            return;
        }
    }
    registry.push_back(std::make_unique<TQuickFont>(font));
}

char16_t GlyphFontChar(int index) {
    switch (index) {
    case 0:
        return u'\u25B8';
    case 1:
        return u'\u2713';
    case 3:
        return u'\u2630';
    case 9:
        return u'\u25CF';
    case 12:
        return u'\u2714';
    default:
        return u' ';
    }
}

} // namespace varnel
