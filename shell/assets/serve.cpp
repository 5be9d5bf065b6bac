/*
 * Turns an app-scheme address into a complete response from the embedded set. serveAsset reads the
 * path out of the address, resolves it to a key, decompresses that file and, for HTML documents,
 * builds the policy from the site's policy and the matching hashes. responseHeaders then flattens
 * the response into the header list to send.
 */
#include "assets/serve.h"

#include <array>

#include "assets/content_type.h"
#include "assets/policy.h"
#include "text/percent_decoding.h"

namespace tessmora::assets {
namespace {

constexpr std::string_view pageDocumentKey = "/index.html";

// Steps 1 to 5 of reading an address: cut query and fragment, keep the path under the app origin, drop one
// trailing "/", percent-decode with UTF-8 repair, and make it relative (empty means the page document).
std::string requestPath(std::string_view origin, std::string_view address) {
    // The cut comes before decoding, so an encoded "%3F" or "%23" stays part of the path.
    address = address.substr(0, address.find_first_of("?#"));
    std::string_view path;
    // An address of another origin, or the bare origin, leaves the path empty and so leads to the
    // page document.
    if (address.starts_with(origin) && address.size() > origin.size()) path = address.substr(origin.size());
    if (path.ends_with('/')) path.remove_suffix(1);
    std::string decoded = text::repairUtf8(text::percentDecode(path));
    if (decoded.empty()) return "index.html";
    if (decoded.starts_with('/')) decoded.erase(0, 1);
    return decoded;
}

}  // namespace

std::optional<std::string> resolveKey(const EmbeddedAssetSet& set, std::string_view path) {
    // A path that still starts with "/" gets no second one, so "a.css" and "/a.css" give the same
    // key.
    std::string key = path.starts_with('/') ? "" : "/";
    key += path;
    const std::array candidates = {key, key + ".html", key + "/index.html", std::string(pageDocumentKey)};
    for (const std::string& candidate : candidates) {
        if (set.find(candidate)) return candidate;
    }
    return std::nullopt;
}

AssetResponse serveAsset(const AppSite& site, std::string_view address) {
    const std::string path = requestPath(site.origin, address);
    const std::optional<std::string> key = resolveKey(site.assets, path);
    std::optional<Bytes> bytes = key ? lookupAsset(site.assets, *key) : std::nullopt;
    // Reached when no candidate exists and also when the stored stream fails to decompress.
    if (!bytes) {
        const std::string message = "asset not found: " + path;
        return {500, "text/plain", std::nullopt, std::string(site.origin), Bytes(message.begin(), message.end())};
    }
    std::optional<std::string> policy;
    // The key decides, not the path: "index" resolves to "/index.html" and needs the policy too.
    if (key->ends_with(".html")) {
        const DocumentHashes inlineHashes = site.assets.documentHashes(*key);
        // The policy builder only takes spans, so this joined list and inlineHashes have to live
        // until it returns.
        std::vector<std::string_view> scripts(site.assets.scriptHashes().begin(), site.assets.scriptHashes().end());
        scripts.insert(scripts.end(), inlineHashes.scripts.begin(), inlineHashes.scripts.end());
        policy = buildPolicyHeader(site.policy, {.scripts = scripts, .styles = inlineHashes.styles});
    }
    // This has to read the bytes before the return statement moves them into the response.
    const std::string_view contentType = contentTypeFor(path, *bytes);
    return {200, std::string(contentType), std::move(policy), std::string(site.origin), std::move(*bytes)};
}

std::vector<std::pair<std::string, std::string>> responseHeaders(const AssetResponse& response) {
    std::vector<std::pair<std::string, std::string>> headers = {{"Content-Type", response.contentType}};
    if (response.policy) headers.emplace_back("Content-Security-Policy", *response.policy);
    headers.emplace_back("Access-Control-Allow-Origin", response.allowOrigin);
    headers.insert(headers.end(), response.extraHeaders.begin(), response.extraHeaders.end());
    return headers;
}

}  // namespace tessmora::assets
