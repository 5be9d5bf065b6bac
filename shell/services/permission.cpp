#include "services/permission.h"

#include <algorithm>

namespace tessmora::services {
namespace {

// Compares in time that depends only on the lengths, so the key cannot be guessed byte by byte.
bool sameKey(std::string_view given, std::string_view expected) {
    if (given.size() != expected.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < given.size(); ++i) {
        difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
    }
    return difference == 0;
}

}  // namespace

bool isLocalContent(const CommandRequest& request, std::string_view appOrigin) {
    const std::string_view address = request.pageAddress;
    // The "/" keeps a look-alike host such as the origin followed by ".example" out.
    const bool pageUnderOrigin =
        address.starts_with(appOrigin) && address.size() > appOrigin.size() && address[appOrigin.size()] == '/';
    const std::string* origin = findHeader(request, headerNames::origin);
    return pageUnderOrigin && origin != nullptr && *origin == appOrigin;
}

std::expected<CommandGrant, std::string> checkPermission(const CommandRequest& request, std::string_view launchKey,
                                                         std::string_view appOrigin) {
    const std::string* key = findHeader(request, headerNames::key);
    if (key == nullptr) return std::unexpected("refused: no launch key");
    if (launchKey.empty() || !sameKey(*key, launchKey)) return std::unexpected("refused: wrong launch key");
    if (!isLocalContent(request, appOrigin)) return std::unexpected("refused: not local content");
    const auto grant = std::ranges::find_if(permissionSet, [&](const CommandGrant& candidate) {
        return candidate.command == request.command && candidate.windowLabel == request.windowLabel;
    });
    if (grant == permissionSet.end()) {
        return std::unexpected("refused: command " + request.command + " not allowed for window " +
                               request.windowLabel);
    }
    return *grant;
}

}  // namespace tessmora::services
