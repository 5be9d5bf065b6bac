// The module's entries for the page's worker: typed arrays in, a new typed array or undefined out.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <optional>
#include <string>

#include "heap_buffer.h"
#include "png_optimiser.h"
#include "png_reader.h"
#include "resample.h"
#include "written_ahead.h"

namespace tessmora::pixels {

using emscripten::val;

namespace {

// One copy of the array into the module's memory, or false when the memory cannot grow that far. The module takes
// the bytes: the array's buffer is released as soon as they are copied (transferred to length 0, where the engine
// can), so that a large image is not held twice while the work goes on.
bool takeIn(const val& array, HeapBuffer<uint8_t>& into) {
    const auto length = array["byteLength"].as<size_t>();
    if (!into.allocate(length)) return false;
    val(emscripten::typed_memory_view(length, into.get())).call<void>("set", array);
    const val buffer = array["buffer"];
    if (buffer["transfer"].typeOf().as<std::string>() == "function") buffer.call<val>("transfer", 0);
    return true;
}

// slice() copies out of the module's memory before the buffer is freed.
val copyOut(const uint8_t* bytes, size_t length) {
    return val(emscripten::typed_memory_view(length, bytes)).call<val>("slice");
}

bool validSize(int width, int height) { return width >= 1 && height >= 1 && width <= 16384 && height <= 16384; }

// The one PNG written ahead of the canvas's, in this worker's instance of the module.
WrittenAhead ahead;

}  // namespace

// `rgba` holds the rows bandFirst to bandFirst + bandRows of an image of width × height straight-alpha pixels; the
// result is the rows firstRow to firstRow + rowCount of its reduction to toWidth × toHeight.
val reduce(const val& rgba, int width, int height, int bandFirst, int bandRows, int toWidth, int toHeight,
           bool whiteMatte, int firstRow, int rowCount) {
    if (!validSize(width, height) || !validSize(toWidth, toHeight) || toWidth > width || toHeight > height ||
        bandFirst < 0 || bandRows < 1 || bandRows > height - bandFirst || firstRow < 0 || rowCount < 1 ||
        rowCount > toHeight - firstRow) {
        return val::undefined();
    }
    if (rgba["byteLength"].as<size_t>() != static_cast<size_t>(width) * bandRows * 4) return val::undefined();
    HeapBuffer<uint8_t> source;
    HeapBuffer<uint8_t> target;
    if (!takeIn(rgba, source) || !target.allocate(static_cast<size_t>(toWidth) * rowCount * 4)) return val::undefined();
    if (!reduceRgba(source.get(), {width, height}, {bandFirst, bandRows}, target.get(), {toWidth, toHeight},
                    {firstRow, rowCount}, whiteMatte)) {
        return val::undefined();
    }
    source.release();
    return copyOut(target.get(), target.size());
}

// Writes `rgba` (width × height straight-alpha pixels, those just put on the canvas) ahead of the canvas's PNG;
// false when memory runs out.
bool writeAhead(const val& rgba, int width, int height) {
    if (!validSize(width, height)) return false;
    if (rgba["byteLength"].as<size_t>() != static_cast<size_t>(width) * height * 4) return false;
    HeapBuffer<uint8_t> pixels;
    if (!takeIn(rgba, pixels)) return false;
    return ahead.write(pixels.get(), static_cast<uint32_t>(width), static_cast<uint32_t>(height));
}

// A smaller PNG of exactly the same pixels as `png`, a canvas's, or undefined when there is none: what was written
// ahead where it holds those pixels. The file's copy goes once it is read.
val optimisePngFile(const val& png) {
    HeapBuffer<uint8_t> file;
    if (!takeIn(png, file)) return val::undefined();
    const size_t fileSize = file.size();
    std::optional<CanvasPng> read = readCanvasPng({file.get(), fileSize});
    file.release();
    if (!read) {
        ahead.forget();
        return val::undefined();
    }
    std::optional<WrittenBytes> optimised = ahead.fileFor(*read, fileSize);
    if (!optimised) return val::undefined();
    return copyOut(optimised->buffer.get(), optimised->size);
}

EMSCRIPTEN_BINDINGS(tessmora_pixels) {
    emscripten::function("reduce", &reduce);
    emscripten::function("writeAhead", &writeAhead);
    emscripten::function("optimisePng", &optimisePngFile);
}

}  // namespace tessmora::pixels
