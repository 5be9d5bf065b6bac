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

}  // namespace

// `rgba` holds width × height straight-alpha pixels; the result toWidth × toHeight of them.
val reduce(const val& rgba, int width, int height, int toWidth, int toHeight, bool whiteMatte) {
    if (!validSize(width, height) || !validSize(toWidth, toHeight) || toWidth > width || toHeight > height) {
        return val::undefined();
    }
    const size_t sourceBytes = static_cast<size_t>(width) * height * 4;
    if (rgba["byteLength"].as<size_t>() != sourceBytes) return val::undefined();
    HeapBuffer<uint8_t> source;
    HeapBuffer<uint8_t> target;
    if (!takeIn(rgba, source) || !target.allocate(static_cast<size_t>(toWidth) * toHeight * 4)) return val::undefined();
    if (!reduceRgba(source.get(), {width, height}, target.get(), {toWidth, toHeight}, whiteMatte)) {
        return val::undefined();
    }
    source.release();
    return copyOut(target.get(), target.size());
}

// A smaller PNG of exactly the same pixels, or undefined when there is none. The file's copy goes once it is read.
val optimisePngFile(const val& png) {
    HeapBuffer<uint8_t> file;
    if (!takeIn(png, file)) return val::undefined();
    const size_t fileSize = file.size();
    std::optional<CanvasPng> read = readCanvasPng({file.get(), fileSize});
    file.release();
    if (!read) return val::undefined();
    std::optional<WrittenBytes> optimised = optimisePng(*read, fileSize);
    if (!optimised) return val::undefined();
    return copyOut(optimised->buffer.get(), optimised->size);
}

EMSCRIPTEN_BINDINGS(tessmora_pixels) {
    emscripten::function("reduce", &reduce);
    emscripten::function("optimisePng", &optimisePngFile);
}

}  // namespace tessmora::pixels
