#include "platform/gtk/scheme_transport.h"

#include <optional>

#include "platform/gtk/gobject_ptr.h"

namespace tessmora::platform::gtk {
namespace {

// One request in flight. The worker sees only `work`; everything else is touched on the main thread.
struct Job {
    GObjectPtr<WebKitURISchemeRequest> request;
    SchemeWork work;
    std::optional<assets::AssetResponse> response;
    int unfinished = 2;  // the reply and the worker's end, each counted on the main thread
};

void countDown(Job* job) {
    if (--job->unfinished == 0) delete job;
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

gboolean deliverOnMain(gpointer data) {
    auto* job = static_cast<Job*>(data);
    webkit_uri_scheme_request_finish_with_response(job->request.get(), toWebKitResponse(*job->response).get());
    countDown(job);
    return G_SOURCE_REMOVE;
}

gboolean workerEndedOnMain(gpointer data) {
    countDown(static_cast<Job*>(data));
    return G_SOURCE_REMOVE;
}

void runOnWorker(GTask* task, gpointer, gpointer taskData, GCancellable*) {
    auto* job = static_cast<Job*>(taskData);
    job->work([job](assets::AssetResponse response) {
        job->response = std::move(response);
        g_main_context_invoke(nullptr, deliverOnMain, job);
    });
    g_main_context_invoke(nullptr, workerEndedOnMain, job);
    g_task_return_boolean(task, TRUE);
}

}  // namespace

void answerNow(WebKitURISchemeRequest* request, assets::AssetResponse response) {
    webkit_uri_scheme_request_finish_with_response(request, toWebKitResponse(response).get());
}

void answerOnWorker(WebKitURISchemeRequest* request, SchemeWork work) {
    auto* job = new Job{retain(request), std::move(work), std::nullopt};
    const GObjectPtr<GTask> task(g_task_new(nullptr, nullptr, nullptr, nullptr));
    g_task_set_task_data(task.get(), job, nullptr);  // owned by the job's two ends, which always come
    g_task_run_in_thread(task.get(), runOnWorker);
}

}  // namespace tessmora::platform::gtk
