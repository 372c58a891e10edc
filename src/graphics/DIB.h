#pragma once

#include "graphics/Rect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace varnel {

class TVectorContext;
class TQuickFont;

// Raised when pixel memory for a bitmap cannot be had; the message is "DIB cannot be made".
class EOutOfResources : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised by the temporary-bitmap pool for a bitmap it cannot hand out or take back.
class EInvalidDIB : public std::runtime_error {
public:
    EInvalidDIB() : std::runtime_error("Invalid DIB") {}
};

enum class DIBMemory { Section, MemoryOnly };

// How the shape routines store a colour into a pixel.
enum class PixelMode : int { Normal = 0, Add = 1, Subtract = 2, OneChannel = 3 };

// Whether an origin or clip change is passed on to the vector context as well.
enum class VectorSync { No, Yes };

// Which corners of a rounded frame or fill are rounded (the others stay square).
struct Corners {
    bool topLeft = true;
    bool topRight = true;
    bool bottomLeft = true;
    bool bottomRight = true;
};

// Pixel storage, shared between bitmaps until one of them changes its geometry.
struct TDIBSharedImage {
    int32_t bitCount = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    size_t size = 0;
    bool memoryOnly = false;
    std::vector<uint32_t> palette; // 2^bitCount entries for bit counts up to 8
    std::unique_ptr<uint8_t[]> bits;

    // Bytes per row: rows are padded to whole 32-bit words. In 64 bits, as a wide row's stride
    // does not fit the 32-bit field.
    static constexpr int64_t StrideFor(int32_t width, int32_t bitCount) {
        return (static_cast<int64_t>(width) * bitCount + 31) / 32 * 4;
    }
    // Throws EOutOfResources when the memory cannot be had.
    static std::shared_ptr<TDIBSharedImage> Make(int32_t width, int32_t height, int32_t bitCount,
                                                 DIBMemory memory);
    static std::shared_ptr<TDIBSharedImage> Empty();
};

// The 32-bit (or 24-bit) off-screen bitmap everything paints on. Pixels are blue, green, red,
// alpha in memory, rows top-down; colour channels are premultiplied by alpha where blended.
// Every coordinate given to a drawing operation is relative to the origin.
class TDIB {
public:
    static constexpr int32_t kPoolFreeMarker = 2147483647;

    TDIB();
    TDIB(int32_t width, int32_t height, int32_t bitCount = 32,
         DIBMemory memory = DIBMemory::Section);
    virtual ~TDIB();
    TDIB(const TDIB&) = delete;
    TDIB& operator=(const TDIB&) = delete;

    static std::unique_ptr<TDIB> CreateSized(int32_t width, int32_t height, int32_t bitCount = 32,
                                             DIBMemory memory = DIBMemory::Section);
    static std::unique_ptr<TDIB> CreateCopy(const TDIB& source, bool copyPixels);

    // Shares the other bitmap's pixels (until either changes its geometry).
    virtual void Assign(const TDIB& source);

