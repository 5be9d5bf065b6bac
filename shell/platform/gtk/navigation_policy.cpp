/*
 * Decides inside a decide-policy handler what a view may load, given one origin. A navigation is
 * judged by its address alone; a response is judged by whether it would be a download and, for the
 * main document, by its address too. Each allowed case returns early from decide, so whatever
 * leaves the switch is refused.
 */
#include "platform/gtk/navigation_policy.h"

#include <string_view>

#include "services/permission.h"

namespace tessmora::platform::gtk {
namespace {

// The two blank documents match as whole strings only: "about:blank#top" equals neither of them.
bool mayNavigateTo(std::string_view origin, std::string_view address) {
    return services::isAppAddress(address, origin) || address == origin || address == "about:blank" ||
           address == "about:srcdoc";
}

// Content-Disposition: attachment makes WebKit download what it could show.
bool isAttachment(WebKitURIResponse* response) {
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    const char* disposition = headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
    // Compares the first ten letters in any case, so "Attachment; filename=a.png" counts, while
    // "inline" or a missing header does not.
    return disposition && g_ascii_strncasecmp(disposition, "attachment", 10) == 0;
}

gboolean decide(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
    const std::string& origin = *static_cast<const std::string*>(data);
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
            WebKitNavigationAction* action =
                webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            if (address && mayNavigateTo(origin, address)) return FALSE;  // WebKit's own decision
            break;
        }
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
            auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
            const char* address = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
            // A response without an address counts as outside.
            const bool outside = !address || !services::isAppAddress(address, origin);
            // Either reason is enough: WebKit cannot show the type, or the header asks for a
            // download.
            const bool download = !webkit_response_policy_decision_is_mime_type_supported(response) ||
                                  isAttachment(webkit_response_policy_decision_get_response(response));
            // The address matters for the main document only. A showable response from outside
            // passes in a subframe but is refused as the page itself, and a download is refused
            // wherever it comes from.
            if (!download && !(outside && webkit_response_policy_decision_is_main_frame_main_resource(response))) {
                return FALSE;
            }
            break;
        }
        default:  // a new window: the shell has one
            break;
    }
    // TRUE keeps WebKit's default handler from deciding after the load has been dropped.
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

}  // namespace

void keepToPageOrigin(WebKitWebView* view, std::string pageOrigin) {
    // The handler owns this heap copy of the origin, which decide reads on every signal; the
    // deleter frees it together with the closure.
    g_signal_connect_data(view, "decide-policy", G_CALLBACK(decide), new std::string(std::move(pageOrigin)),
                          [](gpointer data, GClosure*) { delete static_cast<std::string*>(data); }, GConnectFlags{});
}

}  // namespace tessmora::platform::gtk
