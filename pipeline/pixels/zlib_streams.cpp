/*
 * Turns filtered rows into one complete zlib stream in a single call, through zlib or libdeflate
 * as the Compression value selects. Both paths allocate a worst-case buffer, compress into it and
 * shrink it to the bytes written. Failure to allocate or compress gives nullopt, with the
 * compressor's state released.
 */
#include "zlib_streams.h"

#include <memory>

#include "libdeflate.h"
#include "zlib.h"

namespace tessmora::pixels {

namespace {

std::optional<WrittenBytes> zlibWith(std::span<const uint8_t> rows, int strategy) {
    z_stream stream{};
    // Positive window bits (15) ask for the zlib header and checksum that PNG data needs; a
    // negative value would give raw deflate.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 9, strategy) != Z_OK) return std::nullopt;
    WrittenBytes out;
    // The bound depends on the settings above, so it is asked for after initialisation. With that
    // much room one Z_FINISH call can complete the stream.
    const uLong bound = deflateBound(&stream, static_cast<uLong>(rows.size()));
    if (!out.buffer.allocate(bound)) {
        deflateEnd(&stream);
        return std::nullopt;
    }
    stream.next_in = const_cast<Bytef*>(rows.data());
    stream.avail_in = static_cast<uInt>(rows.size());
    stream.next_out = out.buffer.get();
    stream.avail_out = static_cast<uInt>(bound);
    const int status = deflate(&stream, Z_FINISH);
    out.size = stream.total_out;
    deflateEnd(&stream);
    if (status != Z_STREAM_END) return std::nullopt;
    out.buffer.shrink(out.size);
    return out;
}

struct CompressorDeleter {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

std::optional<WrittenBytes> libdeflateAt(std::span<const uint8_t> rows, int level) {
    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(libdeflate_alloc_compressor(level));
    if (!compressor) return std::nullopt;
    WrittenBytes out;
    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), rows.size());
    if (!out.buffer.allocate(bound)) return std::nullopt;
    out.size = libdeflate_zlib_compress(compressor.get(), rows.data(), rows.size(), out.buffer.get(), bound);
    // Zero means failure, never an empty result: even empty rows produce a header and a checksum.
    if (out.size == 0) return std::nullopt;
    out.buffer.shrink(out.size);
    return out;
}

}  // namespace

std::optional<WrittenBytes> zlibStream(std::span<const uint8_t> rows, Compression compression) {
    switch (compression) {
        case Compression::huffmanOnly:
            return zlibWith(rows, Z_HUFFMAN_ONLY);
        case Compression::runsOnly:
            return zlibWith(rows, Z_RLE);
        case Compression::zlibSearch:
            return zlibWith(rows, Z_DEFAULT_STRATEGY);
        case Compression::libdeflate9:
            return libdeflateAt(rows, 9);
        case Compression::libdeflate8:
            return libdeflateAt(rows, 8);
        case Compression::libdeflate6:
            return libdeflateAt(rows, 6);
    }
    return std::nullopt;
}

}  // namespace tessmora::pixels
