#include "drop/drop_registry.h"

#include <charconv>
#include <expected>
#include <fstream>
#include <utility>

#include "services/launch_key.h"
#include "services/permission.h"

namespace tessmora::drop {
namespace {

constexpr std::string_view pathPrefix = "/dropped-file/";

assets::AssetResponse notFound(const std::string& origin) {
    constexpr std::string_view message = "no such dropped file";
    return {404, "text/plain", std::nullopt, origin, assets::Bytes(message.begin(), message.end())};
}

// Reads no more than the size limit allows, so a file that grew after the drop is refused rather than read whole.
std::optional<assets::Bytes> readLimited(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) return std::nullopt;
    constexpr std::size_t chunk = 1 << 20;
    assets::Bytes bytes;
    while (stream && bytes.size() <= readableSizeLimit) {
        const std::size_t filled = bytes.size();
        bytes.resize(filled + chunk);
        stream.read(reinterpret_cast<char*>(bytes.data() + filled), chunk);
        bytes.resize(filled + static_cast<std::size_t>(stream.gcount()));
    }
    if (stream.bad() || bytes.size() > readableSizeLimit) return std::nullopt;
    return bytes;
}

}  // namespace

std::string droppedFilePath(std::string_view token, std::size_t index) {
    return std::string(pathPrefix) + std::string(token) + "/" + std::to_string(index);
}

DropRegistry::DropRegistry(std::string origin) : origin_(std::move(origin)) {}

bool DropRegistry::isAppPage(std::string_view pageAddress) const { return services::isAppAddress(pageAddress, origin_); }

std::optional<std::string> DropRegistry::open(std::span<const DroppedFile> files) {
    // As unguessable as the launch key, and made the same way.
    const std::expected<std::string, std::string> token = services::makeLaunchKey();
    const std::lock_guard guard(lock_);
    unread_.clear();
    token_.clear();
    if (!token) return std::nullopt;
    token_ = *token;
    for (const DroppedFile& file : files) {
        unread_.push_back(file.readable() ? std::optional(file) : std::nullopt);
    }
    return token_;
}

void DropRegistry::close(std::string_view token) {
    const std::lock_guard guard(lock_);
    if (token != token_) return;  // a later drop is already open
    token_.clear();
    unread_.clear();
}

std::optional<DroppedFile> DropRegistry::take(std::string_view token, std::string_view index) {
    std::size_t position = 0;
    const auto [end, error] = std::from_chars(index.data(), index.data() + index.size(), position);
    if (error != std::errc() || end != index.data() + index.size()) return std::nullopt;
    const std::lock_guard guard(lock_);
    if (token_.empty() || token != token_ || position >= unread_.size()) return std::nullopt;
    return std::exchange(unread_[position], std::nullopt);
}

std::optional<assets::AssetResponse> DropRegistry::serve(std::string_view address) {
    address = address.substr(0, address.find_first_of("?#"));
    if (!address.starts_with(origin_)) return std::nullopt;
    std::string_view path = address.substr(origin_.size());
    if (!path.starts_with(pathPrefix)) return std::nullopt;
    path.remove_prefix(pathPrefix.size());
    const std::size_t slash = path.find('/');
    if (slash == std::string_view::npos) return notFound(origin_);
    const std::optional<DroppedFile> file = take(path.substr(0, slash), path.substr(slash + 1));
    if (!file) return notFound(origin_);
    std::optional<assets::Bytes> bytes = readLimited(file->path);
    if (!bytes) return notFound(origin_);
    std::string contentType = file->mediaType.empty() ? "application/octet-stream" : file->mediaType;
    // The page reads the bytes with fetch, which these headers do not touch. Shown in a frame or window, the file
    // runs no script (a sandbox gives it an opaque origin), is never taken for another type, and is not displayed.
    return assets::AssetResponse{200,
                                 std::move(contentType),
                                 "sandbox",
                                 origin_,
                                 std::move(*bytes),
                                 {{"X-Content-Type-Options", "nosniff"}, {"Content-Disposition", "attachment"}}};
}

}  // namespace tessmora::drop
