/*
 * Answers WebKit's decide-policy signal so that a view stays on one page origin. decide passes
 * navigations to page_traffic::mayNavigateTo and responses, by way of mayTake, to
 * page_traffic::mayTakeResponse; the rules live there, and this code gathers what they need from
 * WebKit's objects. The origin travels as the handler's data, set once in keepToPageOrigin.
 */
#include "platform/gtk/navigation_guard.h"

#include <string>

#include "page_traffic/navigation_rule.h"

namespace tessmora::platform::gtk {
namespace {

bool mayTake(WebKitResponsePolicyDecision* decision, const std::string& origin) {
    const char* address = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(decision));
    // A response can come without HTTP headers, so a missing map and a missing field both end as
    // an empty disposition.
    SoupMessageHeaders* headers =
        webkit_uri_response_get_http_headers(webkit_response_policy_decision_get_response(decision));
    const char* disposition = headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
    return page_traffic::mayTakeResponse(
        origin, {.address = address ? address : "",
                 .mainFrameDocument = webkit_response_policy_decision_is_main_frame_main_resource(decision) != FALSE,
                 .shownByTheWebView = webkit_response_policy_decision_is_mime_type_supported(decision) != FALSE,
                 .disposition = disposition ? disposition : ""});
}

gboolean decide(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
    const std::string& origin = *static_cast<const std::string*>(data);
    bool allowed = false;  // a new window, too: the shell has one
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        // A request without an address is refused before the rule is asked.
        allowed = address && page_traffic::mayNavigateTo(origin, address);
    } else if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        allowed = mayTake(WEBKIT_RESPONSE_POLICY_DECISION(decision), origin);
    }
    if (allowed) return FALSE;  // WebKit's own decision
    // Ignoring the decision drops the load, and TRUE then stops the signal, so WebKit's default
    // handler does not decide again.
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

}  // namespace

void keepToPageOrigin(WebKitWebView* view, std::string pageOrigin) {
    // The handler outlives this call, so the origin is copied to the heap; GLib runs the deleter
    // when the handler is disconnected or the view goes.
    g_signal_connect_data(
        view, "decide-policy", G_CALLBACK(decide), new std::string(std::move(pageOrigin)),
        [](gpointer data, GClosure*) { delete static_cast<std::string*>(data); }, GConnectFlags{});
}

}  // namespace tessmora::platform::gtk
