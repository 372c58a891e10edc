/*
 * Keeps a bitmap's storage and geometry, and the origin and clip that drawing goes through. Pixels
 * live in a TDIBSharedImage that several bitmaps can hold at once; each bitmap caches the image's
 * geometry, and ReplaceImage swaps the image and renews that cache, the clip and the vector
 * context together. Origin and clip belong to the bitmap, not to the image. TDIBmp adds the
 * division of a strip into images and its rescaling to another density.
 */
#include "graphics/DIB.h"

#include "graphics/VectorContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace varnel {

namespace {

// Larger images than this are refused outright rather than risking an overflowing size.
constexpr int64_t kMaxImageBytes = int64_t{1} << 31;

std::vector<uint32_t> DefaultPalette(int32_t bitCount) {
    if (bitCount > 8) {
        return {};
    }
    const int entries = 1 << bitCount;
    std::vector<uint32_t> palette(entries);
    for (int i = 0; i < entries; ++i) {
        const uint32_t grey = static_cast<uint32_t>(i * 255 / (entries - 1));
        palette[i] = 0xFF000000u | grey << 16 | grey << 8 | grey;
    }
    return palette;
}

} // namespace

std::shared_ptr<TDIBSharedImage> TDIBSharedImage::Make(int32_t width, int32_t height,
                                                       int32_t bitCount, DIBMemory memory) {
    auto image = std::make_shared<TDIBSharedImage>();
    image->bitCount = bitCount;
    image->width = std::max(width, 1);
    image->height = std::max(height, 1);
    // Checked before the stride is narrowed to its 32-bit field: a wrapped stride would give a
    // tiny buffer that the next fill overruns.
    const int64_t stride = StrideFor(image->width, bitCount);
    const int64_t bytes = stride * image->height;
    if (stride > std::numeric_limits<int32_t>::max() || bytes > kMaxImageBytes) {
        throw EOutOfResources("DIB cannot be made");
    }
    image->stride = static_cast<int32_t>(stride);
    image->size = static_cast<size_t>(bytes);
    image->memoryOnly = memory == DIBMemory::MemoryOnly;
    image->palette = DefaultPalette(bitCount);
    image->bits.reset(new (std::nothrow) uint8_t[image->size]());
    if (!image->bits) {
        throw EOutOfResources("DIB cannot be made");
    }
    return image;
}

std::shared_ptr<TDIBSharedImage> TDIBSharedImage::Empty() {
    // One image without pixels stands behind default-made and emptied bitmaps, so image_ can be
    // read without a null test. It is shared, so nothing may write to it.
    static const auto empty = std::make_shared<TDIBSharedImage>();
    return empty;
}

TDIB::TDIB() : image_(TDIBSharedImage::Empty()) {}

TDIB::TDIB(int32_t width, int32_t height, int32_t bitCount, DIBMemory memory) : TDIB() {
    ReplaceImage(TDIBSharedImage::Make(width, height, bitCount, memory));
}

// Defined here because DIB.h only declares TVectorContext, and vector_ needs its full type to
// delete it.
TDIB::~TDIB() = default;

std::unique_ptr<TDIB> TDIB::CreateSized(int32_t width, int32_t height, int32_t bitCount,
                                        DIBMemory memory) {
    return std::make_unique<TDIB>(width, height, bitCount, memory);
}

std::unique_ptr<TDIB> TDIB::CreateCopy(const TDIB& source, bool copyPixels) {
    if (source.Empty()) {
        return std::make_unique<TDIB>();
    }
    auto copy = CreateSized(source.width_, source.height_, source.bitCount_,
                            source.MemoryOnly() ? DIBMemory::MemoryOnly : DIBMemory::Section);
    if (copyPixels) {
        std::memcpy(copy->Bits(), source.Bits(), source.image_->size);
    }
    return copy;
}

void TDIB::Assign(const TDIB& source) {
    if (&source == this) {
        return;
    }
    // Passes on the image alone: the source's external bits, origin, clip and density stay behind.
    // From now on, drawing into the image through one bitmap shows in the other.
    ReplaceImage(source.image_);
}

// External bits are dropped, as their buffer was laid out for the old geometry. The cached sizes
// must be set before ResetClip reads them, and the vector context must be attached anew because
// its old pixels may have been freed with the previous image. The origin is kept.
void TDIB::ReplaceImage(std::shared_ptr<TDIBSharedImage> image) {
    image_ = std::move(image);
    externalBits_ = nullptr;
    bitCount_ = image_->bitCount;
    width_ = image_->width;
    height_ = image_->height;
    stride_ = image_->stride;
    ResetClip();
    if (vector_) {
        vector_->Attach(Bits(), width_, height_, stride_);
        SetClipRect(clip_, VectorSync::Yes);
    }
}

