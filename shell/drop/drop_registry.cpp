#include "drop/drop_registry.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <expected>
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

// Reads from the start, no more than the size limit allows, so a file that grew after the drop is refused rather
// than read whole.
std::optional<assets::Bytes> readLimited(const services::UniqueFd& file) {
    constexpr std::size_t chunk = 1 << 20;
    assets::Bytes bytes;
    while (bytes.size() <= readableSizeLimit) {
        const std::size_t filled = bytes.size();
        bytes.resize(filled + chunk);
        const ssize_t read = ::pread(file.get(), bytes.data() + filled, chunk, static_cast<off_t>(filled));
        if (read < 0 && errno == EINTR) {
            bytes.resize(filled);
            continue;
        }
        if (read < 0) return std::nullopt;
        bytes.resize(filled + static_cast<std::size_t>(read));
        if (read == 0) return bytes;
    }
    return std::nullopt;
}

}  // namespace

std::string droppedFilePath(std::string_view token, std::size_t index) {
    return std::string(pathPrefix) + std::string(token) + "/" + std::to_string(index);
}

DropRegistry::DropRegistry(std::string origin, std::function<Clock::time_point()> now)
    : origin_(std::move(origin)), now_(std::move(now)) {}

bool DropRegistry::isAppPage(std::string_view pageAddress) const {
    return services::isAppAddress(pageAddress, origin_);
}

std::optional<std::vector<DroppedEntryRecord>> DropRegistry::open(std::vector<OpenedEntry> entries) {
    // As unguessable as the launch key, and made the same way.
    const std::expected<std::string, std::string> token = services::makeLaunchKey();
    const std::lock_guard guard(lock_);
    endLocked();
    if (!token) return std::nullopt;
    token_ = *token;
    lastUse_ = now_();
    std::vector<DroppedEntryRecord> records;
    for (OpenedEntry& entry : entries) records.push_back(holdLocked(std::move(entry)));
    return records;
}

DroppedEntryRecord DropRegistry::holdLocked(OpenedEntry entry) {
    DroppedEntryRecord record{entry.kind, std::move(entry.file), std::nullopt, {}};
    for (OpenedEntry& inside : entry.entries) record.entries.push_back(holdLocked(std::move(inside)));
    if (entry.content && unreadCount_ < maxHeldFiles) {
        record.address = origin_ + droppedFilePath(token_, unread_.size());
        unread_.push_back(std::move(entry.content));
        ++unreadCount_;
    } else if (record.kind == EntryKind::file) {
        unread_.emplace_back();
    }
    return record;
}

void DropRegistry::close() {
    const std::lock_guard guard(lock_);
    endLocked();
}

bool DropRegistry::closeIfIdle() {
    const std::lock_guard guard(lock_);
    if (!token_.empty() && now_() - lastUse_ >= idleLimit) endLocked();
    return !token_.empty();
}

void DropRegistry::endLocked() {
    token_.clear();
    unread_.clear();
    unreadCount_ = 0;
}

std::optional<services::UniqueFd> DropRegistry::take(std::string_view token, std::string_view index) {
    // Only the index as the address was made: each file has one address ("00" does not name file 0).
    if (index.size() > 1 && index.front() == '0') return std::nullopt;
    std::size_t position = 0;
    const auto [end, error] = std::from_chars(index.data(), index.data() + index.size(), position);
    if (error != std::errc() || end != index.data() + index.size()) return std::nullopt;
    const std::lock_guard guard(lock_);
    if (token_.empty() || token != token_ || position >= unread_.size() || !unread_[position]) return std::nullopt;
    std::optional<services::UniqueFd> file = std::exchange(unread_[position], std::nullopt);
    lastUse_ = now_();
    if (--unreadCount_ == 0) endLocked();  // every file of the drop has been read: it ends here
    return file;
}

std::optional<assets::AssetResponse> DropRegistry::serve(std::string_view address) {
    address = address.substr(0, address.find_first_of("?#"));
    if (!address.starts_with(origin_)) return std::nullopt;
    std::string_view path = address.substr(origin_.size());
    if (!path.starts_with(pathPrefix)) return std::nullopt;
    path.remove_prefix(pathPrefix.size());
    const std::size_t slash = path.find('/');
    if (slash == std::string_view::npos) return notFound(origin_);
    const std::optional<services::UniqueFd> file = take(path.substr(0, slash), path.substr(slash + 1));
    if (!file) return notFound(origin_);
    std::optional<assets::Bytes> bytes = readLimited(*file);
    if (!bytes) return notFound(origin_);
    // The page reads the bytes with fetch, which these headers do not touch. Shown in a frame or window, the file
    // runs no script (a sandbox gives it an opaque origin), is never taken for another type, and is not displayed.
    return assets::AssetResponse{200,
                                 "application/octet-stream",
                                 "sandbox",
                                 origin_,
                                 std::move(*bytes),
                                 {{"X-Content-Type-Options", "nosniff"}, {"Content-Disposition", "attachment"}}};
}

}  // namespace tessmora::drop
