/*
 * Decides from plain strings where the window may go and which responses it may take, sharing
 * `isAppAddress` as the test for the app's own addresses.
 */
#include "page_traffic/navigation_rule.h"

#include <algorithm>
#include <cctype>

#include "services/permission.h"

namespace tessmora::page_traffic {
namespace {

// Content-Disposition: attachment makes the web view download what it could show.
bool isAttachment(std::string_view disposition) {
    // Only the start is compared, in lower case, so "ATTACHMENT; filename=a.png" counts.
    constexpr std::string_view attachment = "attachment";
    return disposition.size() >= attachment.size() &&
           std::ranges::equal(disposition.substr(0, attachment.size()), attachment,
                              [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

}  // namespace

bool mayNavigateTo(std::string_view pageOrigin, std::string_view address) {
    return services::isAppAddress(address, pageOrigin) || address == pageOrigin || address == "about:blank" ||
           address == "about:srcdoc";
}

bool mayTakeResponse(std::string_view pageOrigin, const ResponseFacts& response) {
    const bool download = !response.shownByTheWebView || isAttachment(response.disposition);
    // An outside address matters only for the main frame's document.
    const bool outside = !services::isAppAddress(response.address, pageOrigin);
    return !download && !(outside && response.mainFrameDocument);
}

std::string pagePattern(std::string_view pageOrigin) {
    const std::size_t hostStart = pageOrigin.find("://") + 3;
    return std::string(pageOrigin.substr(0, pageOrigin.find(':', hostStart))) + "/*";
}

}  // namespace tessmora::page_traffic