void TDIB::SetSize(int32_t width, int32_t height, int32_t bitCount) {
    if (width < 1 || height < 1) {
        if (!Empty()) {
            ReplaceImage(TDIBSharedImage::Empty());
        }
        return;
    }
    // An unchanged geometry is a no-op that keeps pixels, clip and external bits; Reallocate is
    // the way to get blank pixels.
    if (width == width_ && height == height_ && bitCount == bitCount_) {
        return;
    }
    auto image = TDIBSharedImage::Make(width, height, bitCount,
                                       MemoryOnly() ? DIBMemory::MemoryOnly : DIBMemory::Section);
    if (!image_->palette.empty() && image_->bitCount == bitCount) {
        image->palette = image_->palette;
    }
    ReplaceImage(std::move(image));
}

void TDIB::Reallocate(int32_t width, int32_t height, int32_t bitCount, DIBMemory memory) {
    ReplaceImage(TDIBSharedImage::Make(width, height, bitCount, memory));
}

// An empty bitmap starts at 8 bits and one row, so SetWidth(100) followed by SetHeight(50) ends at
// 100 by 50.
void TDIB::SetWidth(int32_t width) {
    SetSize(width, std::max(height_, 1), Empty() ? 8 : bitCount_);
}

void TDIB::SetHeight(int32_t height) {
    SetSize(std::max(width_, 1), height, Empty() ? 8 : bitCount_);
}

void TDIB::UseExternalBits(uint8_t* bits) {
    externalBits_ = bits;
    if (vector_) {
        vector_->Attach(Bits(), width_, height_, stride_);
    }
}

// With origin (10, 5), a stride of 400 and 32 bits, pixel (2, 1) lies at 6 * 400 + 12 * 4 = 2448.
uint8_t* TDIB::PixelAddress(int32_t x, int32_t y) const {
    // Computed in integers so that an address outside the pixels is only formed, never wraps.
    const intptr_t offset = static_cast<intptr_t>(originY_ + y) * stride_ +
                            static_cast<intptr_t>(originX_ + x) * BytesPerPixel();
    return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(Bits()) + offset);
}

void TDIB::MoveOrigin(int32_t dx, int32_t dy, VectorSync sync) {
    originX_ += dx;
    originY_ += dy;
    // The clip keeps covering the same pixels; the pool's free marker is left as it is.
    if (clip_.left != kPoolFreeMarker) {
        // Moving the origin 10 to the right turns a clip of 0..100 into -10..90, the same pixels.
        // The vector context's clip box is in bitmap pixels and needs no change.
        clip_ = clip_.Offset(-dx, -dy);
    }
    if (sync == VectorSync::Yes) {
        SyncVectorTransform();
    }
}

void TDIB::SetClipRect(const Rect& rect, VectorSync sync) {
    // Stored as given, not cut to the bitmap: copies limit the destination by this rectangle
    // alone, so it must stay within the pixels.
    clip_ = rect;
    if (sync == VectorSync::Yes && vector_) {
        const Rect box = clip_.Offset(originX_, originY_);
        vector_->ClipBox(box.left, box.top, box.right, box.bottom);
    }
}

bool TDIB::IntersectClip(const Rect& rect, VectorSync sync) {
    SetClipRect(Intersect(rect, clip_), sync);
    return !clip_.Empty();
}

bool TDIB::ClipToRect(Rect& rect) const {
    rect = Intersect(rect, clip_);
    return !rect.Empty();
}

bool TDIB::RectVisible(const Rect& rect) const {
    return !Intersect(rect, clip_).Empty();
}

void TDIB::ResetClip() {
    clip_ = {-originX_, -originY_, width_ - originX_, height_ - originY_};
}

void TDIB::SetPixelMode(PixelMode mode, int channel) {
    pixelMode_ = mode;
    channel_ = std::clamp(channel, 0, 3);
}

// The context is created late, so it has to catch up on the clip and origin set before. A default
// density of 192 gives 128 and an adjustment of 1.5; a default of 144 gives 96 and none.
TVectorContext& TDIB::VectorContext() {
    if (!vector_) {
        vector_ = std::make_unique<TVectorContext>();
        const int density = TVectorContext::DefaultDensity() * 2 / 3;
        if (density > 96) {
            vector_->SetResolutionAdjust(192.0 / density);
        }
        vector_->Attach(Bits(), width_, height_, stride_);
        SetClipRect(clip_, VectorSync::Yes);
        SyncVectorTransform();
    }
    return *vector_;
}

