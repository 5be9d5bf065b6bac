#include "platform/gtk/ipc_scheme.h"

#include <gtk/gtk.h>

#include <string>

#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/save_dialog.h"

namespace tessmora::platform::gtk {
namespace {

constexpr const char* windowLabelKey = "tessmora-window-label";

using SharedServices = std::shared_ptr<services::NativeServices>;

// One command in flight. WebKit and GTK objects are released on the main thread; the worker reads the body and
// runs the command.
struct Job {
    SharedServices services;
    GObjectPtr<WebKitURISchemeRequest> request;
    GObjectPtr<GInputStream> body;
    GObjectPtr<GtkWindow> window;  // parent of a save dialog; kept alive until the reply is sent
    services::CommandRequest command;
    services::CommandResult result;
};

void deleteJob(gpointer data) { delete static_cast<Job*>(data); }

// The body arrives as a stream; it is read whole, since a write needs every byte anyway.
std::expected<services::Bytes, std::string> readAll(GInputStream* stream) {
    services::Bytes bytes;
    if (!stream) return bytes;
    constexpr std::size_t chunk = 1 << 20;
    while (true) {
        const std::size_t used = bytes.size();
        bytes.resize(used + chunk);
        GError* error = nullptr;
        const gssize read = g_input_stream_read(stream, bytes.data() + used, chunk, nullptr, &error);
        if (read < 0) {
            std::string message = std::string("cannot read the request body: ") + error->message;
            g_error_free(error);
            return std::unexpected(std::move(message));
        }
        bytes.resize(used + static_cast<std::size_t>(read));
        if (read == 0) return bytes;
    }
}

void runOnWorker(GTask* task, gpointer, gpointer taskData, GCancellable*) {
    auto* job = static_cast<Job*>(taskData);
    auto body = readAll(job->body.get());
    if (!body) {
        job->result = std::unexpected(body.error());
    } else {
        job->command.body = std::move(*body);
        job->result = job->services->handle(job->command, makeSaveDialogRunner(job->window.get()));
        job->command.body = {};  // up to a whole archive: released now, not when the reply has gone out
    }
    g_task_return_boolean(task, TRUE);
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

void finishOnMain(GObject*, GAsyncResult* result, gpointer) {
    auto* job = static_cast<Job*>(g_task_get_task_data(G_TASK(result)));
    const GObjectPtr<WebKitURISchemeRequest> request = std::move(job->request);
    const GObjectPtr<GtkWindow> window = std::move(job->window);
    const GObjectPtr<GInputStream> body = std::move(job->body);
    const auto response = toWebKitResponse(job->result, job->services->appOrigin());
    webkit_uri_scheme_request_finish_with_response(request.get(), response.get());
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
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    GObjectPtr<GtkWindow> window;
    if (view) {
        GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
        if (GTK_IS_WINDOW(toplevel)) window = retain(GTK_WINDOW(toplevel));
    }
    auto* job = new Job{*static_cast<const SharedServices*>(data),
                        retain(request),
                        GObjectPtr<GInputStream>(webkit_uri_scheme_request_get_http_body(request)),
                        std::move(window),
                        describe(request, view),
                        {}};
    const GObjectPtr<GTask> task(g_task_new(nullptr, nullptr, finishOnMain, nullptr));
    g_task_set_task_data(task.get(), job, deleteJob);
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
