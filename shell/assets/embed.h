#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "assets/embedded_asset_set.h"

namespace tessmora::assets {

struct EmbeddedFile {
    std::string key;
    Bytes stored;  // one Brotli stream
};

struct InlineHashes {
    std::string key;
    std::vector<std::string> scripts;
    std::vector<std::string> styles;
};

// What the build step takes from the front-end folder: every file, compressed, sorted by key; the sorted hashes of
// the script files; the inline hashes of each page document.
struct FolderEmbedding {
    std::vector<EmbeddedFile> files;
    std::vector<std::string> scriptHashes;
    std::vector<InlineHashes> documents;
};

// The key of a file of the folder: its relative path with "/" separators and one leading "/".
std::string keyFor(const std::filesystem::path& folder, const std::filesystem::path& file);

std::expected<FolderEmbedding, std::string> embedFolder(const std::filesystem::path& folder);

// C++ source that defines `functionName`() (in tessmora::assets, returning the set) over the embedding, with every
// stored stream as read-only data.
std::string generatedSource(const FolderEmbedding& embedding, std::string_view functionName = "embeddedAssetSet");

// A set that views the embedding, which must outlive it; the build step's output is read through the same type.
EmbeddedAssetSet viewEmbedding(const FolderEmbedding& embedding);

}  // namespace tessmora::assets
