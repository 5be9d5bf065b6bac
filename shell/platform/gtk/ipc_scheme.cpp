#include "platform/gtk/ipc_scheme.h"

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/save_dialog.h"
#include "services/command_exchange.h"

namespace tessmora::platform::gtk {
namespace {

constexpr const char* windowLabelKey = "tessmora-window-label";

using SharedServices = std::shared_ptr<services::NativeServices>;

// One command in flight. WebKit and GTK objects are touched and released on the main thread only; the worker reads
// the body and runs the command.
struct Exchange {
    SharedServices services;
    GObjectPtr<WebKitURISchemeRequest> request;
    GObjectPtr<GInputStream> body;
    GObjectPtr<GtkWindow> window;  // parent of a save dialog; kept alive until the reply is sent
    std::uint64_t bodyLength;
    services::CommandRequest command;
    services::CommandResult result;
};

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

GObjectPtr<WebKitURISchemeResponse> toWebKitResponse(const services::CommandResult& result,
                                                     const std::string& appOrigin) {
    using Kind = services::CommandReply::Kind;
    guint status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string text;
    if (!result) {
        status = 400;
        text = result.error();
    } else if (result->kind == Kind::nothing) {
        status = 204;
    } else {
        if (result->kind == Kind::json) contentType = "application/json";
        text = result->body;
    }
    GBytes* bytes = g_bytes_new(text.data(), text.size());
    const GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);
    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(text.size())));
    webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), contentType.c_str());
    // The page reads the reply across origins; once a header map is set WebKit takes the type from it alone.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", contentType.c_str());
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", appOrigin.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the map
    return response;
}

void respond(WebKitURISchemeRequest* request, const services::CommandResult& result, const std::string& appOrigin) {
    webkit_uri_scheme_request_finish_with_response(request, toWebKitResponse(result, appOrigin).get());
}

gboolean finishOnMain(gpointer data) {
    const std::unique_ptr<Exchange> exchange(static_cast<Exchange*>(data));
    respond(exchange->request.get(), exchange->result, exchange->services->appOrigin());
    return G_SOURCE_REMOVE;
}

// Hands the exchange back to the main thread, which answers WebKit and releases it.
void finish(Exchange* exchange, services::CommandResult result) {
    exchange->result = std::move(result);
    g_main_context_invoke(nullptr, finishOnMain, exchange);
}

void runOnWorker(GTask* task, gpointer, gpointer taskData, GCancellable*) {
    auto* exchange = static_cast<Exchange*>(taskData);
    // The exchange may be gone as soon as the reply is handed back, so the command leaves it first; its body (up to
    // a whole archive) goes when this worker returns, not when the reply has gone out. The stream is read before
    // any reply, and released with the exchange on the main thread.
    const SharedServices services = exchange->services;
    GInputStream* body = exchange->body.get();
    // A save returns here while its dialog waits for the user, so the worker is free again at once.
    services::runAdmittedCommand(
        *services, std::move(exchange->command), exchange->bodyLength,
        [body](std::span<std::uint8_t> into) { return readBody(body, into); },
        makeSaveDialogRunner(exchange->window.get()),
        [exchange](services::CommandResult result) { finish(exchange, std::move(result)); });
    g_task_return_boolean(task, TRUE);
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
    if (!bodyLength) return respond(request, std::unexpected(bodyLength.error()), services->appOrigin());
    GObjectPtr<GtkWindow> window;
    if (view) {
        GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
        if (GTK_IS_WINDOW(toplevel)) window = retain(GTK_WINDOW(toplevel));
    }
    GObjectPtr<GInputStream> body(webkit_uri_scheme_request_get_http_body(request));
    auto* exchange = new Exchange{
        services, retain(request), std::move(body), std::move(window), *bodyLength, std::move(command), {}};
    const GObjectPtr<GTask> task(g_task_new(nullptr, nullptr, nullptr, nullptr));
    g_task_set_task_data(task.get(), exchange, nullptr);  // owned by the reply, which always comes
    g_task_run_in_thread(task.get(), runOnWorker);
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
