/*
 * Holds compressed assets under sorted keys and unpacks one on request. lookupAsset finds the
 * entry by binary search and runs its stream through a new decoder, so each call pays for
 * decompression and returns a buffer of its own. The set does not copy the stored bytes or the key
 * text; whatever they view must outlive it.
 */
#include "assets/embedded_asset_set.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace tessmora::assets {
namespace {

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

// Gives the whole content or nothing: output gathered before an error is dropped. An empty input
// is not a complete stream and also gives nullopt.
std::optional<Bytes> decompress(std::span<const std::uint8_t> stored) {
    const std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) return std::nullopt;
    Bytes plain;
    const std::uint8_t* next_in = stored.data();
    std::size_t available_in = stored.size();
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        std::uint8_t* next_out = chunk;
        std::size_t available_out = sizeof chunk;
        const BrotliDecoderResult result =
            BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        // Only the part of the chunk filled in this round is appended; next_out marks its end.
        plain.insert(plain.end(), chunk, next_out);
        if (result == BROTLI_DECODER_RESULT_SUCCESS) {
            // Bytes after the end of the stream mean the stored data is not what the build step wrote.
            if (available_in != 0) return std::nullopt;
            return plain;
        }
        // The decoder and the input position carry over between rounds, while the output chunk
        // starts afresh.
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
        return std::nullopt;  // an error, or a stream cut short
    }
}

}  // namespace

EmbeddedAssetSet::EmbeddedAssetSet(std::vector<EmbeddedAsset> assets, std::vector<std::string_view> scriptHashes,
                                   std::vector<DocumentHashes> documentHashes)
    : assets_(std::move(assets)), scriptHashes_(std::move(scriptHashes)), documentHashes_(std::move(documentHashes)) {
    // The binary search in find relies on this order, so callers may pass assets in any order.
    std::ranges::sort(assets_, {}, &EmbeddedAsset::key);
    std::ranges::sort(scriptHashes_);
}

const EmbeddedAsset* EmbeddedAssetSet::find(std::string_view key) const {
    const auto found = std::ranges::lower_bound(assets_, key, {}, &EmbeddedAsset::key);
    // lower_bound gives the first key not less than the one sought, which may be a different key
    // or the end.
    if (found == assets_.end() || found->key != key) return nullptr;
    return &*found;
}

DocumentHashes EmbeddedAssetSet::documentHashes(std::string_view key) const {
    const auto found = std::ranges::find(documentHashes_, key, &DocumentHashes::key);
    // An unknown document gets empty lists under the caller's own key view, so callers need no
    // separate check.
    if (found == documentHashes_.end()) return {key, {}, {}};
    return *found;
}

std::optional<Bytes> lookupAsset(const EmbeddedAssetSet& set, std::string_view key) {
    const EmbeddedAsset* asset = set.find(key);
    if (!asset) return std::nullopt;
    return decompress(asset->stored);
}

}  // namespace tessmora::assets
