/*
 * Decides whether a page's command may run and how large a body it may bring. checkPermission
 * tests the launch key, then the page and its origin, then the pair of command and window, and
 * returns the refusal text of the first test that fails. On success it returns a copy of the
 * matching grant, whose maxBodyBytes is the limit that checkDeclaredBodyLength needs, so the
 * permission check comes first.
 */
#include "services/permission.h"

#include <algorithm>
#include <charconv>

namespace tessmora::services {
namespace {

// Compares in time that depends only on the lengths, so the key cannot be guessed byte by byte.
bool sameKey(std::string_view given, std::string_view expected) {
    if (given.size() != expected.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < given.size(); ++i) {
        // OR only ever adds bits, so one mismatch anywhere leaves a nonzero result that later
        // equal bytes cannot clear.
        difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
    }
    return difference == 0;
}

}  // namespace

bool isAppAddress(std::string_view address, std::string_view appOrigin) {
    // The size test must come before the index: an address equal to the origin has no character
    // after it and is refused.
    return address.starts_with(appOrigin) && address.size() > appOrigin.size() && address[appOrigin.size()] == '/';
}

bool isLocalContent(const CommandRequest& request, std::string_view appOrigin) {
    const std::string* origin = findHeader(request, headerNames::origin);
    return isAppAddress(request.pageAddress, appOrigin) && origin != nullptr && *origin == appOrigin;
}

std::expected<CommandGrant, std::string> checkPermission(const CommandRequest& request, std::string_view launchKey,
                                                         std::string_view appOrigin) {
    const std::string* key = findHeader(request, headerNames::key);
    if (key == nullptr) return std::unexpected("refused: no launch key");
    // Two empty strings compare equal, so without the first test an empty launch key would accept
    // an empty key header.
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

std::expected<std::uint64_t, std::string> checkDeclaredBodyLength(const CommandRequest& request,
                                                                  const CommandGrant& grant) {
    const std::string* declared = findHeader(request, headerNames::bodyLength);
    if (declared == nullptr) return std::unexpected("refused: no body length");
    std::uint64_t length = 0;
    const char* end = declared->data() + declared->size();
    const auto [stop, error] = std::from_chars(declared->data(), end, length);
    // Trailing characters, as in "12x", leave stop short of the end. A number that is all digits
    // but too large passes here and is refused below.
    if (declared->empty() || stop != end || error == std::errc::invalid_argument) {
        return std::unexpected("refused: malformed body length");
    }
    // On overflow from_chars leaves length at 0, so the comparison alone would accept
    // 99999999999999999999. A length equal to the limit is accepted.
    if (error == std::errc::result_out_of_range || length > grant.maxBodyBytes) {
        return std::unexpected("refused: a body of " + *declared + " bytes is more than " + std::string(grant.command) +
                               " carries");
    }
    return length;
}

}  // namespace tessmora::services
