/*
 * Computes a SHA-256 digest with GLib and formats it as a policy source; smart pointers release
 * the checksum and the encoded string.
 */
#include "assets/script_hash.h"

#include <glib.h>

#include <array>
#include <memory>

namespace tessmora::assets {
namespace {

struct ChecksumDeleter {
    void operator()(GChecksum* checksum) const { g_checksum_free(checksum); }
};

}  // namespace

std::string sha256Source(std::span<const std::uint8_t> bytes) {
    const std::unique_ptr<GChecksum, ChecksumDeleter> checksum(g_checksum_new(G_CHECKSUM_SHA256));
    g_checksum_update(checksum.get(), bytes.data(), static_cast<gssize>(bytes.size()));
    std::array<guint8, 32> digest{};
    // On input this is the room in `digest`, on return the number of bytes written, 32 for
    // SHA-256.
    gsize length = digest.size();
    g_checksum_get_digest(checksum.get(), digest.data(), &length);
    // g_base64_encode allocates its result, which g_free must release.
    const std::unique_ptr<gchar, decltype(&g_free)> base64(g_base64_encode(digest.data(), length), g_free);
    return "'sha256-" + std::string(base64.get()) + "'";
}

}  // namespace tessmora::assets
