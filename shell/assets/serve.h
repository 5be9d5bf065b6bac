#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/embedded_asset_set.h"

namespace tessmora::assets {

// Everything the app-scheme server needs, fixed for the whole run.
struct AppSite {
    const EmbeddedAssetSet& assets;
    std::string_view policy;  // the configured content security policy, before hashes are added
    std::string_view origin;  // the app origin, e.g. "tessmora://localhost"
};

struct AssetResponse {
    int status;
    std::string contentType;
    std::optional<std::string> policy;  // page documents, and "sandbox" for dropped files
    std::string allowOrigin;
    Bytes body;
    std::vector<std::pair<std::string, std::string>> extraHeaders = {};  // sent after the others, in order
};

// The key of the file that answers the path (already cut, decoded and without its leading "/"), trying the path
// itself, then with ".html", then with "/index.html", then the page document. Nothing if not even that exists.
std::optional<std::string> resolveKey(const EmbeddedAssetSet& set, std::string_view path);

// Answers one app-scheme request from the embedded set. Only the address matters, whatever the method; an address
// that names no file gets the page document, so the answer is 200 unless the set lacks the page document.
AssetResponse serveAsset(const AppSite& site, std::string_view address);

// The response's headers as sent: Content-Type is among them, because the web view takes the type from the header
// map alone once any header is set.
std::vector<std::pair<std::string, std::string>> responseHeaders(const AssetResponse& response);

}  // namespace tessmora::assets
