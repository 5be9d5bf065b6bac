#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tessmora::assets {

using Bytes = std::vector<std::uint8_t>;

// One file of the front-end folder: its key ("/" + path relative to the folder) and the file as one Brotli stream.
struct EmbeddedAsset {
    std::string_view key;
    std::span<const std::uint8_t> stored;
};

// The hashes of a page document's inline scripts and styles, in the policy's source form.
struct DocumentHashes {
    std::string_view key;
    std::vector<std::string_view> scripts;
    std::vector<std::string_view> styles;
};

// The immutable map from key to embedded file, with the sorted hash list of every script file. The set only
// views its data, which normally lives in the executable's read-only data.
class EmbeddedAssetSet {
  public:
    EmbeddedAssetSet(std::vector<EmbeddedAsset> assets, std::vector<std::string_view> scriptHashes,
                     std::vector<DocumentHashes> documentHashes);

    std::span<const EmbeddedAsset> assets() const { return assets_; }
    // Each "'sha256-<base64>'", in ascending byte order.
    std::span<const std::string_view> scriptHashes() const { return scriptHashes_; }
    const EmbeddedAsset* find(std::string_view key) const;
    // Empty lists for a key that is no page document or has nothing inline.
    DocumentHashes documentHashes(std::string_view key) const;

  private:
    std::vector<EmbeddedAsset> assets_;  // sorted by key
    std::vector<std::string_view> scriptHashes_;
    std::vector<DocumentHashes> documentHashes_;
};

// The plain bytes of the file under exactly this key, decompressed afresh into a new buffer on every call so no
// plain copy outlives a request. A stream that fails to decompress counts as not found.
std::optional<Bytes> lookupAsset(const EmbeddedAssetSet& set, std::string_view key);

// The set compiled into this executable from the front-end folder.
const EmbeddedAssetSet& embeddedAssetSet();

}  // namespace tessmora::assets
