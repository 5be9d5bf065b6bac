#include "platform/gtk/app_scheme.h"

#include <memory>
#include <string>

#include "platform/gtk/scheme_transport.h"

namespace tessmora::platform::gtk {
namespace {

// The web context owns the server, but a request may still run on a worker while the context goes away.
using SharedServer = std::shared_ptr<const SchemeServer>;

void onRequest(WebKitURISchemeRequest* request, gpointer data) {
    answerOnWorker(request, [serve = *static_cast<const SharedServer*>(data),
                             address = std::string(webkit_uri_scheme_request_get_uri(request))](
                                const SchemeReply& reply) { reply((*serve)(address)); });
}

}  // namespace

void registerAppScheme(WebKitWebContext* context, std::string_view scheme, SchemeServer serve) {
    const std::string name(scheme);
    webkit_web_context_register_uri_scheme(context, name.c_str(), onRequest,
                                           new SharedServer(std::make_shared<const SchemeServer>(std::move(serve))),
                                           [](gpointer owned) { delete static_cast<SharedServer*>(owned); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Secure so the page counts as a secure context (workers, wasm streaming); CORS-enabled for module scripts.
    webkit_security_manager_register_uri_scheme_as_secure(security, name.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name.c_str());
}

}  // namespace tessmora::platform::gtk
