/*
 * Optimises one image in advance and gives up the result on the next request, matching or not. The
 * two members are either both set or both empty: write clears them first and stores them only
 * after both steps succeed.
 */
#include "written_ahead.h"

#include <utility>

namespace tessmora::pixels {

bool WrittenAhead::write(const uint8_t* rgba, uint32_t width, uint32_t height) {
    forget();
    std::optional<CanvasPng> pixels = canvasPngOf(rgba, width, height);
    if (!pixels) return false;
    std::optional<OptimisedImage> image = optimiseImage(*pixels, true);
    if (!image) return false;
    pixels_ = std::move(pixels);
    image_ = std::move(image);
    return true;
}

std::optional<WrittenBytes> WrittenAhead::fileFor(const CanvasPng& png, size_t fileSize) {
    std::optional<CanvasPng> pixels = std::exchange(pixels_, std::nullopt);
    std::optional<OptimisedImage> image = std::exchange(image_, std::nullopt);
    // Equal pixels are not enough for a grey layout, which also needs mayBeGrey to accept the new
    // PNG.
    const bool reusable =
        pixels && image && samePixels(*pixels, png) &&
        (mayBeGrey(png) || (image->layout.type != ColourType::grey && image->layout.type != ColourType::greyAlpha));
    pixels.reset();
    if (reusable) return writePng(png.width, png.height, *image, png.kept, fileSize);
    image.reset();
    return optimisePng(png, fileSize);
}

void WrittenAhead::forget() {
    pixels_.reset();
    image_.reset();
}

}  // namespace tessmora::pixels