void TDIB::FreeVectorContext() {
    vector_.reset();
}

void TDIB::SyncVectorTransform() {
    if (vector_) {
        // Discards whatever transformation a caller had set; only the origin's shift remains.
        vector_->ResetTransformations();
        vector_->Translate(originX_, originY_);
    }
}

void TDIBmp::Assign(const TDIB& source) {
    TDIB::Assign(source);
    if (const auto* strip = dynamic_cast<const TDIBmp*>(&source)) {
        ilCount_ = strip->ilCount_;
    }
}

// Adding 0.49999997 before rounding to nearest rounds up but leaves whole results alone: 100
// pixels in 3 images give 33.83, so 34, while 99 pixels give 33.
int32_t TDIBmp::ImageWidth() const {
    if (ilCount_ > 0) {
        return static_cast<int32_t>(
            std::nearbyint(static_cast<double>(Width()) / ilCount_ + 0.49999997));
    }
    return -ilCount_;
}

Rect TDIBmp::ImageRect(int32_t index) const {
    int32_t left = 0;
    if (index > 0 && ilCount_ > 0) {
        // Taken from the index and the full width, so rounding does not add up from image to
        // image: image 2 of 3 in 100 pixels starts at 66.67, rounded up to 67.
        left = static_cast<int32_t>(
            std::nearbyint(static_cast<double>(index) * Width() / ilCount_ + 0.49999997));
    } else if (index > 0) {
        // A negative count is the width of one image, so the images simply follow each other.
        left = index * -ilCount_;
    }
    return {left, 0, left + ImageWidth(), Height()};
}

void TDIBmp::ChangeDensity(int32_t pixelsPerInch) {
    const int32_t old = PixelsPerInch();
    if (pixelsPerInch < 96 || pixelsPerInch == old) {
        return;
    }
    SetPixelsPerInch(pixelsPerInch);
    if (Empty() || BytesPerPixel() < 3) {
        return;
    }
    const double factor = double(pixelsPerInch) / old;
    const auto scaled = [&](int32_t v) {
        return std::max(1, static_cast<int32_t>(std::nearbyint(v * factor)));
    };
    // Bilinear resampling of the pixel centres; premultiplied channels interpolate as they are.
    const TDIB source(Width(), Height(), BitCount());
    std::memcpy(source.Bits(), Bits(), Image().size);
    const int32_t w = scaled(Width());
    const int32_t h = scaled(Height());
    Reallocate(w, h, source.BitCount(),
               source.MemoryOnly() ? DIBMemory::MemoryOnly : DIBMemory::Section);
    const int bytes = BytesPerPixel();
    const auto sample = [&](int32_t x, int32_t y, int c) {
        x = std::clamp(x, 0, source.Width() - 1);
        y = std::clamp(y, 0, source.Height() - 1);
        return double(source.Bits()[y * source.Stride() + x * bytes + c]);
    };
    for (int32_t y = 0; y < h; ++y) {
        // Going from 96 to 144, pixel 0 maps to 0.5 / 1.5 - 0.5 = -0.17. floor gives -1, with a
        // weight of 0.83 for pixel 0; sample clamps -1 to the edge, so the border pixel simply
        // repeats.
        const double sy = (y + 0.5) / factor - 0.5;
        const auto y0 = static_cast<int32_t>(std::floor(sy));
        const double fy = sy - y0;
        for (int32_t x = 0; x < w; ++x) {
            const double sx = (x + 0.5) / factor - 0.5;
            const auto x0 = static_cast<int32_t>(std::floor(sx));
            const double fx = sx - x0;
            uint8_t* p =
                Bits() + static_cast<size_t>(y) * Stride() + static_cast<size_t>(x) * bytes;
            for (int c = 0; c < bytes; ++c) {
                const double top = sample(x0, y0, c) * (1 - fx) + sample(x0 + 1, y0, c) * fx;
                const double bottom =
                    sample(x0, y0 + 1, c) * (1 - fx) + sample(x0 + 1, y0 + 1, c) * fx;
                p[c] = static_cast<uint8_t>(std::lround(top * (1 - fy) + bottom * fy));
            }
        }
    }
    if (ilCount_ < 0) {
        ilCount_ = -scaled(-ilCount_);
    }
}

} // namespace varnel
