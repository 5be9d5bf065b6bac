/*
 * Checks the navigation rules with tables of addresses and responses, chosen close to the line
 * between allowed and refused; no web view is needed.
 */
#include "page_traffic/navigation_rule.h"

#include <gtest/gtest.h>

namespace tessmora::page_traffic {
namespace {

constexpr std::string_view origin = "tessmora://localhost";

TEST(NavigationRule, TheWindowGoesToTheAppsOwnPagesAndBlankDocumentsOnly) {
    for (const std::string_view allowed : {"tessmora://localhost/index.html", "tessmora://localhost",
                                           "tessmora://localhost/", "about:blank", "about:srcdoc"}) {
        EXPECT_TRUE(mayNavigateTo(origin, allowed)) << allowed;
    }
    for (const std::string_view refused :
         {"file:///etc/passwd", "http://127.0.0.1:9/", "data:text/html,<p>x</p>", "tessmora://localhost.example/",
          "blob:tessmora://localhost/0", "about:blank#x", "javascript:alert(1)", ""}) {
        EXPECT_FALSE(mayNavigateTo(origin, refused)) << refused;
    }
}

TEST(NavigationRule, NoResponseIsEverADownloadAndNoMainPageComesFromElsewhere) {
    struct Case {
        ResponseFacts response;
        bool taken;
    };
    // The flags are mainFrameDocument, then shownByTheWebView. "about:blank" is refused here
    // although mayNavigateTo allows it, since as a main-frame document it lies outside the origin;
    // the blob address passes because it is not one.
    const Case cases[] = {
        {{"tessmora://localhost/index.html", true, true, ""}, true},
        {{"tessmora://localhost/assets/a.js", false, true, ""}, true},
        {{"tessmora://localhost/a.bin", false, false, ""}, false},
        {{"tessmora://localhost/a.png", false, true, "attachment"}, false},
        {{"tessmora://localhost/a.png", false, true, "ATTACHMENT; filename=a.png"}, false},
        {{"tessmora://localhost/a.png", false, true, "inline"}, true},
        {{"about:blank", true, true, ""}, false},
        {{"blob:tessmora://localhost/1", false, true, ""}, true},
        {{"http://127.0.0.1:9/", true, true, ""}, false},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(mayTakeResponse(origin, item.response), item.taken)
            << item.response.address << " " << item.response.disposition;
    }
}

// Covers both ends of the port search: an origin with no port stays whole, and ":1420" is cut off.
TEST(NavigationRule, ThePagePatternNamesSchemeAndHostWithoutAPort) {
    EXPECT_EQ(pagePattern("tessmora://localhost"), "tessmora://localhost/*");
    EXPECT_EQ(pagePattern("http://127.0.0.1:1420"), "http://127.0.0.1/*");
}

}  // namespace
}  // namespace tessmora::page_traffic
