/*
 * Turns UTF-16 text into placed lines, returns their box and, when there are pixels, blends the
 * glyphs onto them. RenderText drives it all: the text is decoded, split and wrapped into lines,
 * shortened if asked, aligned, shifted inside the rectangle and finally drawn glyph by glyph.
 * Measuring and drawing share the whole layout, so the box describes what is drawn. That holds
 * only while the pen in the drawing loop advances by the same sum as the width calculation.
 */
#include "graphics/TextLayout.h"

#include "graphics/FontCache.h"
#include "graphics/PixelAccess.h"
#include "graphics/QuickFont.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace varnel {

namespace {

using namespace textflags;

// A surrogate pair becomes one code point: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
// A surrogate without its partner passes through as its own value.
std::u32string Decode(std::u16string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            out += 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// Splits, measures and shortens lines against the width of the job's rectangle. It keeps
// references to the font and the job, so both must outlive it.
class Layout {
public:
    Layout(TCachedFont& font, const TTextJob& job) : font_(font), job_(job) {
        // Fonts without the single ellipsis character fall back to three full stops.
        if (font.HasGlyph(0x2026)) {
            ellipsis_ = U"\u2026";
        }
    }

    // Spacing goes between characters, not after the last: three glyphs of advance 10 with spacing
    // 1, extra 2 and no kerning measure 30 + 2 × 3 = 36.
    double Width(const std::u32string& s, double extra = 0) const {
        double w = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            w += font_.Glyph(s[i]).advance;
            if (i + 1 < s.size()) {
                w += font_.Kerning(s[i], s[i + 1]) + job_.xSpacing + extra;
            }
        }
        return w;
    }

    std::vector<std::u32string> Lines(const std::u32string& text) const {
        std::vector<std::u32string> lines;
        std::u32string paragraph;
        for (const char32_t c : text) {
            // Only the line feed ends a paragraph. Carriage returns are dropped, so a CR LF pair
            // breaks once.
            if (c == U'\n') {
                Wrap(paragraph, lines);
                paragraph.clear();
            } else if (c != U'\r') {
                paragraph += c;
            }
        }
        // The last paragraph has no line feed to trigger its wrapping. In a rectangle of
        // non-negative width, empty text therefore still gives one empty line.
        Wrap(paragraph, lines);
        return lines;
    }

    void Shorten(std::u32string& line) const {
        const double room = job_.rect.Width();
        if (Width(line) <= room) {
            return;
        }
        // Path shortening wins when both ellipsis flags are set.
        if (job_.flags & kPathEllipsis) {
            // Keep the start and the end, dropping characters from the middle.
            for (size_t keep = line.size(); keep-- > 0;) {
                // The start gets the odd character: keeping 5 of "abcdefghij" leaves "abc", the
                // ellipsis and "ij". At zero kept characters the ellipsis stands alone, even if it
                // is too wide.
                const size_t head = (keep + 1) / 2;
                const std::u32string candidate =
                    line.substr(0, head) + ellipsis_ + line.substr(line.size() - (keep - head));
                if (Width(candidate) <= room || keep == 0) {
                    line = candidate;
                    return;
                }
            }
        } else {
            while (!line.empty()) {
                line.pop_back();
                // Spaces before the cut go too, so the ellipsis sits against a word: "ab cd" tries
                // "ab c", then "ab".
                while (!line.empty() && line.back() == U' ') {
                    line.pop_back();
                }
                if (Width(line + ellipsis_) <= room) {
                    break;
                }
            }
            line += ellipsis_;
        }
    }

private:
    // Greedy wrapping: each line takes as much as fits, then falls back to its last space. With
    // 10-wide characters and room for 35, "aa bb" stops at the first "b" (width 40), goes back to
    // the space and gives "aa" and "bb".
    void Wrap(const std::u32string& paragraph, std::vector<std::u32string>& lines) const {
        const double room = job_.rect.Width();
        if (!(job_.flags & kWordWrap) || Width(paragraph) <= room) {
            lines.push_back(paragraph);
            return;
        }
        size_t start = 0;
        while (start < paragraph.size()) {
            size_t end = start + 1; // at least one character per line
            size_t lastBreak = std::u32string::npos;
            while (end < paragraph.size()) {
                if (paragraph[end] == U' ') {
                    lastBreak = end;
                }
                // A space beyond the edge does not end the line, because trailing spaces are
                // stripped below anyway.
                if (Width(paragraph.substr(start, end + 1 - start)) > room &&
                    paragraph[end] != U' ') {
                    break;
                }
                ++end;
            }
            // Without a space to go back to, a long word is cut between characters. When the
            // paragraph's end was reached, the rest is taken whole.
            if (end < paragraph.size() && lastBreak != std::u32string::npos) {
                end = lastBreak;
            }
            std::u32string line = paragraph.substr(start, end - start);
            while (!line.empty() && line.back() == U' ') {
                line.pop_back();
            }
            lines.push_back(std::move(line));
            start = end;
            // Skipping the spaces at the break keeps the next line from starting with them.
            while (start < paragraph.size() && paragraph[start] == U' ') {
                ++start;
            }
        }
    }

    TCachedFont& font_;
    const TTextJob& job_;
    std::u32string ellipsis_ = U"...";
};

// Blends a coverage image at (x0, y0) towards a colour, with strength 0..256 on top of the
// coverage.
void Composite(const TTextJob& job, const uint8_t* coverage, int width, int height, int x0, int y0,
               uint32_t colour, int strength) {
    // Only the part inside the drawable area is visited, so glyphs may hang over any edge.
    const int left = std::max(x0, 0);
    const int top = std::max(y0, 0);
    const int right = std::min(x0 + width, job.width);
    const int bottom = std::min(y0 + height, job.height);
    if (left >= right || top >= bottom || strength <= 0) {
        return;
    }
    // Premultiplied over with a straight colour is a blend towards it at full alpha.
    const uint32_t target = colour | 0xFF000000u;
    for (int y = top; y < bottom; ++y) {
        // Coverage rows are tightly packed. With x0 at -3 the first visible pixel reads column 3
        // of its row.
        const uint8_t* cov = coverage + (y - y0) * width + (left - x0);
        uint8_t* p = job.pixels + static_cast<ptrdiff_t>(y) * job.stride + left * 4;
        for (int x = left; x < right; ++x, ++cov, p += 4) {
            if (*cov == 0) {
                continue;
            }
            // Rounds to a weight of 0..256: full coverage at strength 256 gives (65280 + 127) /
            // 255 = 256, and coverage 128 gives 129.
            const auto w = static_cast<uint32_t>((*cov * strength + 127) / 255);
            pixel::Store32(p, pixel::Mix(pixel::Load32(p), target, w));
        }
    }
}

void DrawGlyph(const TTextJob& job, TQuickFontFilter filter, const TGlyph& g, int penX,
               int baseline) {
    const int colourAlpha = static_cast<int>(job.colour >> 24);
    // The job's alpha and the colour's own alpha multiply: 128 and 128 give 64, while 256 and 255
    // give the full 256.
    const int strength = std::min(job.alpha, 256) * colourAlpha / 255; // 0..256
    const int x0 = penX + g.left;
    const int y0 = baseline - g.top;
    switch (filter) {
    case TQuickFontFilter::LightShadow:
    case TQuickFontFilter::StrongShadow: {
        const int shadow = filter == TQuickFontFilter::LightShadow ? 90 : 180;
        // The shadow is black, one pixel right and down, and is laid before the glyph so that the
        // glyph covers it.
        Composite(job, g.coverage.data(), g.width, g.height, x0 + 1, y0 + 1, 0,
                  strength * shadow / 256);
        break;
    }
    case TQuickFontFilter::Glow:
    case TQuickFontFilter::OutGlow:
        // The halo is a separate image with its own size and offsets, blended at half strength in
        // the text colour or in black.
        Composite(job, g.halo.data(), g.haloWidth, g.haloHeight, penX + g.haloLeft,
                  baseline - g.haloTop, filter == TQuickFontFilter::Glow ? job.colour : 0,
                  strength / 2);
        break;
    default:
        break;
    }
    Composite(job, g.coverage.data(), g.width, g.height, x0, y0, job.colour, strength);
}

} // namespace

