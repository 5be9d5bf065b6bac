// The encoder module's entries: RGBA pixels in, a complete WebP file out, through libwebp's advanced interface.
#include "src/webp/encode.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace tessmora::webp {

using emscripten::val;

namespace {

struct FreeDeleter {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
};

// Owns a picture and its writer so that every return path frees both.
struct EncodeSession {
    WebPPicture picture{};
    WebPMemoryWriter writer{};
    bool pictureReady = false;

    EncodeSession() { WebPMemoryWriterInit(&writer); }
    ~EncodeSession() {
        if (pictureReady) WebPPictureFree(&picture);
        WebPMemoryWriterClear(&writer);
    }
    EncodeSession(const EncodeSession&) = delete;
    EncodeSession& operator=(const EncodeSession&) = delete;
};

int imageHint(const WebPConfig& config) { return config.image_hint; }
void setImageHint(WebPConfig& config, int hint) { config.image_hint = static_cast<WebPImageHint>(hint); }

}  // namespace

// Returns a new Uint8Array with the encoded file, or undefined when libwebp refuses the options or the picture,
// or memory runs out.
val encode(const val& rgba, int width, int height, WebPConfig config) {
    if (width < 1 || height < 1) return val::undefined();
    const auto byteLength = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (rgba["byteLength"].as<double>() != static_cast<double>(byteLength)) return val::undefined();

    // One typed-array copy into the module's memory; malloc returns null instead of aborting when the heap
    // cannot grow.
    std::unique_ptr<uint8_t, FreeDeleter> pixels(static_cast<uint8_t*>(std::malloc(byteLength)));
    if (!pixels) return val::undefined();
    val(emscripten::typed_memory_view(byteLength, pixels.get())).call<void>("set", rgba);

    // The record carries no thread level and no quality range: both are fixed here.
    config.thread_level = 0;
    config.qmin = 0;
    config.qmax = 100;

    EncodeSession session;
    if (!WebPPictureInit(&session.picture)) return val::undefined();
    session.pictureReady = true;
    session.picture.width = width;
    session.picture.height = height;
    session.picture.use_argb = config.lossless || config.use_sharp_yuv || config.preprocessing > 0;
    session.picture.writer = WebPMemoryWrite;
    session.picture.custom_ptr = &session.writer;

    if (!WebPPictureImportRGBA(&session.picture, pixels.get(), width * 4)) return val::undefined();
    pixels.reset();  // the picture holds its own converted copy; give the memory back before encoding
    if (!WebPEncode(&config, &session.picture)) return val::undefined();

    // slice() copies out of the module's memory before the writer's buffer is freed.
    return val(emscripten::typed_memory_view(session.writer.size, session.writer.mem)).call<val>("slice");
}

int version() { return WebPGetEncoderVersion(); }

EMSCRIPTEN_BINDINGS(tessmora_webp) {
    emscripten::value_object<WebPConfig>("WebPConfig")
        .field("quality", &WebPConfig::quality)
        .field("target_size", &WebPConfig::target_size)
        .field("target_PSNR", &WebPConfig::target_PSNR)
        .field("method", &WebPConfig::method)
        .field("sns_strength", &WebPConfig::sns_strength)
        .field("filter_strength", &WebPConfig::filter_strength)
        .field("filter_sharpness", &WebPConfig::filter_sharpness)
        .field("filter_type", &WebPConfig::filter_type)
        .field("partitions", &WebPConfig::partitions)
        .field("segments", &WebPConfig::segments)
        .field("pass", &WebPConfig::pass)
        .field("show_compressed", &WebPConfig::show_compressed)
        .field("preprocessing", &WebPConfig::preprocessing)
        .field("autofilter", &WebPConfig::autofilter)
        .field("partition_limit", &WebPConfig::partition_limit)
        .field("alpha_compression", &WebPConfig::alpha_compression)
        .field("alpha_filtering", &WebPConfig::alpha_filtering)
        .field("alpha_quality", &WebPConfig::alpha_quality)
        .field("lossless", &WebPConfig::lossless)
        .field("exact", &WebPConfig::exact)
        .field("image_hint", &imageHint, &setImageHint)
        .field("emulate_jpeg_size", &WebPConfig::emulate_jpeg_size)
        .field("low_memory", &WebPConfig::low_memory)
        .field("near_lossless", &WebPConfig::near_lossless)
        .field("use_delta_palette", &WebPConfig::use_delta_palette)
        .field("use_sharp_yuv", &WebPConfig::use_sharp_yuv);
    emscripten::function("encode", &encode);
    emscripten::function("version", &version);
}

}  // namespace tessmora::webp
