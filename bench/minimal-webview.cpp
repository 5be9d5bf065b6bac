// Reference for the shell launch benchmark, the platform's floor: a bare WebKitGTK window of the main window's size
// and title whose web view shows a one-line page from a custom scheme, and nothing else of the shell; with
// --sandbox its web content runs in WebKit's sandbox, as the shell's does.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>

namespace {

constexpr char page[] = "<!doctype html><meta charset=utf-8><title>Tessmora</title><p>Tessmora</p>";

void onRequest(WebKitURISchemeRequest* request, gpointer) {
    GInputStream* stream = g_memory_input_stream_new_from_data(page, sizeof page - 1, nullptr);
    webkit_uri_scheme_request_finish(request, stream, sizeof page - 1, "text/html");
    g_object_unref(stream);
}

}  // namespace

int main(int argc, char** argv) {
    if (!gtk_init_check(nullptr, nullptr)) return 1;
    const bool sandbox = argc > 1 && std::strcmp(argv[1], "--sandbox") == 0;
    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_set_sandbox_enabled(context, sandbox);
    webkit_web_context_register_uri_scheme(context, "floor", onRequest, nullptr, nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Tessmora");
    gtk_window_set_default_size(GTK_WINDOW(window), 1120, 810);
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(view, "floor://localhost/");
    gtk_widget_show_all(window);
    gtk_main();
    g_object_unref(context);
    return 0;
}
