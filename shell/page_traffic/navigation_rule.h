#pragma once

#include <string>
#include <string_view>

namespace tessmora::page_traffic {

// Whether the main window may go to `address`: the pages of `pageOrigin` only, and the blank documents a frame
// starts with. Every other navigation, and every new window, is refused.
bool mayNavigateTo(std::string_view pageOrigin, std::string_view address);

// A response the web view is about to take.
struct ResponseFacts {
    std::string_view address;
    bool mainFrameDocument;        // the main frame's own page
    bool shownByTheWebView;        // its type is one the web view shows
    std::string_view disposition;  // its Content-Disposition header, or empty
};

// Whether the web view may take the response as it would: never a download (a type it does not show, or an
// attachment), and never a main-frame page from outside `pageOrigin`.
bool mayTakeResponse(std::string_view pageOrigin, const ResponseFacts& response);

// The web view's URL pattern for the pages of `pageOrigin`, which alone get the shell's page scripts. Its patterns
// name no port, so a development server's origin is matched by scheme and host alone; the permission check still
// compares each command's whole origin.
std::string pagePattern(std::string_view pageOrigin);

}  // namespace tessmora::page_traffic
