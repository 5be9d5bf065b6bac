#include "platform/gtk/app_scheme.h"

#include <memory>
#include <optional>
#include <string>

#include "platform/gtk/gobject_ptr.h"

namespace tessmora::platform::gtk {
namespace {

// The web context owns the server, but a request may still run on a worker while the context goes away.
using SharedServer = std::shared_ptr<const SchemeServer>;

// One request in flight. WebKit objects stay on the main thread; the worker sees only the address.
struct Job {
    SharedServer serve;
    GObjectPtr<WebKitURISchemeRequest> request;
    std::string address;
    std::optional<assets::AssetResponse> response;
};

void deleteJob(gpointer data) { delete static_cast<Job*>(data); }

void answerOnWorker(GTask* task, gpointer, gpointer taskData, GCancellable*) {
    auto* job = static_cast<Job*>(taskData);
    job->response = (*job->serve)(job->address);
    g_task_return_boolean(task, TRUE);
}

GObjectPtr<WebKitURISchemeResponse> toWebKitResponse(assets::AssetResponse& answer) {
    // The body moves into the stream without a copy; GLib frees it when WebKit has read it.
    auto* body = new assets::Bytes(std::move(answer.body));
    const auto size = static_cast<gint64>(body->size());
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer owned) { delete static_cast<assets::Bytes*>(owned); }, body);
    const GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);  // the stream holds its own reference
    GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), size));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), answer.contentType.c_str());
    // Once a header map is set WebKit reads the content type from it alone, so the map repeats it.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : assets::responseHeaders(answer)) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the map
    return response;
}

void finishOnMain(GObject*, GAsyncResult* result, gpointer) {
    auto* job = static_cast<Job*>(g_task_get_task_data(G_TASK(result)));
    // Moved out so the request is released here on the main thread, whichever thread drops the task last.
    const GObjectPtr<WebKitURISchemeRequest> request = std::move(job->request);
    const auto response = toWebKitResponse(*job->response);
    webkit_uri_scheme_request_finish_with_response(request.get(), response.get());
}

void onRequest(WebKitURISchemeRequest* request, gpointer data) {
    const SharedServer& serve = *static_cast<const SharedServer*>(data);
    auto* job = new Job{serve, retain(request), webkit_uri_scheme_request_get_uri(request), std::nullopt};
    const GObjectPtr<GTask> task(g_task_new(nullptr, nullptr, finishOnMain, nullptr));
    g_task_set_task_data(task.get(), job, deleteJob);
    g_task_run_in_thread(task.get(), answerOnWorker);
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