TRectD RenderText(TCachedFont& font, const TTextJob& job) {
    Layout layout(font, job);
    std::vector<std::u32string> lines = layout.Lines(Decode(job.text));
    const uint32_t flags = job.flags;
    if (flags & (kEndEllipsis | kPathEllipsis)) {
        for (auto& line : lines) {
            layout.Shorten(line);
        }
    }

    const TRectD& r = job.rect;
    const double ascent = font.Ascent();
    const double lineBox = ascent + font.Descent();
    const double lineHeight = lineBox * job.ySpacing;
    const double blockHeight = double(lines.size() - 1) * lineHeight + lineBox;
    double top = r.top;
    if (flags & kCentreOnCapitals) {
        const double band = double(lines.size() - 1) * lineHeight + font.CapHeight();
        // Centres the span from the first line's capital tops to the last baseline. For height 30,
        // ascent 12 and capitals 9 high, one line starts at 10.5 - 3 = 7.5, so its capitals fill
        // 10.5 to 19.5.
        top = r.top + (r.Height() - band) / 2 - (ascent - font.CapHeight());
    } else if (flags & kVCentreBit) {
        top = r.top + (r.Height() - blockHeight) / 2;
    } else if (flags & kBottom) {
        top = r.bottom - blockHeight;
    }

    struct Placed {
        double x;
        double width;
        double extra;
    };
    std::vector<Placed> placed;
    placed.reserve(lines.size());
    for (const auto& line : lines) {
        double extra = 0;
        double width = layout.Width(line);
        if ((flags & kSpread) && line.size() > 1 && width < r.Width()) {
            // Slack is shared among the gaps up to the limit: 20 spare over 4 gaps adds 5 each. If
            // the limit leaves slack, the alignment below places the line.
            extra = std::min(job.maxXSpacing, (r.Width() - width) / double(line.size() - 1));
            width = layout.Width(line, extra);
        }
        double x = r.left;
        if (flags & kRight) {
            x = r.right - width;
        } else if (flags & kCentre) {
            x = r.left + (r.Width() - width) / 2;
        }
        placed.push_back({x, width, extra});
    }

    TRectD box{placed[0].x, top, placed[0].x + placed[0].width, top + blockHeight};
    for (const auto& p : placed) {
        box.left = std::min(box.left, p.x);
        box.right = std::max(box.right, p.x + p.width);
    }
    if (flags & kKeepInside) {
        double dx = 0;
        double dy = 0;
        if (box.right > r.right) {
            dx = r.right - box.right;
        }
        // The left edge is checked last and so wins for oversized text: a box from -10 to 120 in 0
        // to 100 ends up at 0 to 130. The top wins in the same way.
        if (box.left + dx < r.left) {
            dx = r.left - box.left;
        }
        if (box.bottom > r.bottom) {
            dy = r.bottom - box.bottom;
        }
        if (box.top + dy < r.top) {
            dy = r.top - box.top;
        }
        box = {box.left + dx, box.top + dy, box.right + dx, box.bottom + dy};
        for (auto& p : placed) {
            p.x += dx;
        }
        top += dy;
    }

    const bool draw = job.pixels != nullptr && job.alpha > 0 && (job.colour >> 24) != 0 &&
                      !(flags & kMeasure) && job.width > 0 && job.height > 0;
    if (draw) {
        for (size_t i = 0; i < lines.size(); ++i) {
            const int baseline =
                static_cast<int>(std::lround(top + double(i) * lineHeight + ascent));
            double pen = placed[i].x;
            const auto& line = lines[i];
            for (size_t j = 0; j < line.size(); ++j) {
                const TGlyph& g = font.Glyph(line[j]);
                // The pen stays fractional and only the glyph's position is rounded, so errors
                // don't add up: advances of 7.4 draw at 0, 7 and 15.
                DrawGlyph(job, font.Filter(), g, static_cast<int>(std::lround(pen)), baseline);
                pen += g.advance;
                if (j + 1 < line.size()) {
                    pen += font.Kerning(line[j], line[j + 1]) + job.xSpacing + placed[i].extra;
                }
            }
        }
    }
    return box;
}

} // namespace varnel