    // Geometry. A size below 1 makes the bitmap empty; a new geometry drops the old pixels and
    // resets the clip to the whole bitmap.
    void SetSize(int32_t width, int32_t height, int32_t bitCount);
    // Always a fresh image of exactly this geometry and kind of memory.
    void Reallocate(int32_t width, int32_t height, int32_t bitCount, DIBMemory memory);
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    bool Empty() const { return width_ == 0 || height_ == 0; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t BitCount() const { return bitCount_; }
    int32_t BytesPerPixel() const { return bitCount_ / 8; }
    int32_t Stride() const { return stride_; }
    bool MemoryOnly() const { return image_->memoryOnly; }
    int32_t PixelsPerInch() const { return pixelsPerInch_; }
    const TDIBSharedImage& Image() const { return *image_; }
    bool SharesPixelsWith(const TDIB& other) const { return image_ == other.image_; }

    // Points drawing at caller-owned memory of this bitmap's geometry; null goes back to the
    // bitmap's own pixels.
    void UseExternalBits(uint8_t* bits);
    uint8_t* Bits() const { return externalBits_ ? externalBits_ : image_->bits.get(); }
    // Row y and pixel (x, y), relative to the origin.
    uint8_t* ScanLine(int32_t y) const { return PixelAddress(0, y); }
    uint8_t* PixelAddress(int32_t x, int32_t y) const;

    // Origin and clip.
    int32_t OriginX() const { return originX_; }
    int32_t OriginY() const { return originY_; }
    void MoveOrigin(int32_t dx, int32_t dy, VectorSync sync = VectorSync::No);
    void SetClipRect(const Rect& rect, VectorSync sync = VectorSync::No);
    const Rect& GetClipRect() const { return clip_; }
    bool IntersectClip(const Rect& rect, VectorSync sync = VectorSync::No);
    bool ClipIsEmpty() const { return clip_.Empty(); }
    bool ClipToRect(Rect& rect) const;
    bool RectVisible(const Rect& rect) const;
    void ResetClip();

    // Pixel write mode of the shape routines; channel is the byte (0 blue .. 3 alpha) that
    // PixelMode::OneChannel writes.
    void SetPixelMode(PixelMode mode, int channel = 3);
    PixelMode GetPixelMode() const { return pixelMode_; }

    // Copying and blending this bitmap's source rectangle onto a destination at (x, y).
    void CopyRect(TDIB& destination, int32_t x, int32_t y, const Rect& source) const;
    void BlendRect(TDIB& destination, int32_t x, int32_t y, const Rect& source,
                   int32_t alpha) const;
    void AlphaBlendRect(TDIB& destination, int32_t x, int32_t y, const Rect& source,
                        int32_t alpha) const;
    // Stretches the whole bitmap into rect of the destination, colour on colour: each
    // destination pixel takes the nearest source pixel, nothing is averaged. Depths convert
    // as in CopyRect.
    void Draw(TDIB& destination, const Rect& rect) const;

    // Shape routines on the pixels (colour is a pixel value, blue in the low byte).
    void FillRect(const Rect& rect, uint32_t colour, int32_t alpha = 256);
    void RectOutline(const Rect& rect, uint32_t colour, int32_t alpha, int32_t thickness);
    // A rectangle in fractional pixels; a pixel (x, y) covers x..x + 1, so border pixels take
    // the part of them that the rectangle covers. opacity 1 is full coverage.
    void FillRectF(float x1, float y1, float x2, float y2, uint32_t colour, float opacity = 1.0f);
    void FramedFill(const Rect& rect, uint32_t frameColour, uint32_t fillColour, int32_t alpha,
                    int32_t thickness);
    void Bevel(const Rect& rect, uint32_t light, uint32_t dark, int32_t alpha);
    void RoundedFrame(const Rect& rect, int32_t radius, int32_t thickness, uint32_t colour,
                      int32_t alpha, Corners corners = {});
    void FillRoundedRect(const Rect& rect, int32_t radius, uint32_t colour, int32_t alpha,
                         Corners corners = {});
    void Ring(float cx, float cy, float rIn, float rOut, uint32_t colour, float opacity = 1.0f);
    // trims: bits 8..15 pull the start in, bits 24..31 the end, in 255ths of the half width.
    void ThickLine(float x1, float y1, float x2, float y2, float halfWidth, uint32_t colour,
                   uint32_t trims = 0, float opacity = 1.0f);

    // The anti-aliased vector context on these pixels, created on first use.
    TVectorContext& VectorContext();
    bool HasVectorContext() const { return vector_ != nullptr; }
    void FreeVectorContext();
    void SyncVectorTransform();

    // Helpers on the vector context. Colours here are in stored order: red in the low byte.
    // The profile p bends the blend (0 is straight); the curve kind says how:
    //   0  power curve t^(2^p): a positive p holds on to the first colour longer;
    //   1  S-curve mixed in by |p| (up to 1): positive eases both ends, negative steepens them;
    //   2  glow, 1 - (1 - t)^(2^p): a positive p reaches the second colour sooner.
    // The table selector chooses which of the context's gradient tables is filled and used.
    void GradientColours(uint32_t colour1, uint32_t colour2, double profile = 0, int curve = 0,
                         int table = 0);
    void GradientColours3(uint32_t colour1, uint32_t colour2, uint32_t colour3, int split,
                          double profile1 = 0, double profile2 = 0, int curve = 0, int table = 0);
    void ColourRamp(uint32_t base, int startShift, int endShift, double profile = 0, int curve = 0,
                    int table = 0);
    void ScaleAbout(double x, double y, double scaleX, double scaleY, double moveX = 0,
                    double moveY = 0);
    void RotateAbout(double x, double y, double angle, double moveX = 0, double moveY = 0);
    void DiscWithRing(double cx, double cy, double radius, double ringWidth);

    // Text. colour is a pixel value with its own alpha in the top byte (blue low, so callers
    // pass 255 there for opaque text); alpha 256 or more is fully opaque. In a bounding-box
    // mode rect receives the box of the text. See textflags in QuickFont.h.
    void DrawText(TQuickFont& font, std::u16string_view text, TRectD& rect, uint32_t flags,
                  uint32_t colour, int32_t alpha);
    void DrawTextRect(TQuickFont& font, std::u16string_view text, Rect& rect, uint32_t flags,
                      uint32_t colour, int32_t alpha);

protected:
    void SetPixelsPerInch(int32_t pixelsPerInch) { pixelsPerInch_ = pixelsPerInch; }

private:
    void ReplaceImage(std::shared_ptr<TDIBSharedImage> image);
    void StoreCovered(uint8_t* p, uint32_t colour, int32_t a) const;
    void StoreCoveredModes(uint8_t* p, uint32_t colour, int32_t a) const;
    void StorePlain(uint8_t* p, uint32_t colour) const;
    template <class Store> void ForEachPixel(const Rect& rect, Store store);

    std::shared_ptr<TDIBSharedImage> image_;
    uint8_t* externalBits_ = nullptr;
    int32_t originX_ = 0;
    int32_t originY_ = 0;
    Rect clip_;
    int32_t bitCount_ = 0;
    int32_t stride_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    PixelMode pixelMode_ = PixelMode::Normal;
    int channel_ = 3;
    int32_t pixelsPerInch_ = 96;
    std::unique_ptr<TVectorContext> vector_;
};

// A bitmap holding a strip of equally wide images side by side.
class TDIBmp : public TDIB {
public:
    using TDIB::TDIB;

    void Assign(const TDIB& source) override;
    // Positive: the number of images; negative: minus the width of one image in pixels.
    int32_t ILCount() const { return ilCount_; }
    void SetILCount(int32_t count) { ilCount_ = count == 0 ? 1 : count; }
    int32_t ImageWidth() const;
    Rect ImageRect(int32_t index) const;
    // Rescales the strip (and an image width given in pixels) by new / old pixels per inch;
    // densities below 96 are ignored.
    void ChangeDensity(int32_t pixelsPerInch);

private:
    int32_t ilCount_ = 1;
};

// The process-wide pool of temporary bitmaps; it belongs to the window thread.
TDIB& AcquireTempDIB(int32_t width, int32_t height, DIBMemory memory = DIBMemory::Section);
void ReleaseTempDIB(TDIB& dib);

} // namespace varnel
