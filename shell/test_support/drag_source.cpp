// A small drag source for the desktop tests: a window at a given place whose whole area can be dragged, offering
// the files named on the command line as a text/uri-list, the way a file manager does.
// Usage: tessmora-drag-source X Y FILE...
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> fileUris(int count, char** paths) {
    std::vector<std::string> uris;
    for (int index = 0; index < count; ++index) {
        GError* error = nullptr;
        gchar* absolute = g_canonicalize_filename(paths[index], nullptr);
        gchar* uri = g_filename_to_uri(absolute, nullptr, &error);
        g_free(absolute);
        if (!uri) {
            std::fprintf(stderr, "%s\n", error->message);
            std::exit(2);
        }
        uris.emplace_back(uri);
        g_free(uri);
    }
    return uris;
}

void offerUris(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer uris) {
    const auto& list = *static_cast<const std::vector<std::string>*>(uris);
    std::vector<gchar*> pointers;
    for (const std::string& uri : list) pointers.push_back(const_cast<gchar*>(uri.c_str()));
    pointers.push_back(nullptr);
    gtk_selection_data_set_uris(data, pointers.data());
}

// The test reads these lines to follow the gesture: whether the window under the pointer takes the drop, and how
// the drag ended.
void report(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void reportAction(GdkDragContext*, GdkDragAction action, gpointer) { report(action ? "action copy" : "action none"); }

void followDrag(GtkWidget*, GdkDragContext* context, gpointer) {
    g_signal_connect(context, "action-changed", G_CALLBACK(reportAction), nullptr);
    report("drag-begin");
}

gboolean reportFailure(GtkWidget*, GdkDragContext*, GtkDragResult, gpointer) {
    report("drag-failed");
    return FALSE;
}

void reportEnd(GtkWidget*, GdkDragContext*, gpointer) { report("drag-end"); }

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: tessmora-drag-source X Y FILE...\n");
        return 2;
    }
    const std::vector<std::string> uris = fileUris(argc - 3, argv + 3);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "tessmora-drag-source");
    gtk_window_set_default_size(GTK_WINDOW(window), 120, 120);
    gtk_window_move(GTK_WINDOW(window), std::atoi(argv[1]), std::atoi(argv[2]));
    GtkWidget* area = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(window), area);
    GtkTargetEntry target{const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_drag_source_set(area, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
    g_signal_connect(area, "drag-data-get", G_CALLBACK(offerUris), const_cast<std::vector<std::string>*>(&uris));
    g_signal_connect(area, "drag-begin", G_CALLBACK(followDrag), nullptr);
    g_signal_connect(area, "drag-failed", G_CALLBACK(reportFailure), nullptr);
    g_signal_connect(area, "drag-end", G_CALLBACK(reportEnd), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
