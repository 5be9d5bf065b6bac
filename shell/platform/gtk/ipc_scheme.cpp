#include "platform/gtk/ipc_scheme.h"

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "page_traffic/command_response.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/save_dialog.h"
#include "platform/gtk/scheme_transport.h"
#include "services/command_exchange.h"

namespace tessmora::platform::gtk {
namespace {

constexpr const char* windowLabelKey = "tessmora-window-label";

using SharedServices = std::shared_ptr<services::NativeServices>;

// Fills the buffer from the stream and makes sure nothing follows. WebKit gives no stream for an empty body.
std::expected<void, std::string> readBody(GInputStream* stream, std::span<std::uint8_t> into) {
    gsize read = 0;
    if (!into.empty()) {
        GError* error = nullptr;
        if (!stream || !g_input_stream_read_all(stream, into.data(), into.size(), &read, nullptr, &error)) {
            std::string message = "cannot read the request body";
            if (error) message += std::string(": ") + error->message;
            g_clear_error(&error);
            return std::unexpected(std::move(message));
        }
    }
    std::uint8_t beyond = 0;
    const gssize extra = read == into.size() && stream ? g_input_stream_read(stream, &beyond, 1, nullptr, nullptr) : 0;
    if (read != into.size() || extra != 0)
        return std::unexpected("refused: the body does not have its declared length");
    return {};
}

services::CommandRequest describe(WebKitURISchemeRequest* request, WebKitWebView* view) {
    services::CommandRequest command;
    command.command = services::commandFromAddress(webkit_uri_scheme_request_get_uri(request));
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        SoupMessageHeadersIter iter;
        soup_message_headers_iter_init(&iter, headers);
        const char* name = nullptr;
        const char* value = nullptr;
        while (soup_message_headers_iter_next(&iter, &name, &value)) services::setHeader(command, name, value);
    }
    if (view) {
        if (const auto* label = static_cast<const char*>(g_object_get_data(G_OBJECT(view), windowLabelKey))) {
            command.windowLabel = label;
        }
        if (const char* address = webkit_web_view_get_uri(view)) command.pageAddress = address;
    }
    return command;
}

void onRequest(WebKitURISchemeRequest* request, gpointer data) {
    const SharedServices& services = *static_cast<const SharedServices*>(data);
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    services::CommandRequest command = describe(request, view);
    // Decided from the headers alone. WebKit cannot hand over every kind of body (asking for a Blob's crashes the
    // process), so no body is touched before this passes; the bridge, the only sender with the key, sends bytes.
    const auto bodyLength = services->admit(command);
    if (!bodyLength) {
        return answerNow(request,
                         page_traffic::commandResponse(std::unexpected(bodyLength.error()), services->appOrigin()));
    }
    GObjectPtr<WebKitWebView> dialogView;  // a save dialog's window and language come from it
    if (view) dialogView = retain(view);
    GObjectPtr<GInputStream> body(webkit_uri_scheme_request_get_http_body(request));
    // A save returns from the work while its dialog waits for the user, so the worker is free again at once.
    answerOnWorker(request, [services, command = std::move(command), length = *bodyLength, body = std::move(body),
                             dialogView = std::move(dialogView)](const SchemeReply& reply) mutable {
        services::runAdmittedCommand(
            *services, std::move(command), length,
            [stream = body.get()](std::span<std::uint8_t> into) { return readBody(stream, into); },
            makeSaveDialogRunner(dialogView.get(), services->appOrigin()),
            [reply, origin = services->appOrigin()](services::CommandResult result) {
                reply(page_traffic::commandResponse(result, origin));
            });
    });
}

}  // namespace

void setWindowLabel(WebKitWebView* view, std::string_view label) {
    g_object_set_data_full(G_OBJECT(view), windowLabelKey, g_strndup(label.data(), label.size()), g_free);
}

void registerIpcScheme(WebKitWebContext* context, std::shared_ptr<services::NativeServices> services) {
    const std::string scheme(services::ipcScheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), onRequest, new SharedServices(std::move(services)),
                                           [](gpointer owned) { delete static_cast<SharedServices*>(owned); });
    // Secure, so that a page of the secure app scheme may reach it.
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                          scheme.c_str());
}

}  // namespace tessmora::platform::gtk
